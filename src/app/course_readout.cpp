#include "app/course_readout.h"

#include "app/label_formats.h"
#include "app/panel_widgets.h"
#include "sim/sailboat.h"
#include "util/text_forms.h"

TCourseReadout::TCourseReadout(QWidget* window) {
  compass = new TfmxCompassControl(window);
  compass->setObjectName("compass");
  compass->resize(105, 49);
  compass->SetbTransparentBG(true);
  compass->SetFrameColor(0xFFC0C0C0);
  compass->SetAngleRange(20);
  compass->SetScaleTickSz(1);
  labCOG2 = MakeLabel(window, "labCOG2", "0\u00B0", 16, true);
  labHeelAngle = MakeLabel(window, "labHeelAngle", "0\u00B0", 13);
  imgHeel = new THeelIndicator(window);
  imgHeel->setObjectName("imgHeel");
  labTimeAndPos = MakeLabel(window, "labTimeAndPos", "", 12);
}

void TCourseReadout::ShowCourseAndHeel(const TSailboat& b) {
  const TSailboat::TState st = b.State();
  compass->SetCenterAngle(st.course);
  imgHeel->SetRotation(st.heel);
  labHeelAngle->setText(FormatLabel("%3.0f\u00B0", st.heel));
}

void TCourseReadout::ShowCourseText(const QString& text) { labCOG2->setText(text); }

void TCourseReadout::ShowTimeAndPosition(bool shown, const TSailboatPositionReference& r) {
  labTimeAndPos->setVisible(shown);
  if (!shown) return;
  labTimeAndPos->setText(QString::fromStdString(FormatDateTime("hh:nn:ss", r.posTime) + "  " +
                                                FormatLatLon(r.lat, "NS") + "  " +
                                                FormatLatLon(r.lon, "WE")));
}

void TCourseReadout::Place(int W, int toolbarLeft, int toolbarHeight) {
  const int compassLeft = (W - compass->width()) / 2;
  const int top = compassLeft + compass->width() + 8 > toolbarLeft ? toolbarHeight + 10 : 4;
  compass->move(compassLeft, top);
  labCOG2->adjustSize();
  labCOG2->move((W - 40) / 2, top + compass->height());
  labHeelAngle->move((W - 40) / 2 + 50, top + compass->height() + 2);
  imgHeel->move((W - 40) / 2 + 85, top + compass->height() - 12);
  labTimeAndPos->resize(360, 18);
  labTimeAndPos->move((W - 360) / 2 + 40, top + compass->height() + 22);
}

void TCourseReadout::Raise() {
  for (QWidget* w : std::initializer_list<QWidget*>{compass, labCOG2, labHeelAngle, labTimeAndPos})
    w->raise();
}
