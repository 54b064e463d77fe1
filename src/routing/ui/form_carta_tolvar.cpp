#include "routing/ui/form_carta_tolvar.h"

#include <QTextBlock>
#include <QVBoxLayout>

#include "util/data_folder.h"
#include "util/number_format.h"

TFormCartaTolvar::TFormCartaTolvar(QWidget* parent) : QWidget(parent, Qt::Window) {
  setObjectName("FormCartaTolvar");
  setWindowTitle(tr("TARV chart"));
  resize(800, 600);
  // Every file, URL and label of the program writes numbers with "." and ",".
  NumberSettings().decimalSeparator = '.';
  NumberSettings().thousandSeparator = ',';
  fChartFolder = TarvDataFolder();
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  fCarta1 = new TfmxLogCarta(this);
  Memo1 = new QPlainTextEdit(this);
  Memo1->setObjectName("Memo1");
  Memo1->setReadOnly(true);
  Memo1->setMaximumHeight(110);
  Memo1->setPlainText("Tolvar Console");
  layout->addWidget(fCarta1, 1);
  layout->addWidget(Memo1);
  fCarta1->OnDebugMessage = [this](const QString& s) { ConsoleLine(s); };
  fCarta1->OnHighResChartLoaded = [this] {
    ConsoleLine("hires chart loaded");
    if (fOnHighResChartLoaded) fOnHighResChartLoaded();
  };
}

void TFormCartaTolvar::showEvent(QShowEvent*) {
  if (fFirstShow) FormShow();
}

void TFormCartaTolvar::FormShow() {
  if (!fFirstShow) return;
  fFirstShow = false;
  fCarta1->InitEscala(45.5, -23.5, 20);
  fCarta1->startTARVvectorChartLoad(fChartFolder);
}

void TFormCartaTolvar::ConsoleLine(const QString& line) {
  Memo1->appendPlainText(line);
  while (Memo1->document()->blockCount() > 20) {
    QTextCursor c(Memo1->document()->firstBlock());
    c.select(QTextCursor::BlockUnderCursor);
    c.movePosition(QTextCursor::NextCharacter, QTextCursor::KeepAnchor);
    c.removeSelectedText();
  }
}

bool TFormCartaTolvar::AddPointToBoatTrack(const QString& aTrackname, bool bIsMyBoat,
                                           TDateTime aPosTime, double aLat, double aLon,
                                           const QString& aPointText, QRgb aDefaultColor) {
  return fCarta1->AddPointToTrack(aTrackname, bIsMyBoat, aPosTime, aLat, aLon, aPointText,
                                  aDefaultColor);
}

void TFormCartaTolvar::SetWRStartPos(double aLat, double aLon) {
  fWRStartLat = aLat;
  fWRStartLon = aLon;
}

void TFormCartaTolvar::CenterAtNow(double aLat, double aLon) { fCarta1->CenterAt(aLat, aLon); }
