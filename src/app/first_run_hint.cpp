/*
 * Lays out a rich-text note with one button, hidden until ShowIfNew finds no dismissal in the ini
 * file. Dismiss hides the note and writes the flag, which Dismissed reads afresh on each call, so
 * the file is the only memory of it. The owner calls Place with its own size.
 */
#include "app/first_run_hint.h"

#include <QLabel>
#include <QPushButton>
#include <QSettings>
#include <QVBoxLayout>
#include <algorithm>

namespace {
const char* kDismissedKey = "TARV/FirstRunHintDismissed";
}  // namespace

TFirstRunHint::TFirstRunHint(QWidget* parent, const QString& iniFile)
    : QFrame(parent), fIniFile(iniFile) {
  setObjectName("firstRunHint");
  auto* v = new QVBoxLayout(this);
  v->setContentsMargins(14, 10, 14, 10);
  auto* text = new QLabel(this);
  text->setObjectName("labFirstRunHint");
  text->setWordWrap(true);
  text->setTextFormat(Qt::RichText);
  text->setText(
      tr("<b>Welcome aboard.</b><br>"
         "The boat starts moored. Once the chart has loaded its coastline, press "
         "<b>Release boat</b>.<br>"
         "Trim the sails with the <b>jib sheet</b> and <b>main sheet</b> bars (keys J/K and I/U), "
         "steer with the <b>rudder</b> bar (F/G) or switch the autopilot on.<br>"
         "The regatta window (<b>MyBoat</b>) registers your boat: it then gets the server's "
         "wind, and you can enrol in races under <b>Races</b>."));
  v->addWidget(text);
  btnGotIt = new QPushButton(tr("Got it"), this);
  btnGotIt->setObjectName("btnFirstRunHintGotIt");
  v->addWidget(btnGotIt, 0, Qt::AlignRight);
  connect(btnGotIt, &QPushButton::clicked, this, [this] { Dismiss(); });
  hide();
}

bool TFirstRunHint::Dismissed() const {
  return QSettings(fIniFile, QSettings::IniFormat).value(kDismissedKey, false).toBool();
}

void TFirstRunHint::ShowIfNew() {
  if (Dismissed()) return;
  show();
  raise();
}

void TFirstRunHint::Dismiss() {
  hide();
  QSettings ini(fIniFile, QSettings::IniFormat);
  ini.setValue(kDismissedKey, true);
}

void TFirstRunHint::Place(int parentWidth, int parentHeight) {
  // A parent 1280 wide gives 460 and one 300 wide gives 260. At 200 the result would be 160, so
  // the floor of 200 applies.
  const int w = std::min(460, parentWidth - 40);
  setFixedWidth(std::max(200, w));
  // The word-wrapped height depends on the fixed width, and the move below needs the final size.
  adjustSize();
  move((parentWidth - width()) / 2, std::max(8, parentHeight / 2 - height() - 60));
}
