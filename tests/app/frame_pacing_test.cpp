// The frame clock paints no faster than the world moves, and an overlay's repaint does not make
// a frame of its own.
#include <gtest/gtest.h>

#include <QAbstractAnimation>
#include <QEvent>

#include "main_window_fixture.h"

namespace {

class TPaintCounter final : public QObject {
 public:
  int paints = 0;
  bool eventFilter(QObject*, QEvent* e) override {
    if (e->type() == QEvent::Paint) ++paints;
    return false;
  }
};

}  // namespace

TEST(FramePacing, FramesFollowPhysicsStepsAndOverlayRepaintsReuseTheLastFrame) {
  TMainWindowFixture f;
  f.form->show();
  // The window is on screen and the panels' slides are over (each slide deletes itself).
  ASSERT_TRUE(QTest::qWaitForWindowExposed(f.form.get()));
  ASSERT_TRUE(QTest::qWaitFor(
      [&] { return f.form->findChildren<QAbstractAnimation*>().isEmpty(); }, 10000));
  // Then one frame of the window's own clock: it spends the time the start-up piled up, and
  // what follows starts just after a frame.
  const int shown = f.form->Session().FrameCount();
  ASSERT_TRUE(QTest::qWaitFor([&] { return f.form->Session().FrameCount() > shown; }, 10000));
  TSailboatTest& scene = f.scene();
  TPaintCounter counter;
  f.form->PaintBox()->installEventFilter(&counter);
  f.form->Settings().boatAnchorReleased = true;  // sailing: a frame per physics step
  const long long steps0 = scene.m_worldStepCount;
  const int frames0 = f.form->Session().FrameCount();

  // Ticks closer together than a physics step ask for no frame until a step is due.
  f.form->CadencerProgress(0.010, 0);
  f.form->CadencerProgress(0.010, 0);
  QCoreApplication::processEvents();
  EXPECT_EQ(f.form->Session().FrameCount(), frames0);
  f.form->CadencerProgress(0.016, 0);
  QCoreApplication::processEvents();
  EXPECT_GE(counter.paints, 1);
  EXPECT_EQ(f.form->Session().FrameCount(), frames0 + 1);
  EXPECT_EQ(scene.m_worldStepCount, steps0 + 1) << "36 ms of ticks: one step of 1/30 s";

  // A label over the view repaints the view under it from the last frame: no step, no frame.
  const int paints = counter.paints;
  f.form->WindPanel()->TWSLabel()->setText("99.9");
  QCoreApplication::processEvents();
  EXPECT_GT(counter.paints, paints);
  EXPECT_EQ(f.form->Session().FrameCount(), frames0 + 1);
  EXPECT_EQ(scene.m_worldStepCount, steps0 + 1);

  // A frame is not put under the solid panels: nothing on them is repainted with it.
  QWidget* caption = f.form->WindPanel()->findChild<QLabel*>("capTWS");
  ASSERT_NE(caption, nullptr);
  TSailPaintBox* box = f.form->PaintBox();
  const QRect captionInBox(
      caption->mapTo(f.form.get(), QPoint(0, 0)) - box->mapTo(f.form.get(), QPoint(0, 0)), caption->size());
  EXPECT_FALSE(box->FrameRegion().intersects(captionInBox));
  EXPECT_TRUE(box->FrameRegion().contains(box->rect().center()));
  TPaintCounter captionPaints;
  caption->installEventFilter(&captionPaints);
  const int framesBefore = f.form->Session().FrameCount();
  f.form->CadencerProgress(0.034, 0);
  QCoreApplication::processEvents();
  EXPECT_EQ(f.form->Session().FrameCount(), framesBefore + 1);
  EXPECT_EQ(captionPaints.paints, 0);
  f.form->WindPanel()->hide();  // a hidden panel leaves its place to the frame
  EXPECT_TRUE(box->FrameRegion().intersects(captionInBox));
  f.form->WindPanel()->show();

  // Moored, a frame every tenth of a second; the physics catches up every step it missed.
  f.form->Settings().boatAnchorReleased = false;
  f.form->CadencerProgress(0.040, 0);
  f.form->CadencerProgress(0.040, 0);
  QCoreApplication::processEvents();
  EXPECT_EQ(f.form->Session().FrameCount(), frames0 + 2) << "80 ms moored: no frame yet";
  f.form->CadencerProgress(0.040, 0);
  QCoreApplication::processEvents();
  EXPECT_EQ(f.form->Session().FrameCount(), frames0 + 3);
  EXPECT_EQ(scene.m_worldStepCount, steps0 + 5) << "120 ms (and 3 ms left over): 3 more steps";

  // The clock ticks at the display's frame period.
  EXPECT_EQ(TFormSailboatApp::FrameIntervalMs(60), 16);
  EXPECT_EQ(TFormSailboatApp::FrameIntervalMs(144), 6);
  EXPECT_EQ(TFormSailboatApp::FrameIntervalMs(0), 16) << "an unknown rate counts as 60 Hz";
}
