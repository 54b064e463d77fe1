#pragma once
// A fixed small deployment for the fuzz targets, so that a crash found once reproduces: a 206-bit
// key made for fuzzing only (it protects nothing) and fixed protocol texts.

#include <string>

#include "regatta/regatta_settings.h"
#include "regatta/tarv_requests.h"
#include "regatta/tarv_secret_agent.h"

inline const TRegattaSettings& FuzzSettings() {
  static const TRegattaSettings s = [] {
    TRegattaSettings r;
    r.fHost = "fuzz.test";
    r.fModulus = "77915369684043759773318522304145885172550560545798679097619969";
    r.fSignaturePrefix = "p1";
    r.fSignatureSuffix = "s1";
    r.fPositionReportTag = "pr";
    r.fPlayRequestTag = "pl";
    r.fDigestSuffix = "dsuf";
    r.fAnswerCheckTag = "acht";
    r.fLineSignaturePrefix = "lspr";
    r.fLineSignatureSuffix = "lsufsuffix";
    return r;
  }();
  return s;
}

inline const TTARVSecretAgent& FuzzServer() {
  static const TTARVSecretAgent a = TTARVSecretAgent::CreateServer(
      "65537", FuzzSettings().fModulus,
      "9194767370132817158045767299390079675826826270477686860432313");
  return a;
}

inline const TTARVSession& FuzzSession() {
  static const TTARVSession s{"SRVTOKEN", "CLIENT0001"};
  return s;
}
