#pragma once
// The polar sweep of the headless simulator: the best steady speed of the simulated boat for each
// true wind speed and angle, holding the angle with the autopilot and searching the sheets per
// bow sail.

#include <string>
#include <vector>

#include "sim/sailboat.h"

struct TSweepOptions {
  std::vector<double> twsList{6, 10, 15, 20};      // knots
  double twaFrom = 30, twaTo = 180, twaStep = 10;  // degrees
  std::vector<TBowSailType> sails{bstJib, bstGenoa, bstSpi, bstMainOnly};
  double settleSeconds = 150;  // simulated time before measuring (light air needs two minutes)
  double measureSeconds = 240;  // simulated time averaged (the autopilot weaves: a short window
                                // catches a fast or a slow stretch)
  double frameSeconds = 1.0 / 60.0;
  double outhaul = 0.75;
  bool thinAirfoil = true;
  int threads = 0;       // 0: one per core
  bool progress = true;  // progress lines on stderr
};

// Settling time, seconds, from which a steady run corrects its heading for the leeway.
inline constexpr double kTrackCorrectionSettle = 120.0;
// Degrees a heading is set off the wanted track at most: the leeway and the autopilot's standing
// error are a few degrees; a boat gathering way from rest, or caught in irons, slides sideways
// and has no track worth steering for.
inline constexpr double kMostTrackCorrection = 5.0;

struct TSweepCell {
  double speed = 0.0;  // knots, steady mean along the track
  double bowSheet = 0.0, mainSheet = 0.0;
  double twaHeld = 0.0;  // mean true wind angle of the track while measuring
};

struct TSweepResult {
  std::vector<double> tws, twa;
  // cells[sail][twaIndex][twsIndex]
  std::vector<std::vector<std::vector<TSweepCell>>> cells;
  std::vector<TBowSailType> sails;
};

// A spinnaker is carried from this true wind angle off, degrees.
inline constexpr double kSpinnakerLowestTWA = 80.0;

TSweepResult RunPolarSweep(const TSweepOptions& options);
// The sheets that sail fastest at one wind speed and angle (of the track) with one bow sail:
// every pair of a coarse grid, then a finer look around the best pair. A spinnaker closer to the
// wind than kSpinnakerLowestTWA, and a sail none of whose runs held the angle, make no speed.
TSweepCell BestSheets(const TSweepOptions& o, double tws, double twa, TBowSailType sail);
// The human-readable table: TWA rows, TWS columns, best speed and best sail.
std::string FormatSweepTable(const TSweepResult& r);
// Tab-separated polar tables: first row the wind speeds, first column the wind angles, top-left
// "TWA\TWS"; one table per bow sail then the best of all, each after a "# name" line.
std::string FormatSweepTSV(const TSweepResult& r);
std::string SailLabel(TBowSailType t);
// The sail of a label ("jib", "genoa", "spi", "main"); false for any other.
bool SailFromLabel(const std::string& label, TBowSailType& sail);

// Makes every curve of a table speed[twa][tws] single-peaked in the angle (least-squares fits on
// either side of its highest point) and never slower in more wind at a fixed angle.
void SmoothPolarTable(std::vector<std::vector<double>>& speed);
// The same, given the wind speeds of the columns, after bringing every cell whose lower
// neighbour has 8 knots or more down onto the straight line between its neighbours in wind
// speed when it stands above it (from a moderate breeze up, speed rises ever more slowly).
void SmoothPolarTable(std::vector<std::vector<double>>& speed, const std::vector<double>& tws);
// Smooths every sail's table of a sweep with its wind speeds (speeds rounded to hundredths, as
// written).
void SmoothSweep(TSweepResult& r);
// Reads FormatSweepTSV's text back (the "best" table is left out: it is worked out again).
bool ReadSweepTSV(const std::string& text, TSweepResult& r, std::string& error);
