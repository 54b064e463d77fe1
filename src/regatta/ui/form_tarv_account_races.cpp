// The regatta window's "Regattas" tab: races and venues, enrolment, race labels and ranking.
#include <QCoreApplication>
#include <QGridLayout>
#include <QVBoxLayout>

#include "regatta/tarv_answers.h"
#include "regatta/ui/form_tarv_account.h"
#include "util/clock.h"
#include "util/state_box.h"
#include "util/text_forms.h"

namespace {
QString T(const char* text) { return QCoreApplication::translate("TFormTARVAccount", text); }
QString Q(const std::string& s) { return QString::fromStdString(s); }
std::string S(const QString& s) { return s.toStdString(); }
const char kEnrollHint[] =
    "Click [Enroll] to join a race in the selected venue.  If you are the first boat to enroll, "
    "a new race is scheduled to start in  the next 10 minute boundary. ";
}  // namespace

QWidget* TFormTARVAccount::BuildRegattasTab() {
  auto* w = new QWidget;
  w->setObjectName("tabRegattas");
  auto* l = new QVBoxLayout(w);
  auto* title = new QLabel("TARV Races");
  QFont f = title->font();
  f.setPointSizeF(f.pointSizeF() * 1.4);
  f.setBold(true);
  title->setFont(f);
  l->addWidget(title);
  auto* grid = new QGridLayout;
  labRaceName = new QLabel("You are not racing ");
  labRank = new QLabel;
  labStarts = new QLabel;
  labClose = new QLabel;
  int row = 0;
  for (auto [caption, label] : {std::pair<const char*, QLabel*>{"Race name:", labRaceName},
                                {"Rank:", labRank},
                                {"Starts:", labStarts},
                                {"Close:", labClose}}) {
    grid->addWidget(new QLabel(caption), row, 0);
    grid->addWidget(label, row++, 1);
  }
  labRaceName->setObjectName("labRaceName");
  labRank->setObjectName("labRank");
  labStarts->setObjectName("labStarts");
  labClose->setObjectName("labClose");
  l->addLayout(grid);
  labResult = new QLabel(kEnrollHint);
  labResult->setObjectName("labResult");
  labResult->setWordWrap(true);
  l->addWidget(labResult);
  auto* buttons = new QHBoxLayout;
  btnEnroll = new QPushButton("Enroll");
  btnEnroll->setObjectName("btnEnroll");
  btnGetRaces = new QPushButton("get Races");
  btnGetRaces->setObjectName("btnGetRaces");
  btnVenuePage = new QPushButton("venue page");
  btnVenuePage->setObjectName("btnVenuePage");
  btnTrophy = new QPushButton("Ranking");
  btnTrophy->setObjectName("btnTrophy");
  for (QPushButton* b : {btnEnroll, btnGetRaces, btnVenuePage, btnTrophy}) buttons->addWidget(b);
  l->addLayout(buttons);
  l->addWidget(new QLabel("Venues:"));
  lbVenues = new QListWidget;
  lbVenues->setObjectName("lbVenues");
  l->addWidget(lbVenues, 1);
  labVenueDescription = new QLabel;
  labVenueDescription->setObjectName("labVenueDescription");
  labVenueDescription->setWordWrap(true);
  l->addWidget(labVenueDescription);

  calloutRanking = new TCalloutPanel(w);
  calloutRanking->setObjectName("calloutRanking");
  calloutRanking->setFrameShape(QFrame::Box);
  calloutRanking->setAutoFillBackground(true);
  auto* cl = new QVBoxLayout(calloutRanking);
  labRankingHeader = new QLabel("Ranking");
  labRankingHeader->setObjectName("labRankingHeader");
  lbRanking = new QListWidget;
  lbRanking->setObjectName("lbRanking");
  btnCloseRanking = new QPushButton("close");
  btnCloseRanking->setObjectName("btnCloseRanking");
  cl->addWidget(labRankingHeader);
  cl->addWidget(lbRanking, 1);
  cl->addWidget(btnCloseRanking);
  calloutRanking->setGeometry(10, 60, 320, 420);
  calloutRanking->hide();

  connect(btnGetRaces, &QPushButton::clicked, this,
          [this] { Guarded([this] { RequestRacesAndVenues(); }); });
  connect(lbVenues, &QListWidget::currentRowChanged, this, [this](int r) { VenueClicked(r); });
  connect(btnEnroll, &QPushButton::clicked, this, [this] { Guarded([this] { ClickEnroll(); }); });
  connect(btnVenuePage, &QPushButton::clicked, this,
          [this] { Guarded([this] { OpenVenuePage(); }); });
  connect(btnTrophy, &QPushButton::clicked, this, [this] { Guarded([this] { ClickTrophy(); }); });
  connect(btnCloseRanking, &QPushButton::clicked, calloutRanking, &QWidget::hide);
  return w;
}

// ---- Races and venues

void TFormTARVAccount::RequestRacesAndVenues() {
  if (fRequestGetRaces) return;
  if (!fHaveSettings) throw Exception("no regatta server settings");
  ImportBoatVars();
  const TRegattaRequest req = BuildGetRacesRequest(fSettings, fSession, S(getBoatname()));
  StartRequest(fRequestGetRaces, req.fURL, &TFormTARVAccount::RacesAnswer);
}

void TFormTARVAccount::RacesAnswer(const TTextAnswer* t) {
  if (RequestFailed(t)) {
    LogMessage(FailedRequestText(t, "rv"), true);
    return;
  }
  fRegattaVenues.clear();
  fRegattas.clear();
  ReadRacesAnswer(fSettings, fSession.fSrvToken, S(t->fResponse), fRegattaVenues, fRegattas);
  lbVenues->clear();
  for (const TRegattaVenue& v : fRegattaVenues) {
    auto* item = new QListWidgetItem(Q(v.fName) + "\n" + Q(VenueDetailText(v)));
    item->setSizeHint(QSize(0, 40));
    lbVenues->addItem(item);
  }
  LogMessage("races received", false);
}

void TFormTARVAccount::VenueClicked(int index) {
  if (index < 0 || index >= static_cast<int>(fRegattaVenues.size())) {
    labVenueDescription->clear();
    return;
  }
  labVenueDescription->setText(Q(VenueDescriptionText(fRegattaVenues[index])));
}

void TFormTARVAccount::OpenVenuePage() {
  const int i = lbVenues->currentRow();
  if (i < 0 || i >= static_cast<int>(fRegattaVenues.size()))
    throw Exception("select a regatta venue");
  fOpenUrl(WebPage("/nav/tarv/venues/venues" + Q(fRegattaVenues[i].fName) + ".htm"));
}

// ---- Enrolment

void TFormTARVAccount::ClickEnroll() {
  int i = lbVenues->currentRow();
  if (i < 0 || i >= static_cast<int>(fRegattaVenues.size()))
    throw Exception("select a regatta venue");
  const QString venue = Q(fRegattaVenues[i].fName);
  const QString question =
      fIsInRaceFlag ? T("You are already racing ") + fRegattaNameText + T(". Change to ") + venue +
                          " ?"
                    : T("Enroll in next race at ") + venue + " ?";
  if (!fConfirm(question)) return;
  // The venue selected when the answer comes (the list may have changed meanwhile).
  i = lbVenues->currentRow();
  if (i < 0 || i >= static_cast<int>(fRegattaVenues.size())) return;
  SendEnrollment(Q(fRegattaVenues[i].fName));
}

void TFormTARVAccount::SendEnrollment(const QString& venueName) {
  if (fRequestEnrollInRace) return;
  if (!fHaveSettings) throw Exception("no regatta server settings");
  const TRegattaRequest req = BuildEnrollRequest(fSettings, S(getBoatname()), S(venueName));
  StartRequest(fRequestEnrollInRace, req.fURL, &TFormTARVAccount::EnrollAnswer);
}

void TFormTARVAccount::EnrollAnswer(const TTextAnswer* t) {
  TNameValueAnswer a;
  if (!SessionAnswerOk(t, "e", a)) return;
  const QString race = Q(a.Value("race"));
  const double tlat = a.FloatValue("tlat", 0), tlon = a.FloatValue("tlon", 0);
  const double ws = a.FloatValue("ws", -1), wd = a.FloatValue("wd", -1);
  const std::string ss = a.Value("ss");
  if (ss.empty() || !CheckWholeAnswer(fSettings, a.Lines(), ss)) {
    LogMessage("auth error", true);
    UpdateLoginStatusLabel();
    return;
  }
  if (tlat != 0 && tlon != 0 && !race.isEmpty()) {
    fRegattaNameText = race;
    fIsInRaceFlag = true;
    fRegattaStartTime = ReadAnswerDateTime(a.Value("tstart"));
    fRegattaCloseTime = ReadAnswerDateTime(a.Value("tclose"));
    ApplySessionStart(tlat, tlon, ws, wd);
    const QString boat = getBoatname();
    LogMessage(boat + " enrolled in race " + race, true);
    LogMessage(T("Boat transported to ") + "\r\n" + BoatPositionText(), true);
    const bool any = ReadCompetitorsFrom(a);
    if (any && fHost) fHost->FullRebuildCarta();
    LogMessage(T("competitors: ") + QString::number(fHost ? fHost->FriendsCount() : 0), true);
    if (fHost) {
      fHost->SetSimulationState(false);
      fHost->updateRegattaLabels();
    }
    UpdateRaceLabels();
    try {
      RequestGates();
      RequestWinds();
    } catch (const Exception& e) {
      LogMessage(Q(e.Message()), true);
    }
    if (fHost) fHost->addPtToCurrentTrack();
  } else {
    LogMessage("lat, lon or key empty", true);
  }
  UpdateLoginStatusLabel();
}

// ---- Race labels

void TFormTARVAccount::UpdateRaceLabels() {
  QString result;
  if (!fRegattaNameText.isEmpty()) {
    labRaceName->setText(fRegattaNameText);
    result = T("You are enrolled in race ") + fRegattaNameText;
  } else {
    labRaceName->setText(T("You are not racing"));
  }
  const double utcToLocal = Now() - NowUTC();
  auto local = [&](TDateTime utc) {
    return Q(FormatDateTime("dd/mm/yy hh:nn", utc + utcToLocal)) + " L";
  };
  if (fRegattaStartTime > 0) {
    labStarts->setText(local(fRegattaStartTime));
    result += T(". Starts ") + labStarts->text();
  } else {
    labStarts->clear();
  }
  if (fRegattaCloseTime > 0)
    labClose->setText(local(fRegattaCloseTime));
  else
    labClose->clear();
  if (!result.isEmpty()) labResult->setText(result);
  labRank->setText(fRegattaClassifValue != 0 ? QString::number(fRegattaClassifValue) : QString());
}

// ---- Ranking

void TFormTARVAccount::ClickTrophy() {
  if (fRegattaNameText.isEmpty())
    throw Exception("You need to enroll in a race to see the ranking");
  calloutRanking->show();
  calloutRanking->raise();
  if (fRequestGetRanking || !fHaveSettings) return;
  const TRegattaRequest req = BuildGetRankingRequest(fSettings, S(fRegattaNameText));
  StartRequest(fRequestGetRanking, req.fURL, &TFormTARVAccount::RankingAnswer);
}

void TFormTARVAccount::RankingAnswer(const TTextAnswer* t) {
  if (RequestFailed(t)) {
    LogMessage("ranking empty", false);
    return;
  }
  lbRanking->clear();
  labRankingHeader->setText(T("Rank ") + fRegattaNameText);
  for (const std::string& item : ReadRankingAnswer(S(t->fResponse), Now() - NowUTC())) {
    auto* it = new QListWidgetItem(Q(item));
    it->setSizeHint(QSize(0, 35));
    lbRanking->addItem(it);
  }
}
