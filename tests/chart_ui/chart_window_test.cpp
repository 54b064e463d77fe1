// The chart tool window's rules, driven through its buttons on the offscreen platform: the
// 5-second download rule (the download starter replaced, no network), the forecast buttons and
// their labels, "now" and "Play", the quick routing tool's two clicks, "Clear All", the desktop
// file saved whole or not at all, GRIB files and the GPX export.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <zlib.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <cmath>
#include <fstream>
#include <functional>
#include <future>
#include <thread>

#include <QFontMetricsF>
#include <QLineEdit>
#include <QProgressBar>
#include <QTimer>

#include "chart/cht_document.h"
#include "chart_ui/chart_fixture.h"
#include "chart/recording_canvas.h"
#include "chart/cht_marks.h"
#include "routing/routing_clock.h"
#include "app/chart_window/form_carta_tolvar.h"
#include "routing/ui/frame_weather_routing.h"
#include "routing/ui/wind_grid_download.h"
#include "util/clock.h"
#include "util/text_forms.h"
#include "wind/wind_cube_file.h"

namespace {

// A control of the window by its object name, as a user finds it on the screen.
template <class T>
T* Part(QWidget& aWindow, const QString& aName) {
  T* p = aWindow.findChild<T*>(aName);
  EXPECT_NE(p, nullptr) << aName.toStdString();
  return p;
}

// Processes events until aDone holds (false after 10 s). QTest's QTRY_ macros do not report
// to GoogleTest: a failed one only returned from the test.
bool Eventually(const std::function<bool()>& aDone) { return QTest::qWaitFor(aDone, 10000); }

// 2026-12-19 00:00 UTC
constexpr TDateTime kForecast = 46375.0;
constexpr double kUTCOffsetHours = -3;

// A uniform 10 kn cube around Rio, forecasts every 6 hours for 6 days.
std::unique_ptr<TWindCube> SixHourCube() {
  auto cube = std::make_unique<TWindCube>(5, 5, 25);
  cube->fLatMin = -25;
  cube->fLonMin = 43;
  cube->fGridRes = 1;
  cube->fForecastInterval = 0.25;
  cube->fTimestamp = kForecast;
  for (int k = 0; k < 25; ++k)
    for (int r = 0; r < 5; ++r)
      for (int c = 0; c < 5; ++c) {
        TWindCubeNode* n = cube->getCubeNode(c, r, k);
        n->TWD = 90;
        n->TWS = 10;
        n->Pressure = 1013;
      }
  return cube;
}

QByteArray Zlib(const std::string& text) {
  uLongf size = compressBound(text.size());
  QByteArray out(int(size), '\0');
  compress(reinterpret_cast<Bytef*>(out.data()), &size,
           reinterpret_cast<const Bytef*>(text.data()), text.size());
  out.resize(int(size));
  return out;
}

class ChartWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    TestApp();
    ASSERT_TRUE(fDir.isValid());
    qputenv("TARV_DATA_DIR", fDir.path().toUtf8());
    // The shipped boat polars, where the window looks for them.
    ASSERT_TRUE(QFile::copy(QString(SAIL_DATA_DIR) + "/polars.xml", fDir.filePath("polars.xml")));
    w = std::make_unique<TFormCartaTolvar>();
    w->ChartView().InitEscala({-23.5, 45.5}, 20);
    w->ChartView().resize(600, 400);
    w->AskYesNo = [this](const QString& q) {
      fQuestions << q;
      return fAnswer;
    };
    // Requests are recorded, never sent.
    w->WindDownload()->fStartDownload = [this](double aLat, double aLon) {
      fRequests.push_back({aLat, aLon});
      return true;
    };
  }
  void TearDown() override { w.reset(); }
  QString Console() const { return w->ConsoleText(); }
  void Install() { w->InstallWindCube(SixHourCube()); }
  // A tools-bar button by its tag (1..9), clicked.
  void ChooseTool(int aTag) { Part<QPushButton>(*w, QString("btnTool%1").arg(aTag))->click(); }
  // The program goes to the background, as the system tells it.
  static void GoToBackground() { emit qApp->applicationStateChanged(Qt::ApplicationSuspended); }
  // One timeout of the window's named timer, delivered as the event loop delivers it.
  void Tick(const char* aTimer) {
    QTimer* t = Part<QTimer>(*w, aTimer);
    ASSERT_TRUE(t && t->isActive()) << aTimer;
    QTimerEvent e(t->timerId());
    QCoreApplication::sendEvent(t, &e);
  }
  // The top bar's "Console" button, which shows or hides the console.
  void ToggleConsole() { Part<QPushButton>(*w, "btnConsole")->click(); }

  QTemporaryDir fDir;
  TManualClock fClock{kForecast + 30.0 / 24.0, kUTCOffsetHours};  // 30 h after the forecast
  TScopedClock fScoped{fClock};
  std::unique_ptr<TFormCartaTolvar> w;
  std::vector<std::pair<double, double>> fRequests;
  QStringList fQuestions;
  bool fAnswer = false;
};

TEST_F(ChartWindowTest, DownloadsAreAskedAtMostOnceInFiveSecondsAndTheAnswerIsInstalled) {
  Part<QPushButton>(*w, "btnGetWinds")->click();
  ASSERT_EQ(fRequests.size(), 1u);
  EXPECT_DOUBLE_EQ(fRequests[0].first, -23.5);
  EXPECT_DOUBLE_EQ(fRequests[0].second, 45.5);
  EXPECT_EQ(Console().count("Wind update started..."), 1);
  EXPECT_FALSE(Part<QWidget>(*w, "MonitorBar")->isHidden());  // shown for the download

  fClock.AdvanceSeconds(4.9);
  Part<QPushButton>(*w, "btnUpdateWinds")->click();  // the menu's command follows the same rule
  Part<QPushButton>(*w, "btnGetWinds")->click();
  EXPECT_EQ(fRequests.size(), 1u);
  EXPECT_EQ(Console().count("Wind update started..."), 1);

  fClock.AdvanceSeconds(0.2);
  Part<QPushButton>(*w, "btnUpdateWinds")->click();
  EXPECT_EQ(fRequests.size(), 2u);

  // The console bar shown by the request hides itself after more than 5 seconds.
  fClock.AdvanceSeconds(5.5);
  Tick("Timer1");
  EXPECT_TRUE(Part<QWidget>(*w, "MonitorBar")->isHidden());

  // The sailing pauses while a download runs; a refused click and a request that cannot start
  // leave it sailing.
  bool sailing = true;
  QList<bool> pauses;
  w->IsSimulationRunning = [&] { return sailing; };
  w->SetSimulationPaused = [&](bool p) {
    sailing = !p;
    pauses << p;
  };
  Part<QPushButton>(*w, "btnGetWinds")->click();
  EXPECT_EQ(pauses, QList<bool>{true});
  w->WindDownload()->AnswerArrived(500, "text/plain", "down");
  EXPECT_EQ(pauses, (QList<bool>{true, false}));
  Part<QPushButton>(*w, "btnGetWinds")->click();  // within 5 seconds
  EXPECT_EQ(pauses, (QList<bool>{true, false}));
  fClock.AdvanceSeconds(6);
  w->WindDownload()->fStartDownload = [](double, double) { return false; };
  Part<QPushButton>(*w, "btnGetWinds")->click();
  EXPECT_TRUE(sailing);
  w->WindDownload()->fStartDownload = [this](double aLat, double aLon) {
    fRequests.push_back({aLat, aLon});
    return true;
  };

  // A routing's request does not wait for the 5 seconds.
  ASSERT_EQ(fRequests.size(), 3u);
  w->WindDownload()->RequestDownload(-23, 43);
  EXPECT_EQ(fRequests.size(), 4u);

  // The answer arrives: the cube goes to the chart with its buttons and "now" selected.
  std::vector<std::string> text;
  SixHourCube()->SaveToStringList(text);
  w->WindDownload()->AnswerArrived(200, "application/zlib", Zlib(JoinTextLines(text)));
  ASSERT_TRUE(w->ChartView().Model().Winds().WindCube());
  EXPECT_TRUE(Console().contains("Winds Ok :) "));
  EXPECT_EQ(Part<QPushButton>(*w, "btnF12")->text(), "6");
  EXPECT_EQ(Part<QPushButton>(*w, "btnF24")->text(), "12");
  EXPECT_NEAR(w->SelectedForecastHours(), 30.0, 0.01);

  // A failed answer leaves the cube in place.
  const TWindCube* before = w->ChartView().Model().Winds().WindCube();
  w->WindDownload()->AnswerArrived(500, "text/plain", "down");
  EXPECT_TRUE(Console().contains("Http error in wind download:500"));
  EXPECT_EQ(w->ChartView().Model().Winds().WindCube(), before);
}

TEST_F(ChartWindowTest, ForecastButtonsSelectTimesAndLabelThem) {
  Install();
  struct TCase {
    QPushButton* button;
    double hours;
    const char* windLabel;
  };
  const TCase cases[] = {
      {Part<QPushButton>(*w, "btnF0"), 0, "00h"},
      {Part<QPushButton>(*w, "btnF12"), 6, "06h"},
      {Part<QPushButton>(*w, "btnF24"), 12, "12h"},
      {Part<QPushButton>(*w, "btnFPlus"), 18, "18h"},
      {Part<QPushButton>(*w, "btnFPlus"), 24, "1d 00h"},
      {Part<QPushButton>(*w, "btnFPlus"), 30, "1d 06h"},
      {Part<QPushButton>(*w, "btnFMinus"), 24, "1d 00h"},
      {Part<QPushButton>(*w, "btnF0"), 0, "00h"},
      {Part<QPushButton>(*w, "btnFMinus"), 0, "00h"},  // nothing below 0
  };
  for (const TCase& c : cases) {
    c.button->click();
    SCOPED_TRACE(c.button->text().toStdString() + " -> " + c.windLabel);
    EXPECT_DOUBLE_EQ(w->SelectedForecastHours(), c.hours);
    EXPECT_EQ(Part<QLabel>(*w, "labWindTime")->text(), c.windLabel);
    EXPECT_EQ(Part<QSlider>(*w, "tbWindTime")->value(), int(c.hours));
    for (QPushButton* b : {Part<QPushButton>(*w, "btnF0"), Part<QPushButton>(*w, "btnF12"),
                           Part<QPushButton>(*w, "btnF24"), Part<QPushButton>(*w, "btnFPlus"),
                           Part<QPushButton>(*w, "btnFMinus")})
      EXPECT_EQ(b->palette().color(QPalette::ButtonText).rgba(),
                b == c.button ? TFormCartaTolvar::kPressedButtonColor : 0xFF000000u);
  }
  // Moving the track bar selects its hour: 40 h after 00:00 UTC is 16:00 UTC, 13:00 local.
  Part<QSlider>(*w, "tbWindTime")->setValue(40);
  EXPECT_DOUBLE_EQ(w->SelectedForecastHours(), 40);
  EXPECT_DOUBLE_EQ(w->ChartView().Model().WindDisplay().fSelectedWindForecastTime, 40);
  EXPECT_EQ(Part<QLabel>(*w, "labWindTime")->text(), "1d 16h");
  EXPECT_EQ(Part<QLabel>(*w, "labTime")->text(), "20/Dec 13:00:00 L  [16:00 Z] 16:00");
}

TEST_F(ChartWindowTest, NowWithoutACubeSaysSoAndWithOneSelectsTheElapsedHours) {
  const QString labelBefore = Part<QLabel>(*w, "labWindTime")->text();
  Part<QPushButton>(*w, "btnNow")->click();
  EXPECT_TRUE(Console().endsWith("No wind forecast"));
  EXPECT_EQ(Part<QLabel>(*w, "labWindTime")->text(), labelBefore);
  EXPECT_EQ(labelBefore, "0d 0h");

  Install();
  fClock.AdvanceSeconds(45 * 60);  // 30 h 45 min after the forecast
  Part<QPushButton>(*w, "btnNow")->click();
  EXPECT_NEAR(w->SelectedForecastHours(), 30.75, 1e-6);
  EXPECT_EQ(Part<QLabel>(*w, "labWindTime")->text(), "1d 06h");
  EXPECT_NEAR(RoutingClock().fElapsed, 30.75 / 24, 1e-9);

  // A clock behind the forecast's own time shows its first hour.
  fClock.SetNowUTC(kForecast - 2.0 / 24);
  Part<QPushButton>(*w, "btnNow")->click();
  EXPECT_DOUBLE_EQ(w->SelectedForecastHours(), 0);
  EXPECT_EQ(Part<QLabel>(*w, "labWindTime")->text(), "00h");

  // A forecast older than its last hour (144 h here), an old GRIB file say, shows that hour:
  // the elapsed thousands of hours showed a chart without wind.
  fClock.SetNowUTC(kForecast + 400);
  Part<QPushButton>(*w, "btnNow")->click();
  EXPECT_DOUBLE_EQ(w->SelectedForecastHours(), 144);
  EXPECT_EQ(Part<QLabel>(*w, "labWindTime")->text(), "6d 00h");
}

TEST_F(ChartWindowTest, PlayAdvancesAnHourAStepUpTo141ThenGoesBackToNow) {
  fClock.SetNowUTC(kForecast + 139.0 / 24.0);
  Install();
  Part<QPushButton>(*w, "btnPlay")->click();
  EXPECT_EQ(Part<QPushButton>(*w, "btnPlay")->text(), "Stop");
  EXPECT_TRUE(Part<QTimer>(*w, "TimerAnimation")->isActive());
  EXPECT_EQ(Part<QTimer>(*w, "TimerAnimation")->interval(), 200);
  EXPECT_EQ(Part<QSlider>(*w, "tbWindTime")->value(), 139);
  std::vector<int> seen;
  for (int i = 0; i < 4; ++i) {
    Tick("TimerAnimation");
    seen.push_back(Part<QSlider>(*w, "tbWindTime")->value());
  }
  EXPECT_EQ(seen, (std::vector<int>{140, 141, 139, 140}));
  Part<QPushButton>(*w, "btnPlay")->click();
  EXPECT_EQ(Part<QPushButton>(*w, "btnPlay")->text(), "Play");
  EXPECT_FALSE(Part<QTimer>(*w, "TimerAnimation")->isActive());
}

TEST_F(ChartWindowTest, QuickRoutingMarksStartThenDestinationAndStartsARouting) {
  Part<QPushButton>(*w, "btnTool9")->click();
  EXPECT_EQ(w->ChartView().Ferramenta(), fcPointLocation);
  ASSERT_TRUE(w->ChartView().OnLocationPointed);
  w->ChartView().OnLocationPointed(-23.0, 43.0);
  EXPECT_TRUE(Console().contains("pointed -23.00/ 43.00"));
  ASSERT_EQ(w->ChartView().Model().Document().Objetos.size(), 1u);
  EXPECT_TRUE(fRequests.empty());
  EXPECT_EQ(w->ChartView().Ferramenta(), fcPointLocation);  // still picking

  // The second click is the destination; without winds the routing asks for them first,
  // for the middle of the route.
  w->ChartView().OnLocationPointed(-21.0, 40.0);
  ASSERT_EQ(w->ChartView().Model().Document().Objetos.size(), 2u);
  EXPECT_TRUE(Console().contains("Downloading wind forecasts first"));
  ASSERT_EQ(fRequests.size(), 1u);
  EXPECT_DOUBLE_EQ(fRequests[0].first, -22.0);
  EXPECT_DOUBLE_EQ(fRequests[0].second, 41.5);
  EXPECT_DOUBLE_EQ(w->RoutingPanel()->StartPos().y, -23.0);
  EXPECT_DOUBLE_EQ(w->RoutingPanel()->DestPos().x, 40.0);

  // Then it starts over: the next click moves the start mark, no routing.
  w->ChartView().OnLocationPointed(-24.0, 44.0);
  EXPECT_EQ(w->ChartView().Model().Document().Objetos.size(), 2u);
  EXPECT_EQ(fRequests.size(), 1u);

  // Another tool ignores pointed positions.
  Part<QPushButton>(*w, "btnTool7")->click();
  EXPECT_EQ(w->ChartView().Ferramenta(), fcHandDrag);
  w->ChartView().OnLocationPointed(-20.0, 41.0);
  EXPECT_EQ(Console().count("pointed"), 3);
}

TEST_F(ChartWindowTest, QuickRoutingTakesBothClicksOfTheMouse) {
  // The chart forgets its pick handler after one position: the second click went nowhere.
  TfmxLogCarta& c = w->ChartView();
  auto click = [&](double aLat, double aLon) {
    float x, y;
    c.Escala().World2Screen({aLat, aLon}, x, y);
    QTest::mouseClick(&c, Qt::LeftButton, {}, QPoint(int(std::lround(x)), int(std::lround(y))));
  };
  Part<QPushButton>(*w, "btnTool9")->click();
  click(-23, 43);
  click(-21, 40);
  EXPECT_EQ(c.Model().Document().Objetos.size(), 2u);
  EXPECT_EQ(fRequests.size(), 1u);  // the routing asked for its winds
  EXPECT_EQ(Console().count("pointed "), 2);
  // And the tool keeps picking: the next click moves the start.
  click(-24, 44);
  EXPECT_EQ(Console().count("pointed "), 3);
}

TEST_F(ChartWindowTest, OkKeepsTheDrawnRouteAndTrackAndTheWindowRuns) {
  // The chart told the window of the confirmed route before it had a new one to edit, and the
  // window asked that missing route whether it had points: Ok ended the program.
  TfmxLogCarta& c = w->ChartView();
  auto click = [&](double aLat, double aLon) {
    float x, y;
    c.Escala().World2Screen({aLat, aLon}, x, y);
    QTest::mouseClick(&c, Qt::LeftButton, {}, QPoint(int(std::lround(x)), int(std::lround(y))));
  };
  struct TCase {
    int tag;
    const chart::TChtObjectList& list;
  };
  for (const TCase& k :
       {TCase{2, c.Model().Document().Routes}, TCase{3, c.Model().Document().Tracks}}) {
    ChooseTool(k.tag);
    click(-23, 43);
    click(-23.5, 43.5);
    Part<QPushButton>(*w, "btnOkRT")->click();
    EXPECT_EQ(k.list.size(), 1u) << k.tag;
    EXPECT_FALSE(c.DlgOkCancelRouteTrackVisible()) << k.tag;  // a new, empty one is being edited
  }
  EXPECT_TRUE(w->DocumentChanged());
}

TEST_F(ChartWindowTest, ToolButtonsSelectTheirChartTools) {
  const TTipoFerramentaCarta expected[] = {fcMeasure,   fcRoute,    fcTrack,
                                           fcTrackFixedTWA, fcCircle, fcPointName,
                                           fcHandDrag,  fcObjects,  fcPointLocation};
  for (int tag = 1; tag <= 9; ++tag) {
    Part<QPushButton>(*w, QString("btnTool%1").arg(tag))->click();
    EXPECT_EQ(w->ChartView().Ferramenta(), expected[tag - 1]) << "tag " << tag;
  }
}

TEST_F(ChartWindowTest, ClearAllAsksAndClearsOnlyOnYes) {
  w->AddPointToBoatTrack("GPS", true, NowUTC(), {-23, 43}, "", 0xFFFFFFFF);
  w->ChartView().Model().InsertMark("M", -23, 44, 1);
  w->fDTFilename = fDir.filePath("tarv.nav");
  ASSERT_EQ(w->SaveAll(), "");  // a saved document has no changes
  fAnswer = false;
  Part<QPushButton>(*w, "btnClearAll")->click();
  EXPECT_EQ(fQuestions, QStringList{"Clear all objects?"});
  EXPECT_EQ(w->ChartView().Model().Document().Tracks.size(), 1u);
  EXPECT_EQ(w->ChartView().Model().Document().Objetos.size(), 1u);
  EXPECT_FALSE(w->DocumentChanged());

  fAnswer = true;
  Part<QPushButton>(*w, "btnClearAll")->click();
  EXPECT_TRUE(w->ChartView().Model().Document().Tracks.empty());
  EXPECT_TRUE(w->ChartView().Model().Document().Objetos.empty());
  EXPECT_TRUE(w->DocumentChanged());
}

std::string ReadAll(const QString& name) {
  QFile f(name);
  if (!f.open(QIODevice::ReadOnly)) return {};
  return f.readAll().toStdString();
}

TEST_F(ChartWindowTest, TheDesktopIsSavedWholeOrNotAtAll) {
  w->fDTFilename = fDir.filePath("tarv.nav");
  w->AddPointToBoatTrack("GPS", true, NowUTC(), {-23, 43}, "first", 0xFFFFFFFF);
  EXPECT_TRUE(w->DocumentChanged());
  GoToBackground();  // going to the background saves
  EXPECT_FALSE(w->DocumentChanged());
  const std::string saved = ReadAll(w->fDTFilename);
  ASSERT_NE(saved.find("first"), std::string::npos);

  // A disk that takes no more than the old file's size: the new, larger desktop cannot be
  // written, the old one stays as it was and the console says why.
  for (int i = 0; i < 200; ++i) {
    fClock.AdvanceSeconds(60);
    w->AddPointToBoatTrack("GPS", true, NowUTC(), {-23 + i * 0.01, 43}, "later", 0xFFFFFFFF);
  }
  rlimit old{};
  getrlimit(RLIMIT_FSIZE, &old);
  signal(SIGXFSZ, SIG_IGN);
  rlimit small = old;
  small.rlim_cur = saved.size() + 64;
  setrlimit(RLIMIT_FSIZE, &small);
  GoToBackground();
  setrlimit(RLIMIT_FSIZE, &old);
  EXPECT_EQ(ReadAll(w->fDTFilename), saved);
  EXPECT_TRUE(w->DocumentChanged());
  EXPECT_TRUE(Console().contains("Error saving " + w->fDTFilename)) << Console().toStdString();
  EXPECT_EQ(QDir(fDir.path()).entryList({"tarv.nav*"}, QDir::Files),
            QStringList{"tarv.nav"});  // no temporary file left behind

  // With room again the next save writes it all, and the window reads it back at first show.
  GoToBackground();
  EXPECT_FALSE(w->DocumentChanged());
  TFormCartaTolvar again;
  again.fDTFilename = w->fDTFilename;
  again.fChartFolder = fDir.path() + "/";
  again.FormShow();
  ASSERT_EQ(again.ChartView().Model().Document().Tracks.size(), 1u);
  EXPECT_NE(ReadAll(w->fDTFilename).find("later"), std::string::npos);
}

TEST_F(ChartWindowTest, ObjectsDeletedWithoutAWordToTheWindowAreGoneAfterReopening) {
  // The object tree deletes through the chart alone, which tells the window nothing: closing
  // saved nothing and the deleted track and circle came back from the desktop file.
  w->fDTFilename = fDir.filePath("tarv.nav");
  w->AddPointToBoatTrack("GPS", true, NowUTC(), {-23, 43}, "", 0xFFFFFFFF);
  auto& doc = w->ChartView().Model().Document();
  doc.Objetos.push_back(
      std::make_unique<chart::TChtCircle>(&w->ChartView().Model().Chart(), -23, 44, 2, 3));
  GoToBackground();
  ASSERT_FALSE(w->DocumentChanged());
  w->ChartView().Model().DeleteChtObject(doc.Tracks[0].get());
  w->ChartView().Model().DeleteChtObject(doc.Objetos[0].get());
  const QString file = w->fDTFilename;
  w.reset();  // the window closing with the program
  TFormCartaTolvar again;
  again.fDTFilename = file;
  again.fChartFolder = fDir.path() + "/";
  again.FormShow();
  EXPECT_TRUE(again.ChartView().Model().Document().Tracks.empty());
  EXPECT_TRUE(again.ChartView().Model().Document().Objetos.empty());
}

TEST_F(ChartWindowTest, MovingTheMouseOverTheChartLeavesTheConsoleAlone) {
  Install();
  Part<QPushButton>(*w, "btnLog")->click();  // "no routing log"
  const QString before = Console();
  for (int tool : {1, 2, 6}) {  // ruler, route, pointer
    ChooseTool(tool);
    for (int i = 0; i < 5; ++i) {
      const QPointF p(100 + 30 * i, 120 + 10 * i);
      QMouseEvent e(QEvent::MouseMove, p, w->ChartView().mapToGlobal(p), Qt::NoButton, Qt::NoButton,
                    {});
      QApplication::sendEvent(&w->ChartView(), &e);
    }
  }
  EXPECT_EQ(Console(), before);
}

TEST_F(ChartWindowTest, TheTrackToolTimesTheTrackWithTheProgramsPolars) {
  // The window never gave the chart a polar source, nor the polar source its file: the track
  // tool drew but never showed when the track would arrive, and a routing had "No polar data".
  Install();
  TfmxLogCarta& c = w->ChartView();
  auto px = [&](double aLat, double aLon) {
    float x, y;
    c.Escala().World2Screen({aLat, aLon}, x, y);
    return QPoint(int(std::lround(x)), int(std::lround(y)));
  };
  ChooseTool(3);  // "Track"
  QTest::mouseClick(&c, Qt::LeftButton, {}, px(-23, 45));
  const QPoint to = px(-23.5, 44.5);
  QMouseEvent e(QEvent::MouseMove, QPointF(to), c.mapToGlobal(QPointF(to)), Qt::NoButton,
                Qt::NoButton, {});
  QApplication::sendEvent(&c, &e);
  const QString text = c.MeasureToolHint().JoinedText();
  EXPECT_TRUE(text.contains("trk tm=")) << text.toStdString();
  // 10 kn of wind on the beam: the boat sails, and the straight leg has its own time.
  EXPECT_FALSE(text.contains("sog= 0.0")) << text.toStdString();
  EXPECT_TRUE(text.contains("\r\ntm=")) << text.toStdString();
}

TEST_F(ChartWindowTest, OverlaysKeepTheirPlacesWhenBarsNarrowTheChart) {
  // Showing the hours bar and the console shrinks the chart and not the window: the zoom
  // buttons stayed where the right edge had been, cut off, and the route's Ok bar under the
  // console.
  w->resize(900, 600);
  w->show();
  QApplication::processEvents();
  w->resize(1000, 700);  // the user sizes the shown window, then opens the bars
  QApplication::processEvents();
  Part<QWidget>(*w, "HoursBar")->show();
  ASSERT_TRUE(Part<QWidget>(*w, "MonitorBar")->isHidden());
  ToggleConsole();
  QApplication::processEvents();
  QWidget* panel = w->ChartView().parentWidget();
  const QRect area = panel->rect();
  auto* zoom = panel->findChild<QWidget*>("ZoomButtons");
  ASSERT_TRUE(zoom);
  EXPECT_TRUE(area.contains(zoom->geometry())) << zoom->geometry().x() << " in " << area.width();
  EXPECT_TRUE(area.contains(Part<QWidget>(*w, "FinishBar")->geometry()))
      << Part<QWidget>(*w, "FinishBar")->geometry().bottom() << " in " << area.height();
}

TEST_F(ChartWindowTest, OpeningTheConsoleLeavesTheChartWhereThePointToolFoundIt) {
  // The console opened by a routing took its height from the chart: the chart's centre moved
  // down the screen and the Point tool's second click landed on another position.
  w->resize(900, 600);
  w->show();
  QApplication::processEvents();
  TfmxLogCarta& chart = w->ChartView();
  const QSize size = chart.size();
  const QPointF second(420, 300);
  const TLatLon before = chart.ScreenToLatLon(second);
  ChooseTool(9);  // the Point tool
  QTest::mouseClick(&chart, Qt::LeftButton, {}, QPoint(200, 150));
  ASSERT_TRUE(Part<QWidget>(*w, "MonitorBar")->isHidden());
  ToggleConsole();  // shown as a routing's start and end show it
  QApplication::processEvents();
  ASSERT_TRUE(Part<QWidget>(*w, "MonitorBar")->isVisible());
  EXPECT_EQ(chart.size(), size);
  const TLatLon after = chart.ScreenToLatLon(second);
  EXPECT_DOUBLE_EQ(after.lat, before.lat);
  EXPECT_DOUBLE_EQ(after.lon, before.lon);
  // The console covers the chart's foot and the route's Ok bar stays above it.
  QWidget* monitor = Part<QWidget>(*w, "MonitorBar");
  EXPECT_EQ(monitor->parentWidget(), chart.parentWidget());
  EXPECT_LE(Part<QWidget>(*w, "FinishBar")->geometry().bottom(), monitor->geometry().top());
}

TEST_F(ChartWindowTest, TheCursorsPositionIsShownOverTheChart) {
  w->resize(900, 600);
  w->show();
  QApplication::processEvents();
  TfmxLogCarta& chart = w->ChartView();
  const QPointF at(300, 200);
  const TLatLon pos = chart.ScreenToLatLon(at);
  QMouseEvent move(QEvent::MouseMove, at, chart.mapToGlobal(at), Qt::NoButton, Qt::NoButton, {});
  QApplication::sendEvent(&chart, &move);
  auto* label = Part<QLabel>(*w, "labCursorPos");
  ASSERT_TRUE(label);
  EXPECT_TRUE(label->isVisible());
  EXPECT_EQ(label->text().toStdString(),
            FormatLatLon(pos.lat, "NS") + "  " + FormatLatLon(pos.lon, "WE"));
  EXPECT_TRUE(chart.parentWidget()->rect().contains(label->geometry()));
}

TEST_F(ChartWindowTest, GribFilesBecomeTheCubeAndABadOneLeavesTheOldCube) {
  const std::string data = std::string(SAIL_SOURCE_DIR) + "/tests/wind/data/";
  // Chosen in reverse order: they are taken by forecast time.
  ASSERT_TRUE(w->OpenGribFiles({QString::fromStdString(data + "gfs_1p00_f000_biscay_as_f012.grib2"),
                                QString::fromStdString(data + "gfs_1p00_f000_biscay.grib2")}))
      << Console().toStdString();
  const TWindCube* cube = w->ChartView().Model().Winds().WindCube();
  ASSERT_TRUE(cube);
  EXPECT_EQ(cube->NumForecasts(), 2);
  EXPECT_DOUBLE_EQ(cube->fForecastInterval, 0.5);
  EXPECT_TRUE(Console().contains("Winds Ok :) "));
  // The header's "Via Tolvar webserver" stays; a plain line says where the grid came from.
  EXPECT_TRUE(Console().contains("Via Tolvar webserver"));
  EXPECT_TRUE(Console().contains("Read from 2 local GRIB file(s), not downloaded."));
  EXPECT_EQ(Part<QPushButton>(*w, "btnF12")->text(), "12");
  EXPECT_EQ(Part<QPushButton>(*w, "btnF24")->text(), "24");

  EXPECT_FALSE(w->OpenGribFiles({QString::fromStdString(data + "fuzz_sections_shuffled.grib2")}));
  EXPECT_TRUE(Console().contains("Wind download error"));
  EXPECT_TRUE(Console().contains("No wind grid could be read from the GRIB file(s); the chart "
                                 "keeps the winds it had."));
  EXPECT_EQ(w->ChartView().Model().Winds().WindCube(), cube);
}

TEST_F(ChartWindowTest, GpxExportHoldsTheBestTrackAndTheChartsTracks) {
  w->AddPointToBoatTrack("WR_best", false, NowUTC(), {-23, 43}, "", 0xFFFFFF00);
  w->AddPointToBoatTrack("WR_best", false, NowUTC() + kOneHour, {-22.5, 42.5}, "", 0xFFFFFF00);
  w->AddPointToBoatTrack("GPS", true, NowUTC(), {-23.2, 43.1}, "", 0xFFFFFFFF);
  const QString name = fDir.filePath("out.gpx");
  ASSERT_TRUE(w->ExportGpx(name));
  const std::string gpx = ReadAll(name);
  EXPECT_NE(gpx.find("<name>WR_best</name>"), std::string::npos);
  EXPECT_NE(gpx.find("<name>GPS</name>"), std::string::npos);
  EXPECT_NE(gpx.find("lon=\"-42.5"), std::string::npos);  // east-positive in the file
  EXPECT_FALSE(w->ExportGpx(fDir.filePath("missing/out.gpx")));
  EXPECT_TRUE(Console().contains("Error saving"));
}

TEST_F(ChartWindowTest, TypedPointGoesToPointsTrackAndBecomesTheRoutingStart) {
  // "+Type Point" opens the point editor; the user types 23°15'S 43°45'W and presses Ok.
  Part<QPushButton>(*w, "btnTypePoint")->click();
  QWidget* editor = Part<QWidget>(*w, "FrameEditPoint");
  ASSERT_TRUE(editor && editor->isVisibleTo(w.get()));
  const std::pair<const char*, const char*> boxes[] = {
      {"edLatG", "23"}, {"edLatM", "15"}, {"edLatS", "0"}, {"edLatNS", "S"},
      {"edLonG", "43"}, {"edLonM", "45"}, {"edLonS", "0"}, {"edLonWE", "W"}};
  for (auto [name, text] : boxes) {
    QLineEdit* box = Part<QLineEdit>(*editor, name);
    ASSERT_TRUE(box);
    box->selectAll();
    QTest::keyClick(box, Qt::Key_Delete);
    QTest::keyClicks(box, text);
  }
  Part<QPushButton>(*editor, "btnOk")->click();
  chart::TChtTrack* t = w->ChartView().Model().FindTrack("POINTS");
  ASSERT_NE(t, nullptr);
  EXPECT_TRUE(Console().endsWith("Point added"));
  EXPECT_DOUBLE_EQ(w->RoutingPanel()->StartPos().y, -23.25);
  EXPECT_DOUBLE_EQ(w->RoutingPanel()->StartPos().x, 43.75);
  EXPECT_TRUE(Part<QLabel>(*w, "labTime")->text().endsWith(" L"));
}

TEST_F(ChartWindowTest, AGpsPositionGoesToTheGpsTrackAndCentresTheChart) {
  w->LocationChanged(-22.9, -43.2);  // the sensor's longitude is east-positive
  EXPECT_DOUBLE_EQ(w->ChartView().CenterLat(), -22.9);
  EXPECT_DOUBLE_EQ(w->ChartView().CenterLon(), 43.2);
  chart::TChtTrack* t = w->ChartView().Model().FindTrack("GPS");
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->Count(), 1);
  EXPECT_TRUE(Console().endsWith("GPS pos added"));
  EXPECT_TRUE(w->DocumentChanged());
}

TEST_F(ChartWindowTest, MenuCommandsOpenTheirPanels) {
  Part<QPushButton>(*w, "btnMenu")->click();
  EXPECT_FALSE(Part<QWidget>(*w, "MenuPanel")->isHidden());
  Part<QPushButton>(*w, "btnWeatherRouting")->click();
  EXPECT_TRUE(Part<QWidget>(*w, "MenuPanel")->isHidden());  // every command closes the menu
  EXPECT_FALSE(w->RoutingPanel()->isHidden());
  EXPECT_EQ(Part<QLabel>(*w->RoutingPanel(), "labWindcubeHeader")->text(), "no winds");
  Install();
  Part<QPushButton>(*w, "btnRouting")->click();
  EXPECT_EQ(Part<QLabel>(*w->RoutingPanel(), "labWindcubeHeader")->text(),
            QString::fromStdString(w->WindCube()->getShortHeader()));

  w->fDTFilename = fDir.filePath("tarv.nav");
  ASSERT_EQ(w->SaveAll(), "");  // a saved document has no changes
  Part<QPushButton>(*w, "btnWindOptions")->click();
  EXPECT_TRUE(w->DocumentChanged());  // the settings travel with the desktop
  Part<QPushButton>(*w, "btnMenu")->click();
  Part<QPushButton>(*w, "btnCloseMenu")->click();
  EXPECT_TRUE(Part<QWidget>(*w, "MenuPanel")->isHidden());
}

}  // namespace

TEST_F(ChartWindowTest, AnUnreadableDesktopIsKeptAndTheUserToldBeforeAnythingIsSaved) {
  // A logged-in user's first position is a change: the window saved a chart it had started
  // empty over the file it could not read, and said so only in its console.
  const QString file = fDir.filePath("tarv.nav");
  const std::string damaged = "O;Route;two weeks of routes\nP;  -23.9x0000;  46.3;start\nP;1;1\n";
  {
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(damaged.data(), qint64(damaged.size()));
  }
  QStringList warnings;
  auto chart = std::make_unique<TFormCartaTolvar>();
  chart->ShowWarning = [&](const QString& text) { warnings << text; };
  chart->fDTFilename = file;
  chart->fChartFolder = fDir.path() + "/";
  chart->FormShow();
  ASSERT_EQ(warnings.size(), 1);
  EXPECT_TRUE(warnings[0].contains(file)) << warnings[0].toStdString();
  EXPECT_TRUE(warnings[0].contains("Error in line 2: invalid point format.")) << warnings[0].toStdString();
  const QStringList kept = QDir(fDir.path()).entryList({"tarv.nav.unreadable-*"}, QDir::Files);
  ASSERT_EQ(kept.size(), 1);
  EXPECT_TRUE(warnings[0].contains(kept[0])) << warnings[0].toStdString();
  EXPECT_EQ(ReadAll(fDir.filePath(kept[0])), damaged);
  EXPECT_TRUE(chart->ChartView().Model().Document().Routes.empty());  // the chart starts empty
  chart->AddPointToBoatTrack("GPS", true, NowUTC(), {-23, 43}, "logged in", 0xFFFFFFFF);
  chart.reset();  // the program quits
  EXPECT_NE(ReadAll(file).find("logged in"), std::string::npos);
  EXPECT_EQ(ReadAll(fDir.filePath(kept[0])), damaged);
}

namespace {
TGate RaceGate(int id, int seq, float lat, float lon, const std::string& name) {
  TGate g;
  g.fGateID = id;
  g.fGateSeq = seq;
  g.fName = name;
  g.fOrientation = 90;  // east-west
  g.SetCenter(lat, lon);
  return g;
}
}  // namespace

TEST_F(ChartWindowTest, TheRacesGatesAreDrawnAndTheNextOnesCourseAndDistanceFollowTheBoat) {
  w->resize(900, 600);
  w->show();
  QApplication::processEvents();
  TfmxLogCarta& chart = w->ChartView();
  chart.InitEscala({-23.1, 43.0}, 0.5);  // 100 m gates some 10 px long
  TRaceState race;
  race.raceKey = "Santos@46000";
  race.gates = {RaceGate(10001, 1, -23.0f, 43.0f, "A"), RaceGate(10002, 2, -23.2f, 43.0f, "B")};
  race.haveBoat = true;
  race.boat = {-23.5, 43.0};  // due south of both gates
  race.raceKey.clear();  // the race starts a tick after the source is set
  w->SetRaceSource([&race] { return race; });
  race.raceKey = "Santos@46000";
  Tick("Timer1");
  QApplication::processEvents();

  const auto layout = w->RaceLayer().Layout();
  ASSERT_EQ(layout.size(), 2u);
  for (size_t i = 0; i < 2; ++i) {
    const TGate& g = race.gates[i];
    const QPointF a = chart.LatLonToScreen({g.fBuoy1.y, g.fBuoy1.x});
    const QPointF b = chart.LatLonToScreen({g.fBuoy2.y, g.fBuoy2.x});
    // Centred on the gate and along it, at least long enough to be seen.
    EXPECT_NEAR((layout[i].line.center() - (a + b) / 2).manhattanLength(), 0, 0.01);
    EXPECT_NEAR(layout[i].line.angleTo(QLineF(a, b)), 0, 0.5);
    EXPECT_GE(layout[i].line.length(), TRaceGatesLayer::kMinDrawnLengthPx - 1e-6);
  }
  EXPECT_EQ(layout[0].name, "1 A");
  EXPECT_EQ(layout[1].name, "2 B");
  EXPECT_TRUE(layout[0].next);
  EXPECT_FALSE(layout[1].next);
  // On the screen: the next gate's colour at its middle, the other gate's at its own.
  QWidget* panel = chart.parentWidget();
  const QImage shot = panel->grab().toImage();
  // The line's own colour at its middle (a neighbouring pixel where it falls between pixels).
  auto shows = [&](QPointF at, QRgb colour) {
    const QPoint c = chart.mapTo(panel, at.toPoint());
    for (int dx = -1; dx <= 1; ++dx)
      for (int dy = -1; dy <= 1; ++dy)
        if (shot.pixel(c + QPoint(dx, dy)) == colour) return true;
    return false;
  };
  EXPECT_TRUE(shows(layout[0].line.center(), TRaceGatesLayer::kNextGateColor));
  EXPECT_TRUE(shows(layout[1].line.center(), TRaceGatesLayer::kGateColor));
  EXPECT_FALSE(shows(layout[0].line.center(), TRaceGatesLayer::kGateColor));

  // The console opened over the chart's foot covers a gate there: no gate is drawn over it.
  ASSERT_TRUE(Part<QWidget>(*w, "MonitorBar")->isHidden());
  ToggleConsole();
  w->resize(910, 600);  // the overlays are placed again
  QApplication::processEvents();
  QWidget* console = Part<QWidget>(*w, "MonitorBar");
  const QPointF under = chart.mapFrom(panel, console->geometry().center());
  chart.CenterAt(chart.ScreenToLatLon(chart.rect().center() - (under - layout[1].line.center())));
  QApplication::processEvents();
  const QPointF covered = w->RaceLayer().Layout()[1].line.center();
  ASSERT_TRUE(console->geometry().contains(chart.mapTo(panel, covered.toPoint())));
  const QImage withConsole = panel->grab().toImage();
  for (int dx = -10; dx <= 10; ++dx)
    EXPECT_NE(withConsole.pixel(chart.mapTo(panel, covered.toPoint()) + QPoint(dx, 0)),
              TRaceGatesLayer::kGateColor);
  ToggleConsole();
  w->resize(900, 600);
  chart.InitEscala({-23.1, 43.0}, 0.5);
  QApplication::processEvents();

  auto* readout = Part<QLabel>(*w, "labNextGate");
  ASSERT_TRUE(readout);
  EXPECT_TRUE(readout->isVisible());
  // Along the meridian the great circle is exact: 0.5° of latitude north is 30 NM at 000°.
  EXPECT_EQ(readout->text(), "Next gate 1 (A): 000°T 30.00 NM");
  EXPECT_TRUE(panel->rect().contains(readout->geometry()));

  // The boat crosses gate 1: gate 2 is next at once, and the boat's moves follow each second.
  w->RaceGateCrossed(10001);
  EXPECT_EQ(readout->text(), "Next gate 2 (B): 000°T 18.00 NM");
  EXPECT_TRUE(w->RaceLayer().Layout()[1].next);
  race.boat = {-23.2, 43.3};  // west of the gate by 0.3° of longitude at 23°S: 16.5 NM
  race.gates = {RaceGate(10001, 1, -23.0f, 43.0f, "A"), RaceGate(10002, 2, -23.2f, 43.0f, "B")};
  Tick("Timer1");  // a gates answer brought them back uncrossed: gate 2 stays next
  EXPECT_TRUE(readout->text().startsWith("Next gate 2 (B): 090°T 16.5")) << readout->text().toStdString();

  race.raceKey.clear();  // the race is over: the gates stay drawn, the readout goes
  Tick("Timer1");
  EXPECT_FALSE(readout->isVisible());
  EXPECT_EQ(w->RaceLayer().Layout().size(), 2u);
}

namespace {
// A ".cht" layer: an island from (lat, lon), a two-point route east of it named aName, a range
// circle and a mark.
QString ChartLayerFile(const QTemporaryDir& aDir, const char* aName, double lat, double lon) {
  const QString path = aDir.filePath(QString(aName) + ".cht");
  std::ofstream f(path.toStdString());
  f << "O;Polygon;" << aName << "-isle\nA;color=$FFFF0000\n";
  for (auto [la, lo] : {std::pair{lat, lon}, {lat, lon - 0.2}, {lat + 0.2, lon - 0.2},
                        {lat + 0.2, lon}, {lat, lon}})
    f << "P;" << la << ";" << lo << "\n";
  f << "O;Route;" << aName << "-channel\nP;" << lat << ";" << lon - 0.4 << "\nP;" << lat + 0.3
    << ";" << lon - 0.6 << "\n";
  f << "O;Circle;" << aName << "-buoy;" << lat - 0.1 << ";" << lon << ";1;1\n";
  f << "O;URL;" << aName << "-harbour;" << lat - 0.2 << ";" << lon << ";0;;\n";
  return path;
}
}  // namespace

TEST_F(ChartWindowTest, ChartLayersOpenFromTheMenuOffTheWindowsThreadAndShowTheirObjects) {
  w->resize(900, 600);
  w->show();
  QApplication::processEvents();
  TfmxLogCarta& chart = w->ChartView();
  // The first show reads the data folder's coastlines (none here): a layer waits for them.
  ASSERT_TRUE(Eventually([&] { return !chart.Model().CoastlineLoading(); }));
  chart.InitEscala({-23.0, 43.5}, 2.0);
  const QString a = ChartLayerFile(fDir, "a", -23.2, 43.2), b = ChartLayerFile(fDir, "b", -22.6, 43.8);
  QString chosen;
  w->ChooseChartFile = [&chosen](bool) { return chosen; };
  // The reader waits until the test lets it go: meanwhile the window's thread runs on.
  std::promise<void> go;
  std::shared_future<void> released = go.get_future().share();
  // Let go at the end whatever happens: the window joins its reader when it goes.
  struct TRelease {
    std::promise<void>& p;
    bool done = false;
    void Go() {
      if (!done) p.set_value();
      done = true;
    }
    ~TRelease() { Go(); }
  } release{go};
  std::thread::id readerThread;
  const auto read = w->ReadChartLayer;
  w->ReadChartLayer = [&, read](const std::string& p, chart::TChtChart* c) {
    readerThread = std::this_thread::get_id();
    released.wait();
    return read(p, c);
  };
  auto menu = [&](const char* aButton) {
    QTest::mouseClick(Part<QPushButton>(*w, "btnMenu"), Qt::LeftButton);
    QPushButton* b = Part<QPushButton>(*w, aButton);
    ASSERT_TRUE(b->isVisible());
    QTest::mouseClick(b, Qt::LeftButton);
  };
  chosen = a;
  menu("btnOpenChart");
  ASSERT_TRUE(w->ChartLoading());
  EXPECT_TRUE(Part<QProgressBar>(*w, "pbChartLoad")->isVisible());
  bool ticked = false;
  QTimer::singleShot(10, [&ticked] { ticked = true; });
  // The window's event loop goes on while the file is read.
  ASSERT_TRUE(Eventually([&] { return ticked; }));
  EXPECT_FALSE(w->OpenChartFileInBackground(b, true));  // one chart at a time
  release.Go();
  ASSERT_TRUE(Eventually([&] { return !w->ChartLoading(); }));
  EXPECT_NE(readerThread, std::this_thread::get_id());
  EXPECT_FALSE(Part<QProgressBar>(*w, "pbChartLoad")->isVisible());
  auto names = [&] {
    std::vector<std::string> v;
    for (const auto& o : chart.Model().LayerObjects()) v.push_back(o->Name);
    return v;
  };
  auto hiPolygons = [&] {
    const auto& l = chart.Model().Coastlines().List(crHigh);
    return l ? l->size() : 0;
  };
  EXPECT_EQ(names(), (std::vector<std::string>{"a-channel", "a-buoy", "a-harbour"}));
  EXPECT_EQ(hiPolygons(), 1u);

  // The layer's objects are drawn over the chart where they lie.
  TRecordingCanvas canvas(chart.width(), chart.height());
  chart.DrawLayers(canvas, true);
  const QPointF p1 = chart.LatLonToScreen({-23.2, 43.2 - 0.4});
  const QPointF p2 = chart.LatLonToScreen({-23.2 + 0.3, 43.2 - 0.6});
  bool channel = false;
  for (const TDrawnItem& i : canvas.Of(TDrawnItem::Line))
    channel |= std::hypot(i.points[0].x - p1.x(), i.points[0].y - p1.y()) < 1.5 &&
               std::hypot(i.points[1].x - p2.x(), i.points[1].y - p2.y()) < 1.5;
  EXPECT_TRUE(channel) << "the route of the layer is not drawn";
  const QPointF buoy = chart.LatLonToScreen({-23.3, 43.2});
  bool ring = false;  // an outline round the buoy, 1 NM out
  const double r = chart.LatLonToScreen({-23.3 + 1.0 / 60, 43.2}).y() - buoy.y();
  for (const TDrawnItem& i : canvas.Of(TDrawnItem::Polygon)) {
    if (i.filled || i.points.size() < 8) continue;
    bool round = true;
    for (const auto& q : i.points)
      round &= std::fabs(std::hypot(q.x - buoy.x(), q.y - buoy.y()) - std::fabs(r)) < 1.5;
    ring |= round;
  }
  EXPECT_TRUE(ring) << "the range circle of the layer is not drawn";

  // "Add chart..." merges the second layer; "Open chart..." replaces both with it.
  chosen = b;
  menu("btnMergeChart");
  ASSERT_TRUE(Eventually([&] { return !w->ChartLoading(); }));
  EXPECT_EQ(hiPolygons(), 2u);
  EXPECT_EQ(names().size(), 6u);
  menu("btnOpenChart");
  ASSERT_TRUE(Eventually([&] { return !w->ChartLoading(); }));
  EXPECT_EQ(hiPolygons(), 1u);
  EXPECT_EQ(names(), (std::vector<std::string>{"b-channel", "b-buoy", "b-harbour"}));
  // A file that is gone: the console says so and the chart stays.
  chosen = fDir.filePath("gone.cht");
  menu("btnMergeChart");
  ASSERT_TRUE(Eventually([&] { return !w->ChartLoading(); }));
  EXPECT_TRUE(Console().contains("gone.cht not found")) << Console().toStdString();
  EXPECT_EQ(hiPolygons(), 1u);
}

TEST_F(ChartWindowTest, NothingOverTheChartCoversAGridLabel) {
  // The scale bar and the cursor's readout sat on the lowest parallel's label at the bottom left,
  // the zoom buttons on the meridians' labels at the top right.
  w->resize(900, 600);
  w->show();
  QApplication::processEvents();
  TfmxLogCarta& chart = w->ChartView();
  QWidget* panel = chart.parentWidget();
  TRaceState race;
  race.raceKey = "r";
  race.gates = {RaceGate(10001, 1, -23.0f, 43.0f, "A")};
  race.haveBoat = true;
  race.boat = {-23.5, 43.0};
  w->SetRaceSource([&race] { return race; });
  QFont font;
  font.setPixelSize(16);  // the grid's 12 points, as the chart's canvas draws them
  const QFontMetricsF fm(font);
  int views = 0;
  for (double width : {3.0, 20.0})
    for (int i = 0; i < 40; ++i) {
      chart.InitEscala({-23.0 + i * 0.025 * width / 3, 43.0 + i * 0.02}, width);
      QMouseEvent move(QEvent::MouseMove, QPointF(300, 200), chart.mapToGlobal(QPointF(300, 200)),
                       Qt::NoButton, Qt::NoButton, {});
      QApplication::sendEvent(&chart, &move);
      QApplication::processEvents();
      std::vector<std::pair<QString, QRectF>> overlays = {{"scale bar", chart.ScaleBarRect()}};
      for (const char* name : {"labCursorPos", "ZoomButtons", "labNextGate"}) {
        QWidget* o = Part<QWidget>(*w, name);
        ASSERT_TRUE(o && o->isVisible()) << name;
        overlays.push_back({name, QRectF(chart.mapFrom(panel, o->geometry().topLeft()),
                                         QSizeF(o->size()))});
      }
      ASSERT_FALSE(overlays[0].second.isEmpty());
      TRecordingCanvas canvas(chart.width(), chart.height());
      chart.DrawLayers(canvas, true);
      for (const TDrawnItem& t : canvas.Of(TDrawnItem::Text)) {
        if (t.text.find("°") == std::string::npos) continue;  // a grid label
        const QString text = QString::fromStdString(t.text);
        const QRectF label(t.points[0].x, t.points[0].y, fm.horizontalAdvance(text), fm.height());
        for (const auto& [name, box] : overlays)
          EXPECT_FALSE(box.intersects(label))
              << name.toStdString() << " covers " << t.text << " at width " << width << " step " << i;
      }
      ++views;
    }
  EXPECT_EQ(views, 80);
}

TEST_F(ChartWindowTest, ADocumentsChartLayersComeBackAtTheNextStartFromAFolderWithCapitals) {
  // The document wrote its chart file names lower-cased ("cartas/baia.cht" for Cartas/Baia.cht),
  // and the window, drawing the data folder's coastlines, never read its layers again.
  ASSERT_TRUE(QDir(fDir.path()).mkpath("Cartas"));
  const QString layer = ChartLayerFile(fDir, "Cartas/Baia", -23.2, 43.2);
  QTemporaryDir elsewhere;  // a layer outside the data folder keeps its whole path
  const QString far = ChartLayerFile(elsewhere, "Ilha", -22.6, 43.8);
  w->fDTFilename = fDir.filePath("tarv.nav");
  for (const QString& file : {layer, far}) {
    ASSERT_TRUE(w->OpenChartFileInBackground(file, true));
    ASSERT_TRUE(Eventually([&] { return !w->ChartLoading(); }));
  }
  GoToBackground();
  QFile nav(w->fDTFilename);
  ASSERT_TRUE(nav.open(QIODevice::ReadOnly));
  const QByteArray text = nav.readAll();
  EXPECT_TRUE(text.contains("O;Chart;Cartas/Baia.cht;")) << text.toStdString();
  EXPECT_TRUE(text.contains("O;Chart;" + far.toUtf8() + ";")) << text.toStdString();
  w.reset();  // the program ends

  QTemporaryDir noCoast;  // the next start's coastline files are missing: its loads fail at once
  TFormCartaTolvar next;
  next.fChartFolder = noCoast.path();
  next.FormShow();
  auto names = [&] {
    std::vector<std::string> v;
    for (const auto& o : next.ChartView().Model().LayerObjects()) v.push_back(o->Name);
    return v;
  };
  ASSERT_TRUE(Eventually([&] { return names().size() == 6; })) << names().size();
  EXPECT_EQ(names().front(), "Cartas/Baia-channel");
  EXPECT_EQ(names()[3], "Ilha-channel");
  EXPECT_TRUE(next.ChartView().ChartFileLoaded(layer.toStdString()));
}
