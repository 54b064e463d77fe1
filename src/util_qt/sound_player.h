#pragma once
// Plays our WAV sounds through QAudioSink. Each file is read and decoded once (util/wav_decoder)
// and kept; each Play gets its own sink over the decoded samples, freed when the sound ends. A
// missing or bad file gives one console line and silence; no audio device gives silence. Every
// sink is stopped and freed when the player goes or the application is about to quit, so no
// audio work outlives the program's own objects.

#include <QObject>
#include <QString>

#include <map>
#include <memory>
#include <vector>

#include "util/wav_decoder.h"

class QAudioSink;
class QBuffer;
class QTimer;

class TSoundPlayer : public QObject {
 public:
  explicit TSoundPlayer(QObject* parent = nullptr);
  ~TSoundPlayer() override;

  // Starts a WAV file (a path, or ":/..." for a resource) and returns at once. False when the
  // file is missing or not a sound we can play.
  bool Play(const QString& file);
  // True while some sound started by Play has not ended yet.
  bool IsPlaying() const { return !fVoices.empty(); }
  // Stops and frees every sink.
  void StopAll();

 private:
  struct TVoice;
  const TWavSound* Load(const QString& file);
  void Finish(TVoice* voice);

  // Decoded sounds by file name; null for a file that could not be played (already reported).
  std::map<QString, std::unique_ptr<TWavSound>> fSounds;
  std::vector<std::unique_ptr<TVoice>> fVoices;
};
