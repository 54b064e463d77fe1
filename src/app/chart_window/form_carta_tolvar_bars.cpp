// The chart tool window's bars, menu and hidden diagnostics: how they are laid out and what
// each button calls. The behaviour lives in the window's other files.
#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QProgressBar>
#include <QShortcut>
#include <QVBoxLayout>

#include "chart/ui/chart_panels.h"
#include "app/chart_window/form_carta_tolvar.h"
#include "util/text_forms.h"

namespace {

QPushButton* Button(QWidget* parent, QLayout* layout, const QString& text, const char* name) {
  auto* b = new QPushButton(text, parent);
  b->setObjectName(name);
  b->setFocusPolicy(Qt::NoFocus);
  layout->addWidget(b);
  return b;
}

QHBoxLayout* Row(QWidget* w) {
  auto* l = new QHBoxLayout(w);
  l->setContentsMargins(4, 2, 4, 2);
  l->setSpacing(4);
  return l;
}

}  // namespace

void TFormCartaTolvar::BuildBars() {
  // Top bar: the menu, the download, the routing panel, the bars' switches and the time.
  TopBar = new QWidget(this);
  TopBar->setObjectName("TopBar");
  auto* top = Row(TopBar);
  btnMenu = Button(TopBar, top, "Menu", "btnMenu");
  btnGetWinds = Button(TopBar, top, "get Winds ", "btnGetWinds");
  btnRouting = Button(TopBar, top, "Routing", "btnRouting");
  auto* btnBars = Button(TopBar, top, "Bars", "btnBars");
  auto* btnConsole = Button(TopBar, top, "Console", "btnConsole");
  labTime = new QLabel("01/01 00:00:00 Z", TopBar);
  labTime->setObjectName("labTime");
  top->addWidget(labTime, 1);
  connect(btnMenu, &QPushButton::clicked, this, [this] { ShowMenu(!MenuPanel->isVisible()); });
  connect(btnGetWinds, &QPushButton::clicked, this, [this] { GetWindsAtChartCenter(); });
  connect(btnRouting, &QPushButton::clicked, this, [this] { ShowRoutingPanel(); });
  connect(btnBars, &QPushButton::clicked, this, [this] {
    const bool show = !HoursBar->isVisible();
    HoursBar->setVisible(show);
    ToolsBar->setVisible(show);
  });
  connect(btnConsole, &QPushButton::clicked, this, [this] {
    fTimeMonitorAutoshowed = 0;  // shown by hand: stays
    showHideMonitorBar(!MonitorBar->isVisible());
  });

  // Hours bar: forecast buttons by tag, the track bar, its label, "Play" and "now".
  HoursBar = new QWidget(this);
  HoursBar->setObjectName("HoursBar");
  auto* hours = new QVBoxLayout(HoursBar);
  hours->setContentsMargins(2, 2, 2, 2);
  hours->setSpacing(2);
  struct TF {
    const char* text;
    const char* name;
    int tag;
    QPushButton** field;
  };
  const TF forecast[] = {{"0", "btnF0", 0, &btnF0},       {"12", "btnF12", 1, &btnF12},
                         {"24", "btnF24", 2, &btnF24},    {"+", "btnFPlus", 6, &btnFPlus},
                         {"-", "btnFMinus", 7, &btnFMinus}};
  for (const TF& f : forecast) {
    QPushButton* b = Button(HoursBar, hours, f.text, f.name);
    b->setProperty("tag", f.tag);
    b->setMaximumWidth(48);
    *f.field = b;
    connect(b, &QPushButton::clicked, this, [this, b, tag = f.tag] {
      ColourForecastButtons(b);
      ForecastButtonClick(tag);
    });
  }
  tbWindTime = new QSlider(Qt::Vertical, HoursBar);
  tbWindTime->setObjectName("tbWindTime");
  tbWindTime->setRange(0, kMaxWindHours);
  tbWindTime->setInvertedAppearance(true);  // hour 0 at the top, as the buttons
  hours->addWidget(tbWindTime, 1, Qt::AlignHCenter);
  connect(tbWindTime, &QSlider::valueChanged, this, [this](int v) {
    if (v == fSelectedHours) return;
    fHourChosenByUser = true;
    SelectForecastHours(v);
  });
  labWindTime = new QLabel("0d 0h", HoursBar);
  labWindTime->setObjectName("labWindTime");
  hours->addWidget(labWindTime);
  btnPlay = Button(HoursBar, hours, "Play", "btnPlay");
  btnNow = Button(HoursBar, hours, "now", "btnNow");
  connect(btnPlay, &QPushButton::clicked, this, [this] { PlayClick(); });
  connect(btnNow, &QPushButton::clicked, this, [this] {
    fHourChosenByUser = false;
    SelectNow();
  });

  // Tools bar: the chart tools by tag.
  ToolsBar = new QWidget(this);
  ToolsBar->setObjectName("ToolsBar");
  auto* tools = Row(ToolsBar);
  const char* toolTexts[] = {"Ruler", "Route", "Track", "TWA", "Circle",
                             "Pointer", "Hand", "Marks", "Point"};
  fToolButtons.assign(10, nullptr);
  for (int tag = 1; tag <= 9; ++tag) {
    QPushButton* b =
        Button(ToolsBar, tools, toolTexts[tag - 1], qPrintable(QString("btnTool%1").arg(tag)));
    b->setProperty("tag", tag);
    b->setCheckable(true);
    b->setAutoExclusive(true);
    fToolButtons[tag] = b;
    connect(b, &QPushButton::clicked, this, [this, tag] { ToolButtonClick(tag); });
  }
  tools->addStretch(1);

  // Console bar: over the chart's bottom edge. In the window's column it shrank the chart when
  // Point or Go opened it, and the chart moved under the Point tool's second click.
  MonitorBar = new QWidget(fCarta1->parentWidget());
  MonitorBar->setObjectName("MonitorBar");
  MonitorBar->setAutoFillBackground(true);
  auto* monitor = Row(MonitorBar);
  Memo1 = new QPlainTextEdit(MonitorBar);
  Memo1->setObjectName("Memo1");
  Memo1->setReadOnly(true);
  Memo1->setMaximumHeight(110);
  Memo1->setPlainText("Tolvar Console");
  monitor->addWidget(Memo1, 1);
  auto* side = new QVBoxLayout;
  monitor->addLayout(side);
  btnClear = Button(MonitorBar, side, "Clear", "btnClear");
  btnLog = Button(MonitorBar, side, "Log", "btnLog");
  connect(btnClear, &QPushButton::clicked, Memo1, &QPlainTextEdit::clear);
  connect(btnLog, &QPushButton::clicked, this, [this] {
    // The last routing's log, which the console's 20 lines may have cut.
    if (fLastRoutingLog.empty()) ConsoleLine("no routing log");
    for (const std::string& l : fLastRoutingLog) ConsoleLine(QString::fromStdString(l));
  });
}

void TFormCartaTolvar::BuildMenu() {
  QWidget* chartPanel = fCarta1->parentWidget();
  // Zoom and centre-on-GPS buttons over the chart's right edge.
  auto* zoom = new QWidget(chartPanel);
  zoom->setObjectName("ZoomButtons");
  auto* zl = new QVBoxLayout(zoom);
  zl->setContentsMargins(0, 0, 0, 0);
  btnZoomIn = Button(zoom, zl, "+", "btnZoomIn");
  btnZoomOut = Button(zoom, zl, "-", "btnZoomOut");
  btnCenterGPS = Button(zoom, zl, "GPS", "btnCenterGPS");
  connect(btnZoomIn, &QPushButton::clicked, fCarta1, &TfmxLogCarta::DoZoomIn);
  connect(btnZoomOut, &QPushButton::clicked, fCarta1, &TfmxLogCarta::DoZoomOut);
  connect(btnCenterGPS, &QPushButton::clicked, this, [this] { CenterOnBoat(); });
  zoom->adjustSize();
  chartPanel->installEventFilter(this);
  fRaceLayer = new TRaceGatesLayer(fCarta1, chartPanel);

  // The menu: a column of commands over the chart's top left corner, hidden until asked for.
  MenuPanel = new QFrame(chartPanel);
  MenuPanel->setObjectName("MenuPanel");
  MenuPanel->setFrameShape(QFrame::StyledPanel);
  MenuPanel->setAutoFillBackground(true);
  auto* ml = new QVBoxLayout(MenuPanel);
  ml->setContentsMargins(6, 6, 6, 6);
  ml->setSpacing(3);
  btnAddGPSPos = Button(MenuPanel, ml, "+Add GPS pos", "btnAddGPSPos");
  btnTypePoint = Button(MenuPanel, ml, "+Type Point", "btnTypePoint");
  btnWeatherRouting = Button(MenuPanel, ml, "Weather Routing", "btnWeatherRouting");
  btnUpdateWinds = Button(MenuPanel, ml, "Update Winds", "btnUpdateWinds");
  btnOpenGrib = Button(MenuPanel, ml, "Open GRIB...", "btnOpenGrib");
  btnExportGpx = Button(MenuPanel, ml, "Export GPX...", "btnExportGpx");
  btnOpenChart = Button(MenuPanel, ml, "Open chart...", "btnOpenChart");
  btnMergeChart = Button(MenuPanel, ml, "Add chart...", "btnMergeChart");
  btnWindOptions = Button(MenuPanel, ml, "Wind options", "btnWindOptions");
  btnVisibilityOptions = Button(MenuPanel, ml, "Visibility options", "btnVisibilityOptions");
  btnManageObjects = Button(MenuPanel, ml, "Manage objects", "btnManageObjects");
  btnClearAll = Button(MenuPanel, ml, "Clear All", "btnClearAll");
  btnCloseMenu = Button(MenuPanel, ml, "Close", "btnCloseMenu");
  for (QPushButton* b : MenuPanel->findChildren<QPushButton*>())
    connect(b, &QPushButton::clicked, this, [this, b] { MenuClick(b); });
  MenuPanel->adjustSize();
  MenuPanel->hide();

  // The cursor's position: a navigator reads where the pointer is without a tool.
  labCursorPos = new QLabel(chartPanel);
  labCursorPos->setObjectName("labCursorPos");
  labCursorPos->setStyleSheet("background: rgba(0, 0, 0, 128); color: #ffff00; padding: 1px 4px;");
  labCursorPos->hide();
  fCarta1->OnCursorPosition = [this](TLatLon at) {
    labCursorPos->setText(QString::fromStdString(FormatLatLon(at.lat, "NS") + "  " +
                                                 FormatLatLon(at.lon, "WE")));
    labCursorPos->adjustSize();
    labCursorPos->show();
    PlaceOverlays();
  };

  // The finishing bar of a route or track being drawn.
  FinishBar = new QFrame(chartPanel);
  FinishBar->setObjectName("FinishBar");
  FinishBar->setAutoFillBackground(true);
  auto* fl = Row(FinishBar);
  btnBack = Button(FinishBar, fl, "Back", "btnBack");
  btnCancelRT = Button(FinishBar, fl, "Cancel", "btnCancelRT");
  btnOkRT = Button(FinishBar, fl, "Ok", "btnOkRT");
  connect(btnOkRT, &QPushButton::clicked, this, [this] {
    fCarta1->OkRouteTrack();
    UpdateFinishingBar();
  });
  connect(btnCancelRT, &QPushButton::clicked, this, [this] {
    fCarta1->CancelRouteTrack();
    UpdateFinishingBar();
  });
  connect(btnBack, &QPushButton::clicked, this, [this] {
    if (fCarta1->Ferramenta() == fcRoute)
      fCarta1->Model().DeleteLastRoutePoint();
    else if (fCarta1->Ferramenta() == fcTrack)
      fCarta1->Model().DeleteLastTrackPoint();
    UpdateFinishingBar();
  });
  FinishBar->adjustSize();
  FinishBar->hide();
}

void TFormCartaTolvar::BuildTestBar() {
  TestBar = new QWidget(this);
  TestBar->setObjectName("TestBar");
  auto* tl = Row(TestBar);
  btnClipChart = Button(TestBar, tl, "Clip Chart", "btnClipChart");
  btnLoadDT = Button(TestBar, tl, "load DT", "btnLoadDT");
  btnCD = Button(TestBar, tl, "CD", "btnCD");
  btnTestInside = Button(TestBar, tl, "test inside", "btnTestInside");
  connect(btnClipChart, &QPushButton::clicked, this, [this] { ClipChartClick(); });
  connect(btnLoadDT, &QPushButton::clicked, this, [this] { LoadDTClick(); });
  connect(btnCD, &QPushButton::clicked, this, [this] { CDClick(); });
  connect(btnTestInside, &QPushButton::clicked, this, [this] { TestInsideClick(); });
  tl->addStretch(1);
  TestBar->hide();
  auto* toggle = new QShortcut(QKeySequence("Ctrl+Shift+D"), this);
  connect(toggle, &QShortcut::activated, this, [this] { TestBar->setVisible(!TestBar->isVisible()); });
}

void TFormCartaTolvar::MenuClick(QPushButton* b) {
  ShowMenu(false);
  if (b == btnAddGPSPos) AddGPSPos();
  else if (b == btnTypePoint) TypePoint();
  else if (b == btnWeatherRouting) ShowRoutingPanel();
  else if (b == btnUpdateWinds) GetWindsAtChartCenter();
  else if (b == btnOpenGrib) OpenGribDialog();
  else if (b == btnExportGpx) ExportGpxDialog();
  else if (b == btnOpenChart) OpenChartDialog(false);
  else if (b == btnMergeChart) OpenChartDialog(true);
  else if (b == btnWindOptions) {
    fPanels->EditWindProps();
    SetDTChanged();
  } else if (b == btnVisibilityOptions) {
    fPanels->EditVisibilityProps();
    SetDTChanged();
  } else if (b == btnManageObjects) fPanels->ManageObjects();
  else if (b == btnClearAll) ClearAll();
}

void TFormCartaTolvar::ShowMenu(bool bShow) {
  MenuPanel->setVisible(bShow);
  if (bShow) MenuPanel->raise();
}

void TFormCartaTolvar::resizeEvent(QResizeEvent*) { PlaceOverlays(); }

bool TFormCartaTolvar::eventFilter(QObject* aWatched, QEvent* aEvent) {
  // Showing or hiding a bar resizes the chart panel and not the window.
  if (aWatched == fCarta1->parentWidget() && aEvent->type() == QEvent::Resize) PlaceOverlays();
  return QWidget::eventFilter(aWatched, aEvent);
}

namespace {
// Below the meridians' labels at the chart's top edge, and clear of its ticks at the right.
constexpr int kBelowTopLabels = 26;
constexpr int kEdgeGap = 10;
}  // namespace

void TFormCartaTolvar::PlaceOverlays() {
  // The overlays keep their corners of the chart panel.
  QWidget* chartPanel = fCarta1->parentWidget();
  const QRect r = chartPanel->rect();
  int belowZoom = kBelowTopLabels;
  if (auto* zoom = chartPanel->findChild<QWidget*>("ZoomButtons")) {
    zoom->move(r.right() - zoom->width() - kEdgeGap, kBelowTopLabels);
    belowZoom = zoom->geometry().bottom() + 6;
  }
  fRaceLayer->Place(r.right() - kEdgeGap, belowZoom);
  MenuPanel->move(6, 6);
  int bottom = r.bottom();
  if (MonitorBar->isVisible()) {
    const int h = MonitorBar->sizeHint().height();
    MonitorBar->setGeometry(0, r.height() - h, r.width(), h);
    bottom -= h;
  }
  FinishBar->move((r.width() - FinishBar->width()) / 2, bottom - FinishBar->height() - 6);
  if (pbChartLoad) pbChartLoad->move((r.width() - pbChartLoad->width()) / 2, 24);  // below the labels
  if (labCursorPos) {
    // Right of the parallels' labels, under the scale bar.
    labCursorPos->move(fCarta1->LeftLabelsWidth(), bottom - labCursorPos->height() - 6);
    labCursorPos->raise();
  }
}
