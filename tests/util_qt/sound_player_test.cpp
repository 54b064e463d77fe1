#include "util_qt/sound_player.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

namespace {

class QtEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    static int argc = 1;
    static char name[] = "util_qt_tests";
    static char* argv[] = {name, nullptr};
    if (!QCoreApplication::instance()) new QCoreApplication(argc, argv);
  }
};
const auto* const kQt = ::testing::AddGlobalTestEnvironment(new QtEnvironment);

const QString kGood = QStringLiteral(SAIL_DATA_DIR "/sounds/coin.wav");

QString WriteFile(const QTemporaryDir& dir, const char* name, const QByteArray& bytes) {
  const QString path = dir.filePath(name);
  QFile f(path);
  f.open(QIODevice::WriteOnly);
  f.write(bytes);
  return path;
}

TEST(SoundPlayer, BadFilesGiveOneLineAndSilenceAndLeaveThePlayerFree) {
  QTemporaryDir dir;
  QFile good(kGood);
  ASSERT_TRUE(good.open(QIODevice::ReadOnly));
  const QByteArray whole = good.readAll();
  const QString truncated = WriteFile(dir, "truncated.wav", whole.left(whole.size() / 2));
  const QString text = WriteFile(dir, "text.wav", "not a sound");

  TSoundPlayer player;
  for (const QString& bad : {truncated, text, dir.filePath("missing.wav"), dir.path()}) {
    testing::internal::CaptureStderr();
    EXPECT_FALSE(player.Play(bad)) << bad.toStdString();
    EXPECT_FALSE(player.Play(bad)) << bad.toStdString();
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
    EXPECT_NE(said.find(bad.toStdString()), std::string::npos) << said;
    EXPECT_FALSE(player.IsPlaying());
  }
  EXPECT_TRUE(player.Play(kGood));
}

TEST(SoundPlayer, EverySoundEndsOnItsOwnAndStopAllFreesAtOnce) {
  TSoundPlayer player;
  ASSERT_TRUE(player.Play(kGood));
  ASSERT_TRUE(player.Play(kGood));
  // With or without an audio device, the player is free again shortly after the sound's length.
  QElapsedTimer t;
  t.start();
  while (player.IsPlaying() && t.elapsed() < 10000)
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  EXPECT_FALSE(player.IsPlaying());
  ASSERT_TRUE(player.Play(kGood));
  player.StopAll();
  EXPECT_FALSE(player.IsPlaying());
  ASSERT_TRUE(player.Play(kGood));
  // The application's last quit frees the sinks before any exit handler runs.
  QMetaObject::invokeMethod(QCoreApplication::instance(), "aboutToQuit");
  EXPECT_FALSE(player.IsPlaying());
}

}  // namespace
