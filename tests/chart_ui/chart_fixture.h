#pragma once
// A chart control on the offscreen platform, an island of coastline and a small wind cube.

#include <QApplication>
#include <memory>

#include "chart/ui/fmx_log_carta.h"
#include "wind/wind_cube.h"

inline QApplication& TestApp() {
  static int argc = 1;
  static char name[] = "chart_ui_tests";
  static char* argv[] = {name, nullptr};
  // Never destroyed: Qt's devices must not outlive it at exit.
  static QApplication* app = new QApplication(argc, argv);
  return *app;
}

// A square island of level 1 (land colour as read) spanning the box.
inline std::shared_ptr<const TCoastline> IslandCoast(double latMin, double lonMin, double latMax,
                                                     double lonMax) {
  auto c = std::make_shared<TCoastline>();
  TGSHHSPolygon p;
  p.Name = "P1";
  p.Level = 1;
  p.Color = p.BGColor = 0xFFCD853F;
  for (auto [la, lo] : {std::pair{latMin, lonMin}, {latMin, lonMax}, {latMax, lonMax},
                        {latMax, lonMin}, {latMin, lonMin}})
    p.InsertPoint(la, lo);
  p.Points = {{latMin, lonMin}, {latMin, lonMax}, {latMax, lonMax}, {latMax, lonMin},
              {latMin, lonMin}};
  c->push_back(p);
  return c;
}

// cols x rows nodes 1 degree apart from (lat0, lon0), two forecasts 12 hours apart; node
// (c, r, k) has TWS 5 + c + 10 r + 20 k knots and TWD 90.
inline std::unique_ptr<TWindCube> SmallCube(double lat0, double lon0, int cols = 3, int rows = 3) {
  auto cube = std::make_unique<TWindCube>(cols, rows, 2);
  cube->fLatMin = float(lat0);
  cube->fLonMin = float(lon0);
  cube->fGridRes = 1;
  cube->fForecastInterval = 0.5;
  cube->fTimestamp = 46000;
  for (int c = 0; c < cols; ++c)
    for (int r = 0; r < rows; ++r)
      for (int k = 0; k < 2; ++k) {
        TWindCubeNode* n = cube->getCubeNode(c, r, k);
        n->TWS = float(5 + c + 10 * r + 20 * k);
        n->TWD = 90;
        n->Pressure = 1010 + float(r);
        n->Temperature = 20;
      }
  cube->fSpaceInterpolationMethod = imBilinear;
  return cube;
}
