/*
 * Looks up pictures and sounds by bare name in the Qt resources linked into the program and plays
 * the sounds. Both lookups register the resources first, and Play goes through SoundUrl before it
 * hands a resource path to the player.
 */
#include "app/scene/scene_art.h"

#include <QFile>
#include <QFileInfo>

#include "util_qt/sound_player.h"

// Q_INIT_RESOURCE must expand outside a namespace, so this helper sits at file scope.
static int RegisterSceneResources() {
  Q_INIT_RESOURCE(scene_assets);
  return 1;
}
static void InitSceneResources() {
  static const int once = RegisterSceneResources();
  (void)once;
}

namespace scene_art {

QImage Picture(const QString& name) {
  InitSceneResources();
  QImage img(QStringLiteral(":/pictures/") + name + QStringLiteral(".png"));
  if (img.isNull()) return img;
  return img.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

QUrl SoundUrl(const QString& name) {
  InitSceneResources();
  const QString base = QFileInfo(name).completeBaseName();
  const QString path = QStringLiteral(":/sounds/") + base + QStringLiteral(".wav");
  if (base.isEmpty() || !QFile::exists(path)) return QUrl();
  return QUrl(QStringLiteral("qrc") + path);
}

}  // namespace scene_art

TSceneSounds::TSceneSounds() : fPlayer(std::make_unique<TSoundPlayer>()) {}
TSceneSounds::~TSceneSounds() = default;

bool TSceneSounds::Play(const QString& aFilename) {
  if (!fEnabled) return false;
  const QUrl url = scene_art::SoundUrl(aFilename);
  if (url.isEmpty()) return false;
  // The player gets a file path, not a URL: "qrc:/sounds/horn.wav" becomes ":/sounds/horn.wav".
  return fPlayer->Play(QStringLiteral(":") + url.path());
}

bool TSceneSounds::IsPlaying() const { return fPlayer->IsPlaying(); }
