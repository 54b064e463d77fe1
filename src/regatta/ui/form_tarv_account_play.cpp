// The regatta window's play: the one-second timer, position reports, gates, coins, server winds.
#include <QCoreApplication>

#include "regatta/tarv_answers.h"
#include "regatta/ui/form_tarv_account.h"
#include "util/clock.h"
#include "util/number_format.h"
#include "util/text_forms.h"

namespace {
QString T(const char* text) { return QCoreApplication::translate("TFormTARVAccount", text); }
QString Q(const std::string& s) { return QString::fromStdString(s); }
std::string S(const QString& s) { return s.toStdString(); }
// Elapsed seconds between two clock readings; a hair of slack absorbs the rounding of adding
// one-second steps to a day count.
bool AtLeastSeconds(TDateTime now, TDateTime since, double seconds) {
  return (now - since) * kSecondsPerDay >= seconds - 1e-3;
}
}  // namespace

void TFormTARVAccount::ImportBoatVars() {
  if (!fHost) return;
  double lat = fLat, lon = fLon, sog = fSOG, cap = fCap, tws = fTWS, twd = fTWD, twa = fTWA;
  int sail = fSailNumber;
  if (!fHost->importBoatVars(lat, lon, sog, cap, tws, twd, twa, sail)) return;
  fLat = static_cast<float>(lat);
  fLon = static_cast<float>(lon);
  fSOG = static_cast<float>(sog);
  fCap = static_cast<float>(cap);
  fTWS = static_cast<float>(tws);
  fTWD = static_cast<float>(twd);
  fTWA = static_cast<float>(twa);
  fSailNumber = sail;
}

bool TFormTARVAccount::getCurrentWind(float& aTWS, float& aTWD) {
  if (fWindCalculator.fTimestamp == 0) return false;
  return fWindCalculator.getWind(Now(), aTWD, aTWS);
}

// ---- The play timer

void TFormTARVAccount::PlayTimerTick() {
  // The automatic login.
  switch (fAutoLoginState) {
    case 1:
      if (getBoatname().isEmpty() || edLoginPW->text().trimmed().isEmpty()) {
        fAutoLoginState = 0;
      } else {
        try {
          DoLogin();
        } catch (const Exception& e) {
          LogMessage(Q(e.Message()), true);
        }
        fAutoLoginState = 2;
      }
      break;
    case 3:
      fAutoLoginState = 0;
      break;
    default:
      break;
  }
  if (fSession.fSrvToken.empty()) return;
  const TDateTime now = Now();
  if (now <= fLastTimerTick) {
    // The clock did not move on or went back: the session's times cannot be trusted any more.
    EndSession(T("login again"));
    return;
  }
  fLastTimerTick = now;
  const double interval = fIsInRaceFlag ? 60 : 300;
  if (fIsInRaceFlag && fHost) fHost->updateRegattaTimerLabel();
  const bool paused = fHost && fHost->IsSimulationPaused();
  if (!paused && AtLeastSeconds(now, fLastPutPt, interval)) {
    fLastPutPt = now;
    try {
      SendPositionReport();
      if (fHost) fHost->addRandomAnimatedCharacter();
    } catch (const Exception&) {
      LogMessage(T("cannot send point now"), true);
    }
  }
  // Winds and gates every 5 minutes, from the first tick after a login.
  auto every5Minutes = [&](TDateTime& last, bool (TFormTARVAccount::*request)(), const char* fail) {
    if (!AtLeastSeconds(now, last, 300)) return;
    last = now;
    try {
      (this->*request)();
    } catch (const Exception&) {
      LogMessage(T(fail), true);
    }
  };
  every5Minutes(fLastWindDL, &TFormTARVAccount::RequestWinds, "cannot get winds");
  every5Minutes(fLastGatesDL, &TFormTARVAccount::RequestGates, "cannot get gates");
}

// ---- Position report

void TFormTARVAccount::SendPositionReport() {
  if (fSession.fSrvToken.empty() || fSession.fClientToken.empty())
    throw Exception("Not logged in");
  if (fRequestPutPoint) return;
  ImportBoatVars();
  if (fHost) fHost->addPtToCurrentTrack();
  const std::string boat = S(getBoatname());
  setBoatLatLon();
  TBoatReport r;
  r.fLat = fLat;
  r.fLon = fLon;
  r.fTWS = fTWS;
  r.fTWD = fTWD;
  r.fTWA = fTWA;
  r.fSOG = fSOG;
  r.fCap = fCap;
  r.fSailNumber = fSailNumber;
  r.fNumber = ++fSession.fReportsSent;  // the server refuses a number it has seen
  const TRegattaRequest req = BuildPutPointRequest(fSettings, fSession, boat, r);
  StartRequest(fRequestPutPoint, req.fURL, &TFormTARVAccount::PutPointAnswer);
}

bool TFormTARVAccount::ReadCompetitorsFrom(const TNameValueAnswer& a) {
  if (fHost) fHost->ClearFriendsBoats();
  const std::vector<TBoatLine> boats = ReadCompetitors(a);
  for (const TBoatLine& b : boats) {
    if (!fHost) break;
    const QString name = Q(b.fName);
    fHost->AddPointToBoatTrack("TR_" + name, false, Now(), b.fLat, b.fLon, QString(),
                               qRgba(255, 255, 0, 255));
    fHost->AddFriendBoat(name, static_cast<float>(b.fLat), static_cast<float>(b.fLon),
                         static_cast<float>(b.fSpeed), static_cast<float>(b.fCourse));
  }
  return !boats.empty();
}

void TFormTARVAccount::PutPointAnswer(const TTextAnswer* t) {
  if (RequestFailed(t)) {
    LogMessage(FailedRequestText(t, "p"), true);
    return;
  }
  const std::string text = S(t->fResponse);
  const TNameValueAnswer a(text);
  if (!a.IsOk()) {
    const QString emsg = Q(a.Value("emsg"));
    const QString lower = emsg.toLower();
    if (lower.contains("invalid") && lower.contains("key")) {
      labLoginStatus->setText(T("login invalid"));
      LogMessage(T("login invalid"), true);
      LogMessage(T("click account and login again"), true);
      fIsLogged = false;
      fSession.fSrvToken.clear();
      fSession.fClientToken.clear();
    }
    LogMessage(emsg.isEmpty() ? T("Some error (p)") : emsg, false);
    return;
  }
  switch (CheckPositionReportAnswer(fSettings, fSession, text)) {
    case TPutPointVerdict::noKey:
      LogMessage("no key", true);
      return;
    case TPutPointVerdict::badKey:
      LogMessage("bad key", true);
      return;
    case TPutPointVerdict::ok:
      break;
  }
  LogMessage(T("point saved"), false);
  const QString msg = Q(a.Value("msg")).trimmed();
  if (!msg.isEmpty()) LogMessage(msg, true);
  double hlat = 0, hlon = 0;
  if (Trim(a.Value("hitland")) == "1" && TryStrToFloat(a.Value("hlat"), hlat) &&
      TryStrToFloat(a.Value("hlon"), hlon) && hlat != 0 && hlon != 0) {
    fLat = static_cast<float>(hlat);
    fLon = static_cast<float>(hlon);
    setBoatLatLon();
    if (fHost) fHost->DoResetBoat();
    LogMessage(T("Boat reset ") + "\r\n" + BoatPositionText(), true);
    playCrashSound();
  }
  fRegattaClassifValue = a.IntValue("clas", 0);
  if (fHost) fHost->updateRegattaClassifLabel();
  labRank->setText(fRegattaClassifValue != 0 ? QString::number(fRegattaClassifValue) : QString());
  if (ReadCompetitorsFrom(a) && fHost) fHost->FullRebuildCarta();
}

// ---- Gates and coins

bool TFormTARVAccount::RequestGates() {
  if (fSession.fSrvToken.empty() || fSession.fClientToken.empty())
    throw Exception("Not logged in");
  if (fRequestGetGates) return false;
  ImportBoatVars();
  const TRegattaRequest req =
      BuildGetGatesRequest(fSettings, fSession, S(getBoatname()), fLat, fLon);
  return StartRequest(fRequestGetGates, req.fURL, &TFormTARVAccount::GatesAnswer);
}

void TFormTARVAccount::GatesAnswer(const TTextAnswer* t) {
  if (RequestFailed(t)) {
    LogMessage(FailedRequestText(t, "w1"), true);
    return;
  }
  if (fHost) fHost->ClearGates();
  fGates = ReadGatesAnswer(fSettings, fSession.fSrvToken, S(t->fResponse));
  for (const TGate& g : fGates) {
    if (fHost)
      fHost->AddGate(g.fLat, g.fLon, g.fOrientation, g.fLineLen, g.fGateID, g.fType, g.fGateSeq,
                     Q(g.fGateToken), Q(g.fName));
  }
  if (fHost) fHost->CreateGatesB2dBodies();
  LogMessage(T("gates received"), false);
}

void TFormTARVAccount::ShowGatesClick() {
  for (auto it = fGates.rbegin(); it != fGates.rend(); ++it) {
    TGate g = *it;
    g.SetCenter(g.fLat, g.fLon);
    memoMessages->appendPlainText(Q(g.getAsStr()));
  }
}

void TFormTARVAccount::DoGetGateCrossed(int aGateID, const QString& aGateToken) {
  if (fRequestGetGateCrossed) return;  // one at a time: this crossing is not sent
  if (fSession.fSrvToken.empty() || fSession.fClientToken.empty() || !fHaveSettings) return;
  const TRegattaRequest req =
      BuildGateCrossedRequest(fSettings, fSession, S(getBoatname()), aGateID, S(aGateToken));
  StartRequest(fRequestGetGateCrossed, req.fURL, &TFormTARVAccount::GateCrossedAnswer);
}

void TFormTARVAccount::GateCrossedAnswer(const TTextAnswer* t) {
  if (RequestFailed(t)) {
    LogMessage(FailedRequestText(t, "gc"), true);
    return;
  }
  const TGateCrossedAnswer a =
      ReadGateCrossedAnswer(fSettings, fSession.fSrvToken, S(t->fResponse));
  for (const std::string& m : a.fMessages) LogMessage(Q(m), true);
  for (const TCoinLine& c : a.fCoins) {
    if (fHost) fHost->AddCoin(c.fFaceValue, Q(c.fSignature));
    LogMessage(QString::number(c.fFaceValue) + " coins received", false);
  }
}

// ---- Server winds

bool TFormTARVAccount::RequestWinds() {
  if (fSession.fSrvToken.empty() || fSession.fClientToken.empty())
    throw Exception("Not logged in");
  if (fRequestGetFutureWinds) return false;
  ImportBoatVars();
  const TRegattaRequest req =
      BuildGetWindsRequest(fSettings, fSession, S(getBoatname()), fLat, fLon, fSOG, fCap);
  return StartRequest(fRequestGetFutureWinds, req.fURL, &TFormTARVAccount::WindsAnswer);
}

void TFormTARVAccount::WindsAnswer(const TTextAnswer* t) {
  if (RequestFailed(t)) {
    LogMessage(FailedRequestText(t, "w"), true);
    return;
  }
  if (ReadWindsAnswer(fSettings, fSession.fSrvToken, S(t->fResponse), Now(), fWindCalculator))
    LogMessage("winds ok!", false);
  else
    LogMessage("wind download error!", true);
}

void TFormTARVAccount::CurrentWindClick() {
  float tws = 0, twd = 0;
  if (fWindCalculator.fTimestamp == 0 || !fWindCalculator.getWind(Now(), twd, tws)) {
    LogMessage("no winds loaded", false);
    return;
  }
  LogMessage(Q(Trim(FormatFloat(tws, 2))) + " kn @ " +
                 QString::asprintf("%3.0f", static_cast<double>(twd)) + QString::fromUtf8("°"),
             true);
}
