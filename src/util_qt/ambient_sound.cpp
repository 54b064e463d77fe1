/*
 * Turns wind and boat speed into target gains and opens an audio sink when a layer is to sound.
 * The running sink pulls its samples through TStream::readData, which renders them on demand.
 * SetLevels also closes the sink after a fade, so it has to keep being called once the sounds are
 * off.
 */
#include "util_qt/ambient_sound.h"

#include <QAudioFormat>
#include <QAudioSink>
#include <QCoreApplication>
#include <QMediaDevices>

namespace {
// A tenth of a second queued: the gain follows the boat that closely.
constexpr int kBufferBytes = TAmbientSynth::kSampleRate / 10 * 2;
}  // namespace

qint64 TAmbientSound::TStream::readData(char* data, qint64 maxSize) {
  // Two bytes make a sample, so an odd maxSize is rounded down: 7 bytes give 3 samples and a
  // return value of 6.
  const qint64 samples = maxSize / 2;
  fSynth.Render(reinterpret_cast<std::int16_t*>(data), static_cast<std::size_t>(samples));
  return samples * 2;
}

TAmbientSound::TAmbientSound(QObject* parent) : QObject(parent) {
  fStream.open(QIODevice::ReadOnly);
  if (auto* app = QCoreApplication::instance())
    connect(app, &QCoreApplication::aboutToQuit, this, &TAmbientSound::Stop);
}

TAmbientSound::~TAmbientSound() { Stop(); }

void TAmbientSound::SetLevels(double apparentWindMs, double boatSpeedMs, bool soundsOn) {
  fSynth.SetTarget(AmbientGainsFor(apparentWindMs, boatSpeedMs, soundsOn));
  if (fSink) {
    // Faded out to nothing: the sink goes (the next sound starts a new one).
    if (fSynth.Silent()) Stop();
    // A running sink needs no restart, since later Render calls glide to the new target.
    return;
  }
  const TAmbientGains& g = fSynth.Target();
  if (g.wind == 0 && g.water == 0) return;
  const QAudioDevice device = QMediaDevices::defaultAudioOutput();
  if (device.isNull()) return;
  QAudioFormat format;
  format.setSampleRate(TAmbientSynth::kSampleRate);
  format.setChannelCount(1);
  format.setSampleFormat(QAudioFormat::Int16);
  if (!device.isFormatSupported(format)) return;
  fSink = new QAudioSink(device, format, this);
  fSink->setBufferSize(kBufferBytes);
  fSink->start(&fStream);
}

void TAmbientSound::Stop() {
  if (!fSink) return;
  fSink->stop();
  delete fSink;
  fSink = nullptr;
}
