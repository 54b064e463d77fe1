// Chart rules a navigator relies on: a wheel event is one 5% zoom step about the cursor whatever
// its size, the grid labels and object names are written in the chart's grid colour.
#include <gtest/gtest.h>

#include <QWheelEvent>

#include "chart/cht_marks.h"
#include "chart/recording_canvas.h"
#include "chart_fixture.h"

namespace {

void Wheel(QWidget& w, QPointF at, int dy) {
  QWheelEvent e(at, w.mapToGlobal(at), QPoint(), QPoint(0, dy), Qt::NoButton, Qt::NoModifier,
                Qt::NoScrollPhase, false);
  QApplication::sendEvent(&w, &e);
}

}  // namespace

TEST(ChartRules, AWheelEventIsOne5PercentStepAboutTheCursor) {
  TestApp();
  struct TCase {
    int delta;
    double widthFactor;
  } cases[] = {{120, 1 / 1.05}, {360, 1 / 1.05}, {15, 1 / 1.05}, {-120, 1.05}, {-480, 1.05}};
  for (const TCase& c : cases) {
    TfmxLogCarta chart;
    chart.resize(600, 400);
    chart.InitEscala({-23, 43}, 10);
    const QPointF cursor(150, 100);
    const TLatLon under = chart.ScreenToLatLon(cursor);
    Wheel(chart, cursor, c.delta);
    EXPECT_NEAR(chart.WidthDeg(), 10 * c.widthFactor, 1e-9) << c.delta;
    const TLatLon after = chart.ScreenToLatLon(cursor);
    EXPECT_NEAR(after.lat, under.lat, 1e-6) << c.delta;
    EXPECT_NEAR(after.lon, under.lon, 1e-6) << c.delta;
  }
}

TEST(ChartRules, GridLabelsAndNamesAreWrittenInTheChartsGridColour) {
  TestApp();
  TfmxLogCarta chart;
  chart.resize(600, 400);
  chart.InitEscala({-23, 43}, 10);
  chart.Model().SetGridColor(0xFF00FF00);
  TRecordingCanvas canvas(600, 400);
  chart.DrawLayers(canvas, true);
  int labels = 0;
  for (const TDrawnItem& t : canvas.Of(TDrawnItem::Text)) {
    if (t.text.find("\u00B0") == std::string::npos) continue;
    ++labels;
    EXPECT_EQ(t.stroke, 0xFF00FF00u) << t.text;
    EXPECT_EQ(t.fontSize, 12) << t.text;
  }
  EXPECT_GT(labels, 4);

  // An object's name: the chart's text operation (grid colour, size 12), beside its corner.
  chart::TChtChart c;
  c.Escala.SetSize(600, 400);
  c.Escala.InitEscala({-23, 43}, 10);
  c.fGridColor = 0xFF123456;
  TRecordingCanvas names(600, 400);
  c.Canvas = &names;
  chart::TChtCircle circle(&c, -23, 43, 5, 1);
  circle.Name = "Ilha";
  circle.DrawName(c);
  const auto texts = names.Of(TDrawnItem::Text);
  ASSERT_EQ(texts.size(), 1u);
  EXPECT_EQ(texts[0].text, "Ilha");
  EXPECT_EQ(texts[0].stroke, 0xFF123456u);
  EXPECT_EQ(texts[0].fontSize, 12);
}
