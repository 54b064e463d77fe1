#pragma once
// The project's own pictures and sounds, compiled into the program as Qt resources from
// data/pictures and data/sounds (tools/makeart draws and synthesises them).
//
// Pictures: ":/pictures/<name>.png". Characters' strips are named as in Info(kind).picture; the
// others are "boatCartoon", "boatPhoto", "seaCartoon", "seaPhoto", "windArrowTrue",
// "windArrowApparent", "coin", "wake" (9 frames), "autopilotButton" (3 cells of 80 x 24 side by
// side: off, course mode, wind-angle mode) and "compassTape" (a 105 x 49 backdrop for the compass
// tape).
//
// Sounds: the names the program uses ("horn.mp3", "coin.mp3", "crashBoat.mp3", "swans.mp3",
// "seaBirds.mp3", "ship.mp3") map onto our WAV files ":/sounds/horn.wav" ...

#include <QImage>
#include <QString>
#include <QUrl>

#include <map>
#include <memory>

class TSoundPlayer;

namespace scene_art {
// The picture of that name, or a null image when there is none.
QImage Picture(const QString& name);
// The resource URL of a sound name ("horn.mp3" or "horn"): "qrc:/sounds/horn.wav"; empty when
// the project has no such sound.
QUrl SoundUrl(const QString& name);
}  // namespace scene_art

// Plays the program's sounds through the shared sound player; no audio device is fine: the
// sound then "plays" silently.
class TSceneSounds {
 public:
  TSceneSounds();
  ~TSceneSounds();
  TSceneSounds(const TSceneSounds&) = delete;
  TSceneSounds& operator=(const TSceneSounds&) = delete;

  // The "Sounds" option: off mutes every Play.
  bool fEnabled = true;
  // Plays a sound by the program's name ("horn.mp3"); false for an unknown name, a sound file
  // that cannot be played, or when muted.
  bool Play(const QString& aFilename);
  // True while a sound is still playing.
  bool IsPlaying() const;

 private:
  std::unique_ptr<TSoundPlayer> fPlayer;
};
