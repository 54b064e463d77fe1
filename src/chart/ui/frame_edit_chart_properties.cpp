#include "chart/ui/frame_edit_chart_properties.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QRadioButton>
#include <QSlider>
#include <QVBoxLayout>
#include <cmath>

#include "chart/ui/fmx_log_carta.h"

using namespace chart;

namespace {
// The size bar holds the wind arrow size factor times this.
constexpr double kArrowSizeScale = 200;

template <class T>
T* Named(const char* aName, const QString& aText, QWidget* parent) {
  auto* w = new T(aText, parent);
  w->setObjectName(aName);
  return w;
}

QSlider* Bar(const char* aName, int aMin, int aMax, QWidget* parent) {
  auto* s = new QSlider(Qt::Horizontal, parent);
  s->setObjectName(aName);
  s->setRange(aMin, aMax);
  return s;
}
}  // namespace

TFrameEditChartProperties::TFrameEditChartProperties(QWidget* parent)
    : TFrameRoundedPanel("Wind properties", parent) {
  setObjectName("FrameEditChartProperties");
  auto* modes = new QGroupBox("WindDrawMode", this);
  auto* modesLayout = new QVBoxLayout(modes);
  auto* modeGroup = new QButtonGroup(this);
  rbArrows = Named<QRadioButton>("rbArrows", "Arrows", modes);
  rbLines = Named<QRadioButton>("rbLines", "Lines", modes);
  rbBarbs = Named<QRadioButton>("rbBarbs", "Barbs", modes);
  rbNada = Named<QRadioButton>("rbNada", "Nada", modes);
  int id = 0;  // the button's id is its wind arrow mode
  for (QRadioButton* rb : {rbArrows, rbLines, rbBarbs, rbNada}) {
    modeGroup->addButton(rb, id++);
    modesLayout->addWidget(rb);
  }
  fBody->addWidget(modes);

  auto* texts = new QGroupBox("Wind text", this);
  auto* textsLayout = new QVBoxLayout(texts);
  cbWindTextWindspeed = Named<QCheckBox>("cbWindTextWindspeed", "TWS", texts);
  cbWindTextWindDir = Named<QCheckBox>("cbWindTextWindDir", "TWD", texts);
  cbWindTextBestVMC = Named<QCheckBox>("cbWindTextBestVMC", "Best VMC", texts);
  cbShowPressureText = Named<QCheckBox>("cbShowPressureText", "Pressure", texts);
  for (QCheckBox* cb :
       {cbWindTextWindspeed, cbWindTextWindDir, cbWindTextBestVMC, cbShowPressureText})
    textsLayout->addWidget(cb);
  fBody->addWidget(texts);

  cbWindsPaintRectangle = Named<QCheckBox>("cbWindsPaintRectangle", "Show Squares", this);
  cbWindOutlines = Named<QCheckBox>("cbWindOutlines", "Show Outlines", this);
  cbWindField = Named<QCheckBox>("cbWindField", "Show Wind field", this);
  for (QCheckBox* cb : {cbWindsPaintRectangle, cbWindOutlines, cbWindField}) fBody->addWidget(cb);
  fBody->addWidget(new QLabel("Opacity", this));
  tbWindsOpacity = Bar("tbWindsOpacity", 0, 255, this);
  fBody->addWidget(tbWindsOpacity);
  fBody->addWidget(new QLabel("Wind arrow size", this));
  tbWindArrowSizeFactor = Bar("tbWindArrowSizeFactor", 1, 1000, this);
  fBody->addWidget(tbWindArrowSizeFactor);
  btnClose = Named<QPushButton>("btnClose", "Close", this);
  fBody->addWidget(btnClose, 0, Qt::AlignRight);

  connect(modeGroup, &QButtonGroup::idToggled, this, [this](int mode, bool on) {
    if (on) Change([mode](TWindDisplay& d) { d.fWindArrowMode = TWindArrowMode(mode); });
  });
  for (QCheckBox* cb :
       {cbWindTextWindspeed, cbWindTextWindDir, cbWindTextBestVMC, cbShowPressureText})
    connect(cb, &QCheckBox::toggled, this, [this] {
      // Exactly the checked texts: a text without a box here (temperature) is dropped.
      Change([this](TWindDisplay& d) {
        TWindArrowTextSet s = 0;
        if (cbWindTextWindspeed->isChecked()) s |= WatBit(watWindspeed);
        if (cbWindTextWindDir->isChecked()) s |= WatBit(watWindDir);
        if (cbWindTextBestVMC->isChecked()) s |= WatBit(watBestVMC);
        if (cbShowPressureText->isChecked()) s |= WatBit(watPressure);
        d.fWindArrowTexts = s;
      });
    });
  connect(tbWindArrowSizeFactor, &QSlider::valueChanged, this, [this](int v) {
    Change([v](TWindDisplay& d) { d.fWindArrowSizeFactor = float(v / kArrowSizeScale); });
  });
  connect(tbWindsOpacity, &QSlider::valueChanged, this,
          [this](int v) { Change([v](TWindDisplay& d) { d.fWindGridAlpha = uint8_t(v); }); });
  connect(cbWindField, &QCheckBox::toggled, this,
          [this](bool b) { Change([b](TWindDisplay& d) { d.fWindField = b; }); });
  connect(cbWindOutlines, &QCheckBox::toggled, this,
          [this](bool b) { Change([b](TWindDisplay& d) { d.fWindOutlines = b; }); });
  connect(cbWindsPaintRectangle, &QCheckBox::toggled, this,
          [this](bool b) { Change([b](TWindDisplay& d) { d.fWindsPaintRectangle = b; }); });
  connect(btnClose, &QPushButton::clicked, this, &QWidget::hide);
}

template <class F>
void TFrameEditChartProperties::Change(F aEdit) {
  if (fReading || !fChart) return;
  TWindDisplay d = fChart->Model().WindDisplay();
  aEdit(d);
  fChart->Model().SetWindDisplay(d);
}

void TFrameEditChartProperties::OpenWindPropertiesFrame(TfmxLogCarta* aChart) {
  fChart = aChart;
  SetCaption("Wind properties");
  LoadFromChart();
  ShowOverChart(aChart);
}

void TFrameEditChartProperties::LoadFromChart() {
  struct TReading {
    bool& f;
    explicit TReading(bool& r) : f(r) { f = true; }
    ~TReading() { f = false; }
  } reading(fReading);
  const TWindDisplay& d = fChart->Model().WindDisplay();
  QRadioButton* modes[] = {rbArrows, rbLines, rbBarbs, rbNada};
  if (d.fWindArrowMode <= wamNothing) modes[d.fWindArrowMode]->setChecked(true);
  const TWindArrowTextSet t = d.fWindArrowTexts;
  cbWindTextWindspeed->setChecked(t & WatBit(watWindspeed));
  cbWindTextWindDir->setChecked(t & WatBit(watWindDir));
  cbWindTextBestVMC->setChecked(t & WatBit(watBestVMC));
  cbShowPressureText->setChecked(t & WatBit(watPressure));
  cbWindOutlines->setChecked(d.fWindOutlines);
  cbWindField->setChecked(d.fWindField);
  tbWindArrowSizeFactor->setValue(int(std::lround(d.fWindArrowSizeFactor * kArrowSizeScale)));
  tbWindsOpacity->setValue(d.fWindGridAlpha);
  cbWindsPaintRectangle->setChecked(d.fWindsPaintRectangle);
}
