/*
 * Pictures and sounds are looked up by name, and the tests check that each one exists, has the
 * size and frame layout its users rely on, and can be decoded or played. The last part draws a
 * small hand-made strip through the sprite class and reads pixels back to see which frame appeared
 * and which way round. A Qt application is set up once before the first test and serves all of
 * them.
 */
#include "app/scene/scene_art.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFile>
#include <QGuiApplication>
#include <QPainter>

#include "app/scene/animated_characters.h"
#include "app/scene/zel_sprite_animation.h"
#include "util/wav_decoder.h"

namespace {

// One application for the whole test program (fonts and multimedia need it).
class QtEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    // The arguments are static because QGuiApplication keeps referring to argc and argv for as
    // long as it lives, well after SetUp has returned.
    static int argc = 1;
    static char name[] = "app_scene_tests";
    static char* argv[] = {name, nullptr};
    // The offscreen platform, also when the test is run by hand without the CTest environment.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    // Qt allows one application object per process, so an existing one is reused.
    if (!QGuiApplication::instance()) app = new QGuiApplication(argc, argv);
  }
  QGuiApplication* app = nullptr;
};
// Registration happens while globals are initialised, before the tests run. GoogleTest takes
// ownership of the environment, so nothing here may delete it.
const auto* const kQt = ::testing::AddGlobalTestEnvironment(new QtEnvironment);

// True when some pixel of the rectangle is not fully transparent.
bool HasInk(const QImage& img, QRect r) {
  // QRect's right and bottom are the last pixels inside the rectangle, hence the inclusive
  // comparisons.
  for (int y = r.top(); y <= r.bottom(); ++y)
    for (int x = r.left(); x <= r.right(); ++x)
      if (qAlpha(img.pixel(x, y)) > 0) return true;
  return false;
}

TEST(SceneArt, EveryCharacterStripHasItsFramesAndNoneIsEmpty) {
  for (int k = 0; k < kCharacterCount; ++k) {
    const TCharacterInfo& info = Info(TCharacterKind(k));
    const QImage strip = scene_art::Picture(info.picture);
    ASSERT_FALSE(strip.isNull()) << info.picture;
    // A width that does not divide evenly would make every later frame start off its true edge and
    // show a slice of its neighbour.
    ASSERT_EQ(strip.width() % info.frames, 0) << info.picture;
    const int w = strip.width() / info.frames;
    for (int f = 0; f < info.frames; ++f) {
      EXPECT_TRUE(HasInk(strip, QRect(f * w, 0, w, strip.height())))
          << info.picture << " frame " << f;
    }
  }
}

TEST(SceneArt, TheOtherPicturesHaveTheSizesTheirUsersExpect) {
  struct Case {
    const char* name;
    int w, h;
  } cases[] = {{"boatPhoto", 160, 400},    {"boatCartoon", 160, 400},
               {"wake", 9 * 64, 160},      {"autopilotButton", 240, 24},
               {"windArrowTrue", 64, 192}, {"windArrowApparent", 64, 192},
               {"coin", 64, 64},           {"compassTape", 105, 49}};
  for (const Case& c : cases) {
    const QImage img = scene_art::Picture(c.name);
    EXPECT_EQ(img.size(), QSize(c.w, c.h)) << c.name;
  }
  // The sea tiles are square (a 100 m tile) and opaque everywhere: a hole would show the black
  // background.
  for (const char* name : {"seaPhoto", "seaCartoon"}) {
    const QImage sea = scene_art::Picture(name);
    EXPECT_EQ(sea.width(), sea.height()) << name;
    EXPECT_GE(sea.width(), 512) << name;
    int holes = 0;
    // Each comparison adds 0 or 1, so holes ends up as the number of pixels that are not fully
    // opaque.
    for (int y = 0; y < sea.height(); ++y)
      for (int x = 0; x < sea.width(); ++x) holes += qAlpha(sea.pixel(x, y)) != 255;
    EXPECT_EQ(holes, 0) << name;
  }
}

TEST(SceneArt, SoundNamesMapOntoTheProjectsWavFiles) {
  for (const char* name :
       {"horn.mp3", "coin.mp3", "crashBoat.mp3", "swans.mp3", "seaBirds.mp3", "ship.mp3"}) {
    const QUrl url = scene_art::SoundUrl(name);
    EXPECT_TRUE(url.toString().startsWith("qrc:/sounds/")) << name;
    EXPECT_TRUE(url.toString().endsWith(".wav")) << name;
  }
  EXPECT_EQ(scene_art::SoundUrl("horn.mp3").toString(), "qrc:/sounds/horn.wav");
  // An unknown name yields an empty address instead of one that points at a missing file.
  EXPECT_TRUE(scene_art::SoundUrl("trumpet.mp3").isEmpty());
}

TEST(SceneSounds, EverySoundFileDecodes) {
  for (const char* name :
       {"horn.mp3", "coin.mp3", "crashBoat.mp3", "swans.mp3", "seaBirds.mp3", "ship.mp3"}) {
    // A qrc URL is not a file name: its path, such as /sounds/horn.wav, needs a leading colon
    // before QFile finds it among the resources.
    QFile f(":" + scene_art::SoundUrl(name).path());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << name;
    const QByteArray bytes = f.readAll();
    TWavSound sound;
    std::string error;
    EXPECT_TRUE(DecodeWav(reinterpret_cast<const std::uint8_t*>(bytes.constData()),
                          size_t(bytes.size()), sound, error))
        << name << ": " << error;
    EXPECT_GT(sound.Seconds(), 0.1) << name;
  }
}

// Play reports false both for an unknown name and while disabled. The coin sound is tried in both
// states, so the last refusal can only come from fEnabled.
TEST(SceneSounds, PlaysKnownSoundsOnlyWhileEnabled) {
  TSceneSounds sounds;
  EXPECT_TRUE(sounds.Play("coin.mp3"));
  EXPECT_TRUE(sounds.Play("horn.mp3"));  // two sounds at once
  EXPECT_FALSE(sounds.Play("nothing.mp3"));
  sounds.fEnabled = false;
  EXPECT_FALSE(sounds.Play("coin.mp3"));
}

}  // namespace

namespace {

// Three 10 x 20 frames: red, green, blue; the green one is white on its right half.
QImage ThreeFrames() {
  QImage strip(30, 20, QImage::Format_ARGB32_Premultiplied);
  QPainter p(&strip);
  p.fillRect(0, 0, 10, 20, Qt::red);
  p.fillRect(10, 0, 10, 20, Qt::green);
  // White goes on after green and covers its right half. A frame of one colour would look the same
  // mirrored, so this one is what makes a flip visible.
  p.fillRect(15, 0, 5, 20, Qt::white);
  p.fillRect(20, 0, 10, 20, Qt::blue);
  return strip;
}

// The 10 x 20 frame is scaled by two and centred on (50, 50), so it covers x 40 to 60 and y 30 to
// 70. Column 44 falls in the frame's left half and column 56 in its right half, and they swap
// colours when flipped.
TEST(ZelSpriteAnimation, DrawsOnlyTheCurrentFrameMirroredOnRequest) {
  TZelSpriteAnimation sprite(ThreeFrames(), 3);
  sprite.SetLength(40);  // 40 px tall, 20 px wide: one frame's aspect
  EXPECT_EQ(sprite.fLados, QSizeF(20, 40));
  sprite.fCenter = QPointF(50, 50);
  QImage canvas(100, 100, QImage::Format_ARGB32_Premultiplied);
  // The canvas is blackened first so that nothing of an earlier draw can pass a check, and the
  // painter ends with the lambda, before any pixel is read.
  auto draw = [&] {
    canvas.fill(Qt::black);
    QPainter p(&canvas);
    sprite.RenderToCanvas(p);
  };
  sprite.fCurrentFrame = 1;
  draw();
  EXPECT_EQ(canvas.pixel(44, 50), QColor(Qt::green).rgba());
  EXPECT_EQ(canvas.pixel(56, 50), QColor(Qt::white).rgba());
  EXPECT_EQ(canvas.pixel(50, 25), QColor(Qt::black).rgba());  // nothing beyond the frame
  sprite.fbFlipHorizontal = true;
  draw();
  EXPECT_EQ(canvas.pixel(44, 50), QColor(Qt::white).rgba());
  EXPECT_EQ(canvas.pixel(56, 50), QColor(Qt::green).rgba());
  // A sprite without frames must draw nothing at all, so the centre stays black.
  sprite.fFrameCount = 0;
  draw();
  EXPECT_EQ(canvas.pixel(50, 50), QColor(Qt::black).rgba());
}

}  // namespace
