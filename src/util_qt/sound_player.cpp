#include "util_qt/sound_player.h"

#include <QAudioFormat>
#include <QAudioSink>
#include <QBuffer>
#include <QCoreApplication>
#include <QFile>
#include <QMediaDevices>
#include <QTimer>

#include <cstdio>

namespace {
// Our sounds are a few seconds long; anything this big is not one of them.
constexpr qint64 kMaxSoundFileBytes = 64 << 20;
// A sink that has not reported its end this long after the sound's length is stopped anyway.
constexpr int kEndGraceMs = 1000;

QAudioFormat::SampleFormat SampleFormatOf(int bits) {
  switch (bits) {
    case 8: return QAudioFormat::UInt8;
    case 16: return QAudioFormat::Int16;
    case 32: return QAudioFormat::Int32;
    default: return QAudioFormat::Unknown;  // 24-bit: no sink format
  }
}

void Report(const QString& file, const std::string& what) {
  std::fprintf(stderr, "sound %s: %s\n", qPrintable(file), what.c_str());
}
}  // namespace

struct TSoundPlayer::TVoice {
  QAudioSink* sink = nullptr;  // owned through QObject parenting (this player)
  QBuffer* samples = nullptr;
  QTimer* deadline = nullptr;
};

TSoundPlayer::TSoundPlayer(QObject* parent) : QObject(parent) {
  if (auto* app = QCoreApplication::instance())
    connect(app, &QCoreApplication::aboutToQuit, this, &TSoundPlayer::StopAll);
}

TSoundPlayer::~TSoundPlayer() { StopAll(); }

const TWavSound* TSoundPlayer::Load(const QString& file) {
  auto found = fSounds.find(file);
  if (found != fSounds.end()) return found->second.get();
  auto& slot = fSounds[file];
  QFile f(file);
  if (!f.open(QIODevice::ReadOnly)) {
    Report(file, "cannot be opened");
    return nullptr;
  }
  if (f.size() > kMaxSoundFileBytes) {
    Report(file, "larger than 64 MB");
    return nullptr;
  }
  const QByteArray bytes = f.readAll();
  auto sound = std::make_unique<TWavSound>();
  std::string error;
  if (!DecodeWav(reinterpret_cast<const std::uint8_t*>(bytes.constData()), size_t(bytes.size()),
                 *sound, error)) {
    Report(file, error);
    return nullptr;
  }
  if (SampleFormatOf(sound->bitsPerSample) == QAudioFormat::Unknown) {
    Report(file, "24-bit samples cannot be played");
    return nullptr;
  }
  slot = std::move(sound);
  return slot.get();
}

bool TSoundPlayer::Play(const QString& file) {
  const TWavSound* sound = Load(file);
  if (!sound) return false;
  auto voice = std::make_unique<TVoice>();
  TVoice* v = voice.get();
  // The sound lasts its length even without an audio output (it then plays silently), so a
  // caller that never interrupts a sound behaves the same on every machine.
  v->deadline = new QTimer(this);
  v->deadline->setSingleShot(true);
  connect(v->deadline, &QTimer::timeout, this, [this, v] { Finish(v); });
  v->deadline->start(int(sound->Seconds() * 1000) + kEndGraceMs);
  fVoices.push_back(std::move(voice));

  const QAudioDevice device = QMediaDevices::defaultAudioOutput();
  if (device.isNull()) return true;
  QAudioFormat format;
  format.setSampleRate(sound->sampleRate);
  format.setChannelCount(sound->channels);
  format.setSampleFormat(SampleFormatOf(sound->bitsPerSample));
  v->samples = new QBuffer(this);
  v->samples->setData(reinterpret_cast<const char*>(sound->pcm.data()),
                      qsizetype(sound->pcm.size()));
  v->samples->open(QIODevice::ReadOnly);
  v->sink = new QAudioSink(device, format, this);
  connect(v->sink, &QAudioSink::stateChanged, this, [this, v](QAudio::State state) {
    if (state == QAudio::IdleState || state == QAudio::StoppedState) Finish(v);
  });
  v->sink->start(v->samples);
  return true;
}

void TSoundPlayer::Finish(TVoice* voice) {
  for (auto it = fVoices.begin(); it != fVoices.end(); ++it) {
    if (it->get() != voice) continue;
    std::unique_ptr<TVoice> gone = std::move(*it);
    fVoices.erase(it);
    // Called from the sink's own signal: stop it now, free it once that signal has returned.
    gone->deadline->stop();
    gone->deadline->deleteLater();
    if (!gone->sink) return;
    gone->sink->disconnect(this);
    gone->sink->stop();
    gone->sink->deleteLater();
    gone->samples->deleteLater();
    return;
  }
}

void TSoundPlayer::StopAll() {
  while (!fVoices.empty()) {
    std::unique_ptr<TVoice> gone = std::move(fVoices.back());
    fVoices.pop_back();
    delete gone->deadline;
    if (!gone->sink) continue;
    gone->sink->disconnect(this);
    gone->sink->stop();
    delete gone->sink;  // freed now: no event loop may run again after the last quit
    delete gone->samples;
  }
}
