#pragma once
// The ambient sound's player: one streaming QAudioSink that pulls the synth's samples
// (util_qt/ambient_synth.h). The sink exists only while something is to be heard: it starts
// when a layer is to sound and stops once both have faded out (sounds off, a calm and the boat
// still), so a silent program does no audio work. No audio device: silence.

#include <QIODevice>
#include <QObject>

#include "util_qt/ambient_synth.h"

class QAudioSink;

class TAmbientSound : public QObject {
 public:
  explicit TAmbientSound(QObject* parent = nullptr);
  ~TAmbientSound() override;

  // The apparent wind and boat speed (m/s) now, and whether sounds are on.
  void SetLevels(double apparentWindMs, double boatSpeedMs, bool soundsOn);
  const TAmbientGains& Gains() const { return fSynth.Target(); }
  bool Playing() const { return fSink != nullptr; }
  void Stop();

 private:
  // The synth as a never-ending read-only device.
  class TStream : public QIODevice {
   public:
    explicit TStream(TAmbientSynth& synth) : fSynth(synth) {}
    bool isSequential() const override { return true; }
    qint64 bytesAvailable() const override { return 4096 + QIODevice::bytesAvailable(); }

   protected:
    qint64 readData(char* data, qint64 maxSize) override;
    qint64 writeData(const char*, qint64) override { return -1; }

   private:
    TAmbientSynth& fSynth;
  };

  TAmbientSynth fSynth;
  TStream fStream{fSynth};
  QAudioSink* fSink = nullptr;
};
