// The chart's panels driven through their widgets: each editor changes its object and the saved
// document, the position editor refuses impossible positions, the settings panels change the
// chart's drawing and the object tree shows, hides, edits and deletes.

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QRadioButton>
#include <QSlider>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>
#include <QWindow>
#include <cstdlib>
#include <optional>

#include "chart/cht_isochrone_set.h"
#include "chart/cht_marks.h"
#include "chart/cht_track.h"
#include "chart/ui/chart_panels.h"
#include "chart/ui/frame_edit_chart_properties.h"
#include "chart/ui/frame_edit_chart_visibility.h"
#include "chart/ui/frame_edit_circle_params.h"
#include "chart/ui/frame_edit_isochrone_params.h"
#include "chart/ui/frame_edit_mark_parameters.h"
#include "chart/ui/frame_edit_point.h"
#include "chart/ui/frame_edit_route_track_params.h"
#include "chart/ui/frame_tree_view_chart_objects.h"
#include "chart_fixture.h"

using namespace chart;

namespace {

void Type(QLineEdit* ed, const QString& text) {
  ed->setFocus();
  ed->selectAll();
  QTest::keyClick(ed, Qt::Key_Delete);
  QTest::keyClicks(ed, text);
}

// Clicks a button as the user would: a check or radio box on its indicator, others mid-way.
void Click(QAbstractButton* b) {
  ASSERT_TRUE(b->isVisible()) << b->objectName().toStdString();
  const bool box = qobject_cast<QCheckBox*>(b) || qobject_cast<QRadioButton*>(b);
  QTest::mouseClick(b, Qt::LeftButton, {}, box ? QPoint(8, b->height() / 2) : b->rect().center());
}

// A chart on a window with the panels attached and a temporary data folder for the state file.
class ChartPanels : public ::testing::Test {
 protected:
  QApplication& app = TestApp();
  QTemporaryDir dir;
  QWidget window;
  TfmxLogCarta* carta;
  std::optional<TChartPanels> panels;

  ChartPanels() {
    qputenv("TARV_DATA_DIR", dir.path().toUtf8());
    window.resize(900, 700);
    carta = new TfmxLogCarta(&window);
    carta->setGeometry(0, 0, 900, 700);
    carta->SetScreenScale(1);
    window.show();
    window.activateWindow();
    for (int i = 0; i < 50 && !window.windowHandle()->isExposed(); ++i)
      QApplication::processEvents(QEventLoop::AllEvents, 20);
    carta->InitEscala({-23, 45}, 6);
    panels.emplace(&window);
    panels->Attach(carta);
  }
  ~ChartPanels() override {
    // Answer any question still open so no box outlives the test.
    for (QMessageBox* b : carta->findChildren<QMessageBox*>()) b->done(QMessageBox::No);
    panels.reset();
  }

  TChtDocument& Doc() { return carta->Model().Document(); }

  template <class T, class... A>
  T* Add(TChtObjectList& aList, A&&... a) {
    auto o = std::make_unique<T>(&carta->Model().Chart(), std::forward<A>(a)...);
    T* p = o.get();
    aList.push_back(std::move(o));
    return p;
  }
  TChtRoute* AddRoute(const char* aName, int aPoints) {
    auto* r = Add<TChtRoute>(Doc().Routes);
    r->Name = aName;
    for (int i = 0; i < aPoints; ++i) r->InsertPoint(-23 - i * 0.1, 45 + i * 0.1, 0, "");
    return r;
  }
  TChtTrack* AddTrack(const char* aName, int aPoints) {
    auto* t = Add<TChtTrack>(Doc().Tracks);
    t->Name = aName;
    for (int i = 0; i < aPoints; ++i) t->InsertPoint(-23.5 + i * 0.1, 45.5, 46000 + i, "");
    return t;
  }
  TChtURLObject* AddMark(const char* aName, const char* aIcon) {
    return Add<TChtURLObject>(Doc().Objetos, -22.8, 44.6, 0.0, "http://a.example", aName, aIcon);
  }
  TChtCircle* AddCircle(const char* aName) {
    auto* c = Add<TChtCircle>(Doc().Objetos, -23.0, 45.0, 2.0, 3);
    c->Name = aName;
    return c;
  }

  // The document as saved on disk and read back.
  TChtDocument Reloaded() {
    const std::string path = dir.filePath("saved.nav").toStdString();
    SaveNavDesktopFile(Doc(), path);
    return OpenNavDesktopFile(path, &fReadChart);
  }

  // The open question or error box over the chart (null when none).
  QMessageBox* Box() {
    QApplication::processEvents();
    for (QMessageBox* b : carta->findChildren<QMessageBox*>())
      if (b->isVisible()) return b;
    return nullptr;
  }
  // Answers the open question; false when none is open.
  bool Answer(QMessageBox::StandardButton aButton, QString* aText = nullptr) {
    QMessageBox* b = Box();
    if (!b) return false;
    if (aText) *aText = b->text();
    QTest::mouseClick(b->button(aButton), Qt::LeftButton);
    QApplication::processEvents();
    return true;
  }

  // Paints what is pending and counts the chart's full redraws from here.
  void MarkRedraws() {
    carta->repaint();
    fRedrawsAtMark = carta->FullRedrawCount();
  }
  // Whether the chart redrew its bitmap since the mark (a full rebuild was asked); marks again.
  bool RebuiltSinceMark() {
    carta->repaint();
    const bool rebuilt = carta->FullRedrawCount() > fRedrawsAtMark;
    fRedrawsAtMark = carta->FullRedrawCount();
    return rebuilt;
  }
  int fRedrawsAtMark = 0;

  TChtChart fReadChart;
};

template <class T>
T* Named(const TChtObjectList& l, const std::string& aName) {
  for (const auto& o : l)
    if (o->Name == aName) return dynamic_cast<T*>(o.get());
  return nullptr;
}

// ------------------------------------------------------------------ position editor

struct TDMSCase {
  bool lat;
  const char *deg, *min, *sec, *hemi;
  double value;       // when error is null
  const char* error;  // the message, or a part of it
};

TEST(PositionEditor, ReadsCoordinatesAndRefusesImpossibleOnes) {
  const TDMSCase cases[] = {
      {true, "23", "30", "0", "S", -23.5, nullptr},
      {true, "90", "0", "0", "N", 90, nullptr},
      {true, "10", "", "", "n", 10, nullptr},    // empty minutes and seconds are 0
      {true, "10", "x", "y", "N", 10, nullptr},  // as are minutes that are no number
      {true, "12", "15", "36", "s", -12.26, nullptr},
      {true, "91", "0", "0", "N", 0, "lat degree invalid"},
      {true, "90", "30", "0", "N", 0, "lat degree invalid"},  // past the pole
      {true, "89", "59", "60", "N", 0, "lat sec invalid"},
      {true, "10", "61", "0", "N", 0, "lat min invalid"},
      {true, "10", "60", "0", "N", 0, "lat min invalid"},  // 60' is the next degree
      {true, "-5", "0", "0", "N", 0, "lat degree invalid"},
      {true, "10", "-1", "0", "N", 0, "lat min invalid"},
      {true, "10", "0", "0", "E", 0, "lat must be N or S"},
      {true, "abc", "0", "0", "N", 0, "'abc' is not a valid number of lat degrees"},
      {true, "", "0", "0", "N", 0, "is not a valid number"},
      {true, "nan", "0", "0", "N", 0, "is not a valid number"},
      {false, " 46 ", "30", "0", " w ", 46.5, nullptr},
      {false, "46", "30", "0", "e", -46.5, nullptr},
      {false, "180", "0", "0", "E", -180, nullptr},
      {false, "181", "0", "0", "W", 0, "lon degree invalid"},
      {false, "179", "60", "0", "W", 0, "lon min invalid"},
      {false, "180", "0", "1", "W", 0, "lon degree invalid"},
      {false, "10", "0", "61", "W", 0, "lon sec invalid"},
      {false, "10", "0", "0", "x", 0, "lon must be E or W"},
      {false, "inf", "0", "0", "W", 0, "is not a valid number"},
  };
  for (const TDMSCase& c : cases) {
    SCOPED_TRACE(std::string(c.deg) + " " + c.min + " " + c.sec + " " + c.hemi);
    if (!c.error) {
      EXPECT_NEAR(ReadDMSCoordinate(c.lat, c.deg, c.min, c.sec, c.hemi), c.value, 1e-9);
      continue;
    }
    try {
      ReadDMSCoordinate(c.lat, c.deg, c.min, c.sec, c.hemi);
      ADD_FAILURE() << "accepted";
    } catch (const EPositionError& e) {
      EXPECT_NE(std::string(e.what()).find(c.error), std::string::npos) << e.what();
    }
  }
}

TEST_F(ChartPanels, PositionEditorShowsAndReadsBackDegreesMinutesSeconds) {
  TFrameEditPoint* ed = panels->PointEditor();
  ed->setPosition(-23.5f, 46.5f);
  EXPECT_EQ(ed->edLatG->text(), "23");
  EXPECT_EQ(ed->edLatM->text(), "30");
  EXPECT_EQ(ed->edLatS->text(), "0");
  EXPECT_EQ(ed->edLatNS->text(), "S");
  EXPECT_EQ(ed->edLonG->text(), "46");
  EXPECT_EQ(ed->edLonM->text(), "30");
  EXPECT_EQ(ed->edLonS->text(), "0");
  EXPECT_EQ(ed->edLonWE->text(), "W");
  EXPECT_DOUBLE_EQ(ed->getLat(), -23.5);
  EXPECT_DOUBLE_EQ(ed->getLon(), 46.5);
  ed->setPosition(5.25f, -120.0f);  // 5° 15' N, 120° E
  EXPECT_EQ(ed->edLatG->text(), "5");
  EXPECT_EQ(ed->edLatM->text(), "15");
  EXPECT_EQ(ed->edLonG->text(), "120");
  EXPECT_EQ(ed->edLonWE->text(), "E");
  EXPECT_DOUBLE_EQ(ed->getLon(), -120);
}

TEST_F(ChartPanels, PositionEditorTypingMovesOnWhenABoxIsFull) {
  bool got = false;
  double lat = 0, lon = 0;
  panels->EditPosition(0, 0, [&](double a, double b) { got = true, lat = a, lon = b; });
  TFrameEditPoint* ed = panels->PointEditor();
  ASSERT_TRUE(ed->isVisible());
  ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
  Type(ed->edLatG, "1");
  EXPECT_TRUE(ed->edLatG->hasFocus());
  QTest::keyClicks(ed->edLatG, "2");
  EXPECT_TRUE(ed->edLatM->hasFocus());
  QTest::keyClicks(ed->edLatM, "05");
  EXPECT_TRUE(ed->edLatS->hasFocus());
  QTest::keyClicks(ed->edLatS, "30");
  EXPECT_TRUE(ed->edLonG->hasFocus());
  QTest::keyClicks(ed->edLonG, "12");  // three places for the longitude degrees
  EXPECT_TRUE(ed->edLonG->hasFocus());
  QTest::keyClicks(ed->edLonG, "3");
  EXPECT_TRUE(ed->edLonM->hasFocus());
  QTest::keyClicks(ed->edLonM, "45");
  EXPECT_TRUE(ed->edLonS->hasFocus());
  QTest::keyClicks(ed->edLonS, "00");
  EXPECT_TRUE(ed->edLonS->hasFocus());  // the last box keeps the focus
  Type(ed->edLatNS, "S");
  Type(ed->edLonWE, "E");
  Click(ed->btnOk);
  EXPECT_FALSE(ed->isVisible());
  ASSERT_TRUE(got);
  EXPECT_NEAR(lat, -(12 + 5 / 60.0 + 30 / 3600.0), 1e-9);
  EXPECT_NEAR(lon, -(123 + 45 / 60.0), 1e-9);
}

TEST_F(ChartPanels, PositionEditorRemembersItsBoxesBetweenRuns) {
  TFrameEditPoint* ed = panels->PointEditor();
  EXPECT_EQ(ed->edLatG->text() + ed->edLatNS->text() + ed->edLonG->text() + ed->edLonWE->text(),
            "23N46W");  // the first values
  ed->setPosition(-10.5f, 170.25f);
  panels.reset();  // the program ends: the editor saves its boxes
  TChartPanels again(&window);
  again.Attach(carta);
  TFrameEditPoint* ed2 = again.PointEditor();
  EXPECT_EQ(ed2->edLatG->text(), "10");
  EXPECT_EQ(ed2->edLatM->text(), "30");
  EXPECT_EQ(ed2->edLatNS->text(), "S");
  EXPECT_EQ(ed2->edLonG->text(), "170");
  EXPECT_EQ(ed2->edLonM->text(), "15");
  EXPECT_EQ(ed2->edLonWE->text(), "W");
}

// ------------------------------------------------------------------ circle editor

TEST_F(ChartPanels, CircleEditorChangesEveryFieldOnTheObjectAndOnDisk) {
  TChtCircle* c = AddCircle("Ring");
  c->Color = IsochronePalette[0];
  ASSERT_TRUE(panels->EditChtObject(c, false));
  TFrameEditCircleParams* ed = panels->CircleEditor();
  ASSERT_TRUE(ed->isVisible());
  EXPECT_EQ(ed->Caption(), "Edit circle");
  EXPECT_EQ(ed->edCircleName->text(), "Ring");
  EXPECT_EQ(ed->edRadius->text(), "2");
  EXPECT_TRUE(ed->radiobtnMultiple->isChecked());
  EXPECT_EQ(ed->labRadiusSpacing->text(), "Circle spacing");
  EXPECT_EQ(ed->edNumCircles->value(), 3);

  Type(ed->edCircleName, "Safety rings");
  Type(ed->edRadius, "1.5");
  ed->edNumCircles->setValue(5);
  ed->edEmphasizeEach->setValue(2);
  Click(ed->btnCircleColor);
  Click(ed->btnCircleColor);
  ed->tbCircleOpacity->setValue(77);
  // The centre through the position editor, which opens in front and leaves the editor open.
  Click(ed->btnTypePosition);
  TFrameEditPoint* pt = panels->PointEditor();
  ASSERT_TRUE(pt->isVisible());
  EXPECT_EQ(pt->edLatG->text(), "23");
  EXPECT_EQ(pt->edLatNS->text(), "S");
  Type(pt->edLatG, "24");
  Type(pt->edLatM, "15");
  Type(pt->edLonG, "44");
  Type(pt->edLonM, "0");
  MarkRedraws();
  Click(pt->btnOk);
  EXPECT_TRUE(ed->isVisible());
  EXPECT_DOUBLE_EQ(c->LatC, -24.25);
  EXPECT_DOUBLE_EQ(c->LonC, 44);
  EXPECT_TRUE(RebuiltSinceMark());
  Click(ed->btnOk);
  EXPECT_FALSE(ed->isVisible());

  EXPECT_EQ(c->Name, "Safety rings");
  EXPECT_DOUBLE_EQ(c->fRadius, 1.5);
  EXPECT_EQ(c->fNumCircles, 5);
  EXPECT_EQ(c->fEmphasizeEach, 2);
  EXPECT_EQ(c->Color, IsochronePalette[2]);
  EXPECT_EQ(c->fAlpha, 77);
  EXPECT_TRUE(RebuiltSinceMark());
  TChtDocument d = Reloaded();
  auto* r = Named<TChtCircle>(d.Objetos, "Safety rings");
  ASSERT_NE(r, nullptr);
  EXPECT_DOUBLE_EQ(r->fRadius, 1.5);
  EXPECT_EQ(r->fNumCircles, 5);
  EXPECT_EQ(r->fEmphasizeEach, 2);
  EXPECT_EQ(r->Color, IsochronePalette[2]);
  EXPECT_EQ(r->fAlpha, 77);
  EXPECT_NEAR(r->LatC, -24.25, 1e-6);
  EXPECT_NEAR(r->LonC, 44, 1e-6);
}

TEST_F(ChartPanels, CircleEditorSingleCircleAndRadiusThatIsNoNumber) {
  TChtCircle* c = AddCircle("Ring");
  panels->EditChtObject(c, false);
  TFrameEditCircleParams* ed = panels->CircleEditor();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
  Click(ed->radiobtnSingle);
  EXPECT_EQ(ed->labRadiusSpacing->text(), "Radius");
  EXPECT_FALSE(ed->layoutMultipleCircles->isVisible());
  for (const char* bad : {"0", "abc", "-2", "inf", ""}) {
    SCOPED_TRACE(bad);
    Type(ed->edRadius, bad);
    ed->btnOk->setFocus();
    Click(ed->btnOk);
    EXPECT_TRUE(ed->isVisible());
    EXPECT_TRUE(ed->edRadius->hasFocus());
    EXPECT_DOUBLE_EQ(c->fRadius, 2);
    EXPECT_EQ(c->fNumCircles, 3);
  }
  EXPECT_EQ(Box(), nullptr);  // only the focus moves
  Type(ed->edRadius, "4");
  Click(ed->btnOk);
  EXPECT_EQ(c->fNumCircles, 1);  // whatever the number box holds
  EXPECT_DOUBLE_EQ(c->fRadius, 4);
}

TEST_F(ChartPanels, CirclePositionEditorRefusesImpossiblePositions) {
  TChtCircle* c = AddCircle("Ring");
  panels->EditChtObject(c, false);
  TFrameEditCircleParams* ed = panels->CircleEditor();
  TFrameEditPoint* pt = panels->PointEditor();
  const struct {
    QLineEdit* box;
    const char* text;
    const char* message;
  } cases[] = {{pt->edLatG, "91", "lat degree invalid"},
               {pt->edLatM, "60", "lat min invalid"},
               {pt->edLatG, "x1", "'x1' is not a valid number of lat degrees"},
               {pt->edLonWE, "Q", "lon must be E or W"}};
  for (const auto& k : cases) {
    SCOPED_TRACE(k.text);
    Click(ed->btnTypePosition);
    Type(k.box, k.text);
    Click(pt->btnOk);
    QString message;
    ASSERT_TRUE(Answer(QMessageBox::Ok, &message));
    EXPECT_EQ(message, k.message);
    EXPECT_DOUBLE_EQ(c->LatC, -23);
    EXPECT_DOUBLE_EQ(c->LonC, 45);
    EXPECT_FALSE(pt->isVisible());
    EXPECT_TRUE(ed->isVisible());
  }
}

TEST_F(ChartPanels, CircleEditorCancelDeleteAndNewObjects) {
  TChtCircle* c = AddCircle("Ring");
  TFrameEditCircleParams* ed = panels->CircleEditor();
  // Cancel keeps the old values.
  panels->EditChtObject(c, false);
  Type(ed->edCircleName, "Changed");
  Type(ed->edRadius, "9");
  Click(ed->btnCancel);
  EXPECT_FALSE(ed->isVisible());
  EXPECT_EQ(c->Name, "Ring");
  EXPECT_DOUBLE_EQ(c->fRadius, 2);
  ASSERT_EQ(Doc().Objetos.size(), 1u);
  // Delete answered No leaves it; the editor hides after asking either way.
  panels->EditChtObject(c, false);
  Click(ed->btnDelete);
  EXPECT_FALSE(ed->isVisible());
  QString q;
  ASSERT_TRUE(Answer(QMessageBox::No, &q));
  EXPECT_EQ(q, "Delete this circle ?");
  EXPECT_EQ(Doc().Objetos.size(), 1u);
  panels->EditChtObject(c, false);
  Click(ed->btnDelete);
  ASSERT_TRUE(Answer(QMessageBox::Yes));
  EXPECT_TRUE(Doc().Objetos.empty());
  // A new circle the user cancels goes; one that was not new stays.
  TChtCircle* n = AddCircle("New");
  panels->EditChtObject(n, true);
  EXPECT_EQ(ed->Caption(), "Edit new circle");
  Click(ed->btnCancel);
  EXPECT_TRUE(Doc().Objetos.empty());
  EXPECT_TRUE(Reloaded().Objetos.empty());
}

TEST_F(ChartPanels, ColourButtonCyclesThroughTenPaletteColoursAndKeepsItsPlace) {
  TChtCircle* a = AddCircle("A");
  TChtCircle* b = AddCircle("B");
  panels->EditChtObject(a, false);
  TFrameEditCircleParams* ed = panels->CircleEditor();
  Click(ed->btnCircleColor);
  const uint32_t first = ed->btnCircleColor->Color();
  EXPECT_EQ(first, IsochronePalette[1]);
  for (int i = 0; i < 10; ++i) Click(ed->btnCircleColor);
  EXPECT_EQ(ed->btnCircleColor->Color(), first);
  Click(ed->btnOk);
  // The shared editor opened again carries on from where the cycle stopped.
  panels->EditChtObject(b, false);
  EXPECT_EQ(ed->btnCircleColor->Color(), b->Color);
  Click(ed->btnCircleColor);
  EXPECT_EQ(ed->btnCircleColor->Color(), IsochronePalette[2]);
  EXPECT_EQ(panels->CircleEditor(), ed);  // one instance
}

// ------------------------------------------------------------------ mark editor

TEST_F(ChartPanels, MarkEditorChangesNameLinkIconAndPosition) {
  TChtURLObject* m = AddMark("Buoy", "ROCK");
  panels->EditChtObject(m, false);
  TFrameEditMarkParameters* ed = panels->MarkEditor();
  ASSERT_TRUE(ed->isVisible());
  EXPECT_EQ(ed->Caption(), "Edit mark");
  EXPECT_EQ(ed->LBIcons->count(), IconNameCount());
  ASSERT_NE(ed->LBIcons->currentItem(), nullptr);
  EXPECT_EQ(ed->LBIcons->currentItem()->text(), "ROCK");
  EXPECT_FALSE(ed->imgMarkIcon->pixmap().isNull());

  Type(ed->edObjectName, "Cardi;nal");  // a ";" would split the document's fields
  EXPECT_EQ(ed->edObjectName->text(), "Cardinal");
  Type(ed->edURL, "https://example.org/cardinal;v=2");
  auto hits = ed->LBIcons->findItems("WARNING", Qt::MatchExactly);
  ASSERT_EQ(hits.size(), 1);
  ed->LBIcons->scrollToItem(hits.first());
  QTest::mouseClick(ed->LBIcons->viewport(), Qt::LeftButton, {},
                    ed->LBIcons->visualItemRect(hits.first()).center());
  EXPECT_EQ(ed->LBIcons->currentItem()->text(), "WARNING");
  Click(ed->btnTypePosition);
  TFrameEditPoint* pt = panels->PointEditor();
  Type(pt->edLatG, "22");
  Type(pt->edLatM, "0");
  Type(pt->edLatS, "0");
  Type(pt->edLatNS, "N");
  Click(pt->btnOk);
  EXPECT_DOUBLE_EQ(m->LatC, 22);
  MarkRedraws();
  Click(ed->btnOk);
  EXPECT_FALSE(ed->isVisible());
  EXPECT_EQ(m->Name, "Cardinal");
  EXPECT_EQ(m->URL, "https://example.org/cardinal%3Bv=2");  // the same address
  EXPECT_EQ(m->BMPName, "WARNING");
  EXPECT_EQ(m->fBMP, IconBitmapIndex("WARNING"));
  EXPECT_TRUE(carta->Model().ObjetosChanged);
  EXPECT_TRUE(RebuiltSinceMark());

  TChtDocument d = Reloaded();
  auto* back = Named<TChtURLObject>(d.Objetos, "Cardinal");
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(back->URL, "https://example.org/cardinal%3Bv=2");
  EXPECT_EQ(back->BMPName, "WARNING");
  EXPECT_NEAR(back->LatC, 22, 1e-6);

  // Opening on a mark whose icon name is not in the table keeps the selection; OK keeps it too.
  TChtURLObject* odd = AddMark("Odd", "NOSUCH");
  panels->EditChtObject(odd, false);
  EXPECT_EQ(ed->LBIcons->currentItem()->text(), "WARNING");
  panels->EditChtObject(m, false);
  Click(ed->btnOk);
  EXPECT_EQ(m->BMPName, "WARNING");
}

TEST_F(ChartPanels, MarkEditorCancelAndDelete) {
  TChtURLObject* m = AddMark("Buoy", "ROCK");
  TFrameEditMarkParameters* ed = panels->MarkEditor();
  panels->EditChtObject(m, false);
  Type(ed->edObjectName, "Other");
  Click(ed->btnCancel);
  EXPECT_EQ(m->Name, "Buoy");
  panels->EditChtObject(m, true);
  EXPECT_EQ(ed->Caption(), "Edit new mark");
  Click(ed->btnCancel);
  EXPECT_TRUE(Doc().Objetos.empty());
  TChtURLObject* k = AddMark("Keep", "DEST");
  panels->EditChtObject(k, false);
  Click(ed->btnDelete);
  EXPECT_FALSE(ed->isVisible());
  ASSERT_TRUE(Answer(QMessageBox::Yes));
  EXPECT_TRUE(Doc().Objetos.empty());
  EXPECT_TRUE(Reloaded().Objetos.empty());
}

// ------------------------------------------------------------------ isochrones, routes, tracks

TEST_F(ChartPanels, IsochroneEditorChangesEveryFieldAndDeletes) {
  auto* iso = Add<TChtIsochroneSet>(Doc().Routes);
  iso->Name = "Iso 1";
  for (int i = 0; i < 4; ++i) iso->InsertPoint(-23 + i * 0.1, 45, 0, "");
  iso->fMulticolor = true;
  iso->fDrawLines = true;
  carta->EditChtObject(iso);  // through the chart: by class, never new
  TFrameEditIsochroneParams* ed = panels->IsochroneEditor();
  ASSERT_TRUE(ed->isVisible());
  EXPECT_EQ(ed->Caption(), "Edit Isochrone");
  EXPECT_FALSE(panels->RouteTrackEditor()->isVisible());
  EXPECT_TRUE(ed->radiobtnMultipleColors->isChecked());
  EXPECT_TRUE(ed->radiobtnLines->isChecked());
  Type(ed->edName, "Isochrones Monday");
  Click(ed->radiobtnSingleColor);
  Click(ed->radiobtnPoints);
  Click(ed->btnColor);
  ed->tbOpacity->setValue(140);
  Click(ed->btnOk);
  EXPECT_FALSE(ed->isVisible());
  EXPECT_EQ(iso->Name, "Isochrones Monday");
  EXPECT_FALSE(iso->fMulticolor);
  EXPECT_FALSE(iso->fDrawLines);
  EXPECT_EQ(iso->Color, IsochronePalette[1]);
  EXPECT_EQ(iso->fAlpha, 140);
  TChtDocument d = Reloaded();
  auto* back = Named<TChtIsochroneSet>(d.Routes, "Isochrones Monday");
  ASSERT_NE(back, nullptr);
  EXPECT_FALSE(back->fMulticolor);
  EXPECT_FALSE(back->fDrawLines);
  EXPECT_EQ(back->Color, IsochronePalette[1]);
  EXPECT_EQ(back->fAlpha, 140);

  carta->EditChtObject(iso);
  Click(ed->btnDelete);
  QString q;
  ASSERT_TRUE(Answer(QMessageBox::Yes, &q));
  EXPECT_EQ(q, "Delete this Isochrone ?");
  EXPECT_TRUE(Doc().Routes.empty());
}

TEST_F(ChartPanels, RouteTrackEditorServesRoutesAndTracks) {
  TChtRoute* route = AddRoute("Route A", 3);
  TChtTrack* track = AddTrack("Track A", 5);
  TFrameEditRouteTrackParams* ed = panels->RouteTrackEditor();
  for (TChtRoute* o : {route, static_cast<TChtRoute*>(track)}) {
    SCOPED_TRACE(o->Name);
    carta->EditChtObject(o);
    ASSERT_TRUE(ed->isVisible());
    EXPECT_EQ(ed->Caption(), "Edit Route/Track");
    EXPECT_EQ(ed->labInfo->text(), QString::number(o->Count()) + " pts.");
    Type(ed->edName, QString::fromStdString(o->Name) + " edited");
    Click(ed->btnColor);
    ed->tbOpacity->setValue(99);
    Click(ed->btnOk);
    EXPECT_FALSE(ed->isVisible());
    EXPECT_EQ(o->Color, ed->btnColor->Color());
    EXPECT_EQ(o->fAlpha, 99);
  }
  EXPECT_TRUE(carta->Model().RoutesChanged);
  EXPECT_TRUE(carta->Model().TracksChanged);
  TChtDocument d = Reloaded();
  auto* r = Named<TChtRoute>(d.Routes, "Route A edited");
  auto* t = Named<TChtTrack>(d.Tracks, "Track A edited");
  ASSERT_NE(r, nullptr);
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(r->Color, IsochronePalette[1]);
  EXPECT_EQ(t->Color, IsochronePalette[2]);
  EXPECT_EQ(r->fAlpha, 99);
  EXPECT_EQ(t->fAlpha, 99);

  // A new track cancelled goes; Cancel on an old one changes nothing; Delete asks first.
  TChtTrack* fresh = AddTrack("Fresh", 2);
  panels->EditChtObject(fresh, true);
  EXPECT_EQ(ed->Caption(), "Edit new Route/Track");
  Click(ed->btnCancel);
  EXPECT_EQ(Doc().Tracks.size(), 1u);
  carta->EditChtObject(route);
  Type(ed->edName, "nope");
  Click(ed->btnCancel);
  EXPECT_EQ(route->Name, "Route A edited");
  carta->EditChtObject(route);
  Click(ed->btnDelete);
  QString q;
  ASSERT_TRUE(Answer(QMessageBox::Yes, &q));
  EXPECT_EQ(q, "Delete this Route/Track ?");
  EXPECT_TRUE(Doc().Routes.empty());
}

TEST_F(ChartPanels, EachKindOpensItsOwnEditorAndANewOneCancelledGoes) {
  auto* iso = Add<TChtIsochroneSet>(Doc().Routes);
  iso->InsertPoint(-23, 45, 0, "");
  auto* coll = Add<TChtPointCollection>(Doc().Routes);
  coll->InsertPoint(-23, 45, 0, "");
  TChtRoute* route = AddRoute("R", 2);
  TChtTrack* track = AddTrack("T", 2);
  TChtURLObject* mark = AddMark("M", "DEST");
  TChtCircle* circle = AddCircle("C");
  TFrameObjectEditor* routes = panels->RouteTrackEditor();
  const struct {
    TChtObject* obj;
    TFrameObjectEditor* editor;
    std::function<TChtObject*()> edited;  // what that editor holds
    TChtObjectList* list;
  } kinds[] = {
      {mark, panels->MarkEditor(), [&] { return panels->MarkEditor()->Mark(); }, &Doc().Objetos},
      {iso, panels->IsochroneEditor(), [&] { return panels->IsochroneEditor()->IsochroneSet(); },
       &Doc().Routes},
      {coll, routes, [&] { return panels->RouteTrackEditor()->RouteTrack(); }, &Doc().Routes},
      {route, routes, [&] { return panels->RouteTrackEditor()->RouteTrack(); }, &Doc().Routes},
      {track, routes, [&] { return panels->RouteTrackEditor()->RouteTrack(); }, &Doc().Tracks},
      {circle, panels->CircleEditor(), [&] { return panels->CircleEditor()->Circle(); },
       &Doc().Objetos},
  };
  for (const auto& k : kinds) {
    SCOPED_TRACE(k.obj->KindName());
    const size_t before = k.list->size();
    ASSERT_TRUE(panels->EditChtObject(k.obj, true));
    ASSERT_TRUE(k.editor->isVisible());
    ASSERT_EQ(k.edited(), k.obj);
    Click(k.editor->btnCancel);
    EXPECT_EQ(k.list->size(), before - 1);
    EXPECT_EQ(k.edited(), nullptr);
  }
  auto polygon = std::make_unique<TChtPolygon>(&carta->Model().Chart());
  EXPECT_FALSE(panels->EditChtObject(polygon.get(), false));  // no editor for chart polygons
}

TEST_F(ChartPanels, AnAnswerAfterTheObjectWentElsewhereTouchesNothing) {
  TChtRoute* route = AddRoute("Route A", 3);
  carta->EditChtObject(route);
  Click(panels->RouteTrackEditor()->btnDelete);
  carta->Model().ClearRoutes();  // gone before the answer
  AddRoute("Route B", 2);
  ASSERT_TRUE(Answer(QMessageBox::Yes));
  EXPECT_EQ(Doc().Routes.size(), 1u);
}

// ------------------------------------------------------------------ opened by the tools

TEST_F(ChartPanels, TheToolsOpenTheEditorsOnNewObjectsAndOnObjectsHit) {
  const QPoint at(600, 500), elsewhere(750, 400);  // clear of the panels
  carta->SetFerramenta(fcCircle);
  QTest::mouseClick(carta, Qt::LeftButton, {}, at);
  ASSERT_EQ(Doc().Objetos.size(), 1u);
  TFrameEditCircleParams* circles = panels->CircleEditor();
  ASSERT_TRUE(circles->isVisible());
  EXPECT_EQ(circles->Caption(), "Edit new circle");
  EXPECT_EQ(circles->Circle(), Doc().Objetos[0].get());
  Click(circles->btnOk);
  EXPECT_EQ(carta->Ferramenta(), fcHandDrag);  // OK leaves the chart in hand-drag
  EXPECT_EQ(Doc().Objetos.size(), 1u);
  // The circle tool on the circle opens it as it is; Cancel keeps it.
  carta->SetFerramenta(fcCircle);
  carta->repaint();
  QTest::mouseClick(carta, Qt::LeftButton, {}, at);
  EXPECT_EQ(circles->Caption(), "Edit circle");
  Click(circles->btnCancel);
  EXPECT_EQ(Doc().Objetos.size(), 1u);

  // A new mark cancelled goes; one kept by OK leaves the mark tool on and is signalled.
  int signalled = 0;
  carta->Model().OnObjectChanged = [&](TChtObject*) { ++signalled; };
  TFrameEditMarkParameters* marks = panels->MarkEditor();
  carta->SetFerramenta(fcObjects);
  QTest::mouseClick(carta, Qt::LeftButton, {}, elsewhere);
  ASSERT_EQ(Doc().Objetos.size(), 2u);
  EXPECT_EQ(marks->Caption(), "Edit new mark");
  Click(marks->btnCancel);
  EXPECT_EQ(Doc().Objetos.size(), 1u);
  QTest::mouseClick(carta, Qt::LeftButton, {}, elsewhere);
  ASSERT_EQ(Doc().Objetos.size(), 2u);
  signalled = 0;
  Type(marks->edObjectName, "Anchorage");
  Click(marks->btnOk);
  EXPECT_EQ(Doc().Objetos[1]->Name, "Anchorage");
  EXPECT_EQ(signalled, 1);
  EXPECT_EQ(carta->Ferramenta(), fcObjects);
}

// ------------------------------------------------------------------ settings panels

TEST_F(ChartPanels, WindPropertiesLoadWithoutWritingAndApplyEachChange) {
  TWindDisplay d0 = carta->Model().WindDisplay();
  d0.fWindArrowMode = wamLine;
  d0.fWindArrowTexts = WatBit(watWindDir) | WatBit(watTemperature);
  d0.fWindArrowSizeFactor = 1.5f;
  d0.fWindGridAlpha = 100;
  d0.fWindOutlines = false;
  d0.fWindField = true;
  d0.fWindsPaintRectangle = false;
  carta->Model().SetWindDisplay(d0);
  MarkRedraws();
  panels->EditWindProps();
  TFrameEditChartProperties* p = panels->WindPropertiesPanel();
  ASSERT_TRUE(p->isVisible());
  EXPECT_EQ(p->Caption(), "Wind properties");
  EXPECT_TRUE(p->rbLines->isChecked());
  EXPECT_FALSE(p->cbWindTextWindspeed->isChecked());
  EXPECT_TRUE(p->cbWindTextWindDir->isChecked());
  EXPECT_EQ(p->tbWindArrowSizeFactor->value(), 300);
  EXPECT_EQ(p->tbWindsOpacity->value(), 100);
  EXPECT_FALSE(p->cbWindOutlines->isChecked());
  EXPECT_TRUE(p->cbWindField->isChecked());
  // Loading changed nothing (the temperature text, which has no box, is still there).
  EXPECT_EQ(carta->Model().WindDisplay().fWindArrowTexts, d0.fWindArrowTexts);
  EXPECT_FALSE(RebuiltSinceMark());

  const TWindDisplay& d = carta->Model().WindDisplay();
  Click(p->rbBarbs);
  EXPECT_EQ(d.fWindArrowMode, wanBarb);
  EXPECT_TRUE(RebuiltSinceMark());
  Click(p->rbNada);
  EXPECT_EQ(d.fWindArrowMode, wamNothing);
  Click(p->rbArrows);
  EXPECT_EQ(d.fWindArrowMode, wamArrow);
  Click(p->cbWindTextWindspeed);
  Click(p->cbShowPressureText);
  Click(p->cbWindTextBestVMC);
  EXPECT_EQ(d.fWindArrowTexts,
            WatBit(watWindspeed) | WatBit(watWindDir) | WatBit(watBestVMC) | WatBit(watPressure));
  EXPECT_TRUE(RebuiltSinceMark());
  p->tbWindArrowSizeFactor->setValue(100);
  EXPECT_FLOAT_EQ(d.fWindArrowSizeFactor, 0.5f);
  p->tbWindsOpacity->setValue(255);
  EXPECT_EQ(d.fWindGridAlpha, 255);
  EXPECT_TRUE(RebuiltSinceMark());
  Click(p->cbWindOutlines);
  Click(p->cbWindField);
  Click(p->cbWindsPaintRectangle);
  EXPECT_TRUE(d.fWindOutlines);
  EXPECT_FALSE(d.fWindField);
  EXPECT_TRUE(d.fWindsPaintRectangle);
  EXPECT_TRUE(RebuiltSinceMark());
  Click(p->btnClose);
  EXPECT_FALSE(p->isVisible());
}

TEST_F(ChartPanels, VisibilityPanelSwitchesGridAndWinds) {
  carta->SetShowGrid(false);
  panels->EditVisibilityProps();
  TFrameEditChartVisibility* p = panels->VisibilityPanel();
  ASSERT_TRUE(p->isVisible());
  EXPECT_EQ(p->Caption(), "Chart Visibility");
  EXPECT_FALSE(p->cbGridVisible->isChecked());
  EXPECT_EQ(p->cbWindsVisible->isChecked(), carta->Model().WindDisplay().fWindShowGrids);
  MarkRedraws();
  Click(p->cbGridVisible);
  EXPECT_TRUE(carta->ShowGrid());
  EXPECT_TRUE(RebuiltSinceMark());
  const bool winds = carta->Model().WindDisplay().fWindShowGrids;
  Click(p->cbWindsVisible);
  EXPECT_EQ(carta->Model().WindDisplay().fWindShowGrids, !winds);
  EXPECT_TRUE(RebuiltSinceMark());
  Click(p->btnClose);
  EXPECT_FALSE(p->isVisible());
}

// ------------------------------------------------------------------ object tree

class ObjectTree : public ChartPanels {
 protected:
  TChtRoute *r1, *r2;
  TChtTrack *t1, *t2;
  TChtURLObject* m1;
  TChtCircle* c1;
  TFrameTreeViewChartObjects* tree;
  ObjectTree() {
    r1 = AddRoute("Route 1", 3);
    r2 = AddRoute("Route 2", 2);
    t1 = AddTrack("Track 1", 4);
    t2 = AddTrack("Track 2", 4);
    t2->SetVisible(false);
    m1 = AddMark("Lighthouse", "DEST");
    c1 = AddCircle("Rings");
    panels->ManageObjects();
    tree = panels->ObjectsTree();
  }
  QStringList Texts(QTreeWidgetItem* g) {
    QStringList l;
    for (int i = 0; i < g->childCount(); ++i) l << g->child(i)->text(0);
    return l;
  }
  QTreeWidgetItem* Item(QTreeWidgetItem* g, int i) { return g->child(i); }
  // Clicks an item's check box as the user would.
  void ClickCheck(QTreeWidgetItem* aItem) {
    QTreeWidget* w = tree->TreeViewChartObjects;
    w->scrollToItem(aItem);
    const QRect r = w->visualItemRect(aItem);
    // The check box sits at the start of the item, after the branch indentation.
    int x = r.left() + w->style()->pixelMetric(QStyle::PM_IndicatorWidth) / 2 + 4;
    QTest::mouseClick(w->viewport(), Qt::LeftButton, {}, QPoint(x, r.center().y()));
  }
  void Select(QTreeWidgetItem* aItem) { tree->TreeViewChartObjects->setCurrentItem(aItem); }
};

TEST_F(ObjectTree, ListsRoutesTracksAndMarksWithTheirVisibility) {
  ASSERT_TRUE(tree->isVisible());
  EXPECT_EQ(tree->Caption(), "Manage Chart Objects");
  EXPECT_EQ(tree->tvitemRoutes->text(0), "Routes");
  EXPECT_EQ(tree->tvItemTracks->text(0), "Tracks");
  EXPECT_EQ(tree->tvItemObjects->text(0), "Marks");
  EXPECT_EQ(Texts(tree->tvitemRoutes), QStringList({"Route 1", "Route 2"}));
  EXPECT_EQ(Texts(tree->tvItemTracks), QStringList({"Track 1", "Track 2"}));
  EXPECT_EQ(Texts(tree->tvItemObjects), QStringList({"Lighthouse", "Rings"}));
  EXPECT_EQ(Item(tree->tvItemTracks, 0)->checkState(0), Qt::Checked);
  EXPECT_EQ(Item(tree->tvItemTracks, 1)->checkState(0), Qt::Unchecked);
  auto* it = dynamic_cast<TChtTreeViewItem*>(Item(tree->tvItemObjects, 1));
  ASSERT_NE(it, nullptr);
  EXPECT_EQ(it->fChtObj, c1);
  // A refresh after a change lists the chart as it is now, once.
  AddRoute("Route 3", 2);
  tree->RefreshTree();
  EXPECT_EQ(Texts(tree->tvitemRoutes), QStringList({"Route 1", "Route 2", "Route 3"}));
}

TEST_F(ObjectTree, ChecksShowAndHideObjectsAndTheTracksGroupCarriesItsTracks) {
  MarkRedraws();
  ClickCheck(Item(tree->tvitemRoutes, 0));
  EXPECT_FALSE(r1->fVisible);
  EXPECT_TRUE(RebuiltSinceMark());
  ClickCheck(Item(tree->tvitemRoutes, 0));
  EXPECT_TRUE(r1->fVisible);
  ClickCheck(Item(tree->tvItemObjects, 0));
  EXPECT_FALSE(m1->fVisible);
  // The routes group changes no route.
  ClickCheck(tree->tvitemRoutes);
  EXPECT_EQ(tree->tvitemRoutes->checkState(0), Qt::Unchecked);
  EXPECT_TRUE(r1->fVisible);
  EXPECT_TRUE(r2->fVisible);
  // The tracks group: every track follows, both ways.
  ClickCheck(tree->tvItemTracks);
  EXPECT_FALSE(t1->fVisible);
  EXPECT_FALSE(t2->fVisible);
  ClickCheck(tree->tvItemTracks);
  EXPECT_TRUE(t1->fVisible);
  EXPECT_TRUE(t2->fVisible);
  EXPECT_EQ(Item(tree->tvItemTracks, 1)->checkState(0), Qt::Checked);
  EXPECT_TRUE(RebuiltSinceMark());
  EXPECT_TRUE(Reloaded().Tracks.at(1)->fVisible);
}

TEST_F(ObjectTree, EditOpensTheEditorOfTheSelectedObject) {
  Click(tree->btnEditObj);  // nothing selected: nothing opens
  EXPECT_FALSE(panels->MarkEditor()->isVisible());
  Select(Item(tree->tvItemObjects, 0));
  Click(tree->btnEditObj);
  EXPECT_EQ(tree->SelectedObject(), m1);
  EXPECT_TRUE(panels->MarkEditor()->isVisible());
  EXPECT_EQ(panels->MarkEditor()->Mark(), m1);
  Select(Item(tree->tvItemObjects, 1));
  Click(tree->btnEditObj);
  EXPECT_EQ(panels->CircleEditor()->Circle(), c1);
  Select(Item(tree->tvItemTracks, 1));
  Click(tree->btnEditObj);
  EXPECT_EQ(panels->RouteTrackEditor()->RouteTrack(), t2);
  Select(tree->tvitemRoutes);  // a group: nothing to edit
  Click(tree->btnEditObj);
  EXPECT_EQ(panels->RouteTrackEditor()->RouteTrack(), t2);
}

TEST_F(ObjectTree, DeleteAsksThenRemovesTheObjectOrTheWholeGroup) {
  Select(Item(tree->tvitemRoutes, 1));
  Click(tree->btnDelete);
  QString q;
  ASSERT_TRUE(Answer(QMessageBox::No, &q));
  EXPECT_EQ(q, "Delete Route 2?");
  EXPECT_EQ(Doc().Routes.size(), 2u);
  Click(tree->btnDelete);
  ASSERT_TRUE(Answer(QMessageBox::Yes));
  EXPECT_EQ(Doc().Routes.size(), 1u);
  EXPECT_EQ(Texts(tree->tvitemRoutes), QStringList({"Route 1"}));
  EXPECT_EQ(tree->SelectedObject(), nullptr);

  const struct {
    QTreeWidgetItem* group;
    const char* question;
    TChtObjectList* list;
  } groups[] = {{tree->tvItemObjects, "Delete all objects?", &Doc().Objetos},
                {tree->tvItemTracks, "Delete all tracks?", &Doc().Tracks},
                {tree->tvitemRoutes, "Delete all routes?", &Doc().Routes}};
  for (const auto& g : groups) {
    SCOPED_TRACE(g.question);
    Select(g.group);
    Click(tree->btnDelete);
    EXPECT_NE(tree->DeleteAllMode(), 0);
    ASSERT_TRUE(Answer(QMessageBox::Yes, &q));
    EXPECT_EQ(q, g.question);
    EXPECT_TRUE(g.list->empty());  // the marks group takes the circles too
    EXPECT_EQ(g.group->childCount(), 0);
    EXPECT_EQ(tree->DeleteAllMode(), 0);
  }
  TChtDocument d = Reloaded();
  EXPECT_TRUE(d.Routes.empty() && d.Tracks.empty() && d.Objetos.empty());
  // Nothing selected asks nothing.
  tree->TreeViewChartObjects->setCurrentItem(nullptr);
  Click(tree->btnDelete);
  EXPECT_EQ(Box(), nullptr);
}

TEST_F(ObjectTree, DrawnOverTheChartAsARoundedPanel) {
  carta->Model().SetCoastline(crLow, IslandCoast(-24, 44, -22, 46));
  carta->Model().SetWindCube(SmallCube(-24, 44));
  carta->Model().buildWindgridFromCube();
  QApplication::processEvents();
  const QImage shot = window.grab().toImage();
  if (const char* out = std::getenv("CHART_PANELS_SHOT")) shot.save(out);
  const QRect g = tree->geometry();
  ASSERT_TRUE(QRect(QPoint(0, 0), window.size()).contains(g));
  // Inside the edge: gainsboro; at the very corner the chart shows through the rounding.
  EXPECT_EQ(shot.pixelColor(g.left() + 4, g.center().y()).rgb(), QColor(0xDC, 0xDC, 0xDC).rgb());
  EXPECT_NE(shot.pixelColor(g.topLeft()).rgb(), QColor(0xDC, 0xDC, 0xDC).rgb());
}

}  // namespace

namespace {
TEST(ChartPanelsLifetime, ThePanelsOutliveTheirChart) {
  TestApp();
  QTemporaryDir dir;
  qputenv("TARV_DATA_DIR", dir.path().toUtf8());
  QWidget window;
  auto* carta = new TfmxLogCarta(&window);
  TChartPanels panels(&window);
  panels.Attach(carta);
  panels.ManageObjects();
  ASSERT_TRUE(panels.ObjectsTree()->isVisibleTo(&window));
  delete carta;
  EXPECT_EQ(panels.Chart(), nullptr);
  panels.ManageObjects();  // nothing to manage: nothing happens
  panels.EditWindProps();
  EXPECT_FALSE(panels.ObjectsTree()->isVisibleTo(&window) &&
               panels.WindPropertiesPanel()->isVisibleTo(&window));
}
}  // namespace
