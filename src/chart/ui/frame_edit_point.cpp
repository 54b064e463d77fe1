/*
 * Turns a latitude and longitude into eight text boxes and back. EditPositionWith installs the Ok
 * handler, shows the panel and fills the boxes with setPosition. Ok hides the panel and runs that
 * handler, which reads the boxes through getLat and getLon; both end in ReadDMSCoordinate, where
 * input it refuses becomes an EPositionError. The box texts are also loaded in the constructor and
 * written out in the destructor through PosStateBox.
 */
#include "chart/ui/frame_edit_point.h"

#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <cmath>

#include "util/state_box.h"

namespace {

// The number in a box (blanks around it allowed); false for no number, NaN or infinity.
bool BoxNumber(const QString& aText, double& aValue) {
  bool ok = false;
  aValue = aText.trimmed().toDouble(&ok);
  return ok && std::isfinite(aValue);
}

QLineEdit* NumberBox(const char* aName, int aWidth, QWidget* parent) {
  auto* ed = new QLineEdit(parent);
  ed->setObjectName(aName);
  // This limit is also what eventFilter takes as a full box; 3 is for the longitude degrees, which
  // get the wider box.
  ed->setMaxLength(aWidth);
  ed->setAlignment(Qt::AlignRight);
  ed->setFixedWidth(aWidth == 3 ? 44 : 34);
  return ed;
}

// "%2.0f" of the truncated value, without the leading blank.
QString WholeText(double v) { return QString::number(std::trunc(v), 'f', 0); }

}  // namespace

double ReadDMSCoordinate(bool bLat, const QString& aDeg, const QString& aMin, const QString& aSec,
                         const QString& aHemisphere) {
  const QString what = bLat ? "lat" : "lon";
  const double limit = bLat ? 90 : 180;
  double deg, min = 0, sec = 0;
  if (!BoxNumber(aDeg, deg))
    throw EPositionError(QString("'%1' is not a valid number of %2 degrees")
                             .arg(aDeg.trimmed(), what)
                             .toStdString());
  // Exactly 90 or 180 degrees passes here; the total is tested again once minutes and seconds are
  // added.
  if (deg < 0 || deg > limit) throw EPositionError((what + " degree invalid").toStdString());
  // Minutes and seconds that are no number count as 0; 60 of them is the next unit.
  if (!BoxNumber(aMin, min)) min = 0;
  if (min < 0 || min >= 60) throw EPositionError((what + " min invalid").toStdString());
  if (!BoxNumber(aSec, sec)) sec = 0;
  if (sec < 0 || sec >= 60) throw EPositionError((what + " sec invalid").toStdString());
  // Lower case and blanks are accepted, but "W" for a latitude throws.
  const QString h = aHemisphere.trimmed().toUpper();
  double sign;
  if (bLat && (h == "N" || h == "S"))
    sign = h == "N" ? 1 : -1;
  else if (!bLat && (h == "W" || h == "E"))
    sign = h == "W" ? 1 : -1;
  else
    throw EPositionError(bLat ? "lat must be N or S" : "lon must be E or W");
  // 46, 30, 36 with "W" gives 46 + 0.5 + 0.01 = 46.51; with "E" the result is -46.51.
  const double v = deg + min / 60 + sec / 3600;
  if (v > limit) throw EPositionError((what + " degree invalid").toStdString());
  return sign * v;
}

TFrameEditPoint::TFrameEditPoint(QWidget* parent) : TFrameRoundedPanel("Edit point", parent) {
  setObjectName("FrameEditPoint");
  edLatG = NumberBox("edLatG", 2, this);
  edLatM = NumberBox("edLatM", 2, this);
  edLatS = NumberBox("edLatS", 2, this);
  edLatNS = NumberBox("edLatNS", 1, this);
  edLonG = NumberBox("edLonG", 3, this);
  edLonM = NumberBox("edLonM", 2, this);
  edLonS = NumberBox("edLonS", 2, this);
  edLonWE = NumberBox("edLonWE", 1, this);
  // The layout's first values.
  edLatG->setText("23");
  edLatM->setText("30");
  edLatS->setText("00");
  edLatNS->setText("N");
  edLonG->setText("46");
  edLonM->setText("30");
  edLonS->setText("00");
  edLonWE->setText("W");

  auto* grid = new QGridLayout;
  int row = 0;
  for (auto [label, g, m, s, h] : {std::tuple{"Lat", edLatG, edLatM, edLatS, edLatNS},
                                   std::tuple{"Lon", edLonG, edLonM, edLonS, edLonWE}}) {
    grid->addWidget(new QLabel(label, this), row, 0);
    grid->addWidget(g, row, 1);
    grid->addWidget(new QLabel("°", this), row, 2);
    grid->addWidget(m, row, 3);
    grid->addWidget(new QLabel("'", this), row, 4);
    grid->addWidget(s, row, 5);
    grid->addWidget(new QLabel("\"", this), row, 6);
    grid->addWidget(h, row, 7);
    ++row;
  }
  fBody->addLayout(grid);
  btnOk = new QPushButton("Ok", this);
  btnOk->setObjectName("btnOk");
  btnCancel = new QPushButton("Cancel", this);
  btnCancel->setObjectName("btnCancel");
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(btnOk);
  buttons->addWidget(btnCancel);
  fBody->addLayout(buttons);

  // Filling one of these moves the focus on. edLonS ends the chain, and the hemisphere letters
  // stand outside it, so latitude seconds lead straight to longitude degrees.
  for (QLineEdit* ed : {edLatG, edLatM, edLatS, edLonG, edLonM}) ed->installEventFilter(this);
  connect(btnOk, &QPushButton::clicked, this, [this] {
    hide();
    if (OnEditPosition) OnEditPosition();
  });
  connect(btnCancel, &QPushButton::clicked, this, &QWidget::hide);

  PosStateBox = new TfmxStateBox(this);
  // These repeat the object names set above, so a renamed box needs its entry changed here too.
  // The read comes after the default texts, so that stored values can replace them.
  PosStateBox->SetCompList(
      {"edLatG", "edLatM", "edLatNS", "edLonG", "edLonM", "edLonWE", "edLatS", "edLonS"});
  PosStateBox->SetSaveFormPosition(false);
  PosStateBox->Loaded();
  fReading = true;
  try {
    PosStateBox->ReadStateFromIni();
  } catch (...) {
    // A state file that cannot be read leaves the layout's values.
  }
  fReading = false;
}

// The boxes are children, deleted after this body has run, so their texts can still be read.
// SaveState swallows exceptions, which must not leave a destructor.
TFrameEditPoint::~TFrameEditPoint() { SaveState(); }

void TFrameEditPoint::SaveState() {
  try {
    PosStateBox->WriteStateToIni();
  } catch (...) {
    // A state file that cannot be written only loses the remembered boxes.
  }
}

void TFrameEditPoint::setPosition(float aLat, float aLon) {
  // Works on the absolute value and truncates at each step: -23.5625 gives 23, then 0.5625 * 60 =
  // 33.75 gives 33, then 0.75 * 60 gives 45. Rounding could yield 60, which ReadDMSCoordinate
  // refuses.
  auto put = [](double v, QLineEdit* g, QLineEdit* m, QLineEdit* s) {
    const double a = std::fabs(v);
    const double minutes = (a - std::trunc(a)) * 60;
    g->setText(WholeText(a));
    m->setText(WholeText(minutes));
    s->setText(WholeText((minutes - std::trunc(minutes)) * 60));
  };
  put(aLat, edLatG, edLatM, edLatS);
  // The sign lives in the letter alone, so -0.5 still reads as south; zero counts as N and W.
  edLatNS->setText(aLat < 0 ? "S" : "N");
  put(aLon, edLonG, edLonM, edLonS);
  edLonWE->setText(aLon < 0 ? "E" : "W");
}

double TFrameEditPoint::getLat() const {
  return ReadDMSCoordinate(true, edLatG->text(), edLatM->text(), edLatS->text(), edLatNS->text());
}

double TFrameEditPoint::getLon() const {
  return ReadDMSCoordinate(false, edLonG->text(), edLonM->text(), edLonS->text(), edLonWE->text());
}

bool TFrameEditPoint::eventFilter(QObject* aObj, QEvent* aEvent) {
  // On release the typed character is already in the box. fReading holds the jump back while the
  // constructor loads the stored texts.
  if (aEvent->type() == QEvent::KeyRelease && !fReading) {
    // A full box hands the typing on to the next one.
    static const std::pair<const char*, const char*> kNext[] = {{"edLatG", "edLatM"},
                                                                {"edLatM", "edLatS"},
                                                                {"edLatS", "edLonG"},
                                                                {"edLonG", "edLonM"},
                                                                {"edLonM", "edLonS"}};
    auto* ed = qobject_cast<QLineEdit*>(aObj);
    for (auto [from, to] : kNext)
      if (ed && ed->objectName() == from && ed->text().length() == ed->maxLength())
        if (auto* next = findChild<QLineEdit*>(to)) {
          next->setFocus();
          next->selectAll();  // typing on replaces what the box held
        }
  }
  return TFrameRoundedPanel::eventFilter(aObj, aEvent);
}

void EditPositionWith(TFrameEditPoint* aEditor, QWidget* aChart, QWidget* aFrom, double aLat,
                      double aLon, std::function<void(double, double)> aStore) {
  // Each opening replaces the handler, so the editor answers to its last caller. aChart is held as
  // a plain pointer and must live until Ok.
  aEditor->OnEditPosition = [aEditor, aChart, aStore = std::move(aStore)] {
    double lat, lon;
    try {
      // Both are read before anything is stored, so a refused longitude does not leave a half
      // changed position.
      lat = aEditor->getLat();
      lon = aEditor->getLon();
    } catch (const EPositionError& e) {
      ShowPanelError(aChart, QString::fromStdString(e.what()));
      return;
    }
    if (aStore) aStore(lat, lon);
  };
  // Must come first: it may give the editor a new parent, which the test below compares, and it
  // sets a corner position that the move then overrides.
  aEditor->ShowOverChart(aChart);
  aEditor->setPosition(float(aLat), float(aLon));
  // Geometries are comparable only between widgets of one parent; otherwise the editor stays in
  // the chart's corner.
  if (aFrom && aFrom->isVisible() && aFrom->parentWidget() == aEditor->parentWidget())
    aEditor->move(aFrom->geometry().topRight() + QPoint(10, 0));
  aEditor->raise();
}
