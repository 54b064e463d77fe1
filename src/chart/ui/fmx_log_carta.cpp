#include "chart/ui/fmx_log_carta.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QGestureEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPinchGesture>
#include <QPointer>
#include <QScreen>
#include <QSettings>
#include <QWheelEvent>
#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <stdexcept>

#include "chart/chart_clipping.h"
#include "chart/cht_marks.h"
#include "chart/cht_poli_points.h"
#include "chart/ui/qpainter_canvas.h"
#include "util/clock.h"
#include "util/date_time.h"
#include "util/number_format.h"

using namespace chart;

namespace {
// The wheel zooms by this factor per notch, about the mouse.
constexpr double kWheelZoom = 1.2;
// The land colour of level-1 coastline polygons as read.
constexpr uint32_t kCoastLandColor = 0xFFCD853F;
constexpr const char* kSection = "Chart";

// SameText without its two lowered copies: a fleet's load looks a track up for every point.
bool SameName(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (a[i] != b[i] && std::tolower(static_cast<unsigned char>(a[i])) !=
                            std::tolower(static_cast<unsigned char>(b[i])))
      return false;
  return true;
}
}  // namespace

TfmxLogCarta::TfmxLogCarta(QWidget* parent) : QWidget(parent) {
  setMinimumSize(200, 150);
  setAttribute(Qt::WA_OpaquePaintEvent);
  setFocusPolicy(Qt::ClickFocus);
  setMouseTracking(true);
  grabGesture(Qt::PinchGesture);
  grabGesture(Qt::PanGesture);
  fChart.BoatSizeFactor = 0.1;
  fChart.LegendVisibility = lvBoatName | lvBoatCourseSpeed | lvWindSpeedDirAngle;
  fChart.WindGridAlpha = fWinds.Display.fWindGridAlpha;
  fChart.OnRepaint = [this] { update(); };
  fCurrentRoute = std::make_unique<TChtRoute>(&fChart);
  fCurrentRoute->Name = "Route1";
  fCurrentTrack = std::make_unique<TChtTrack>(&fChart);
  fCurrentTrack->Name = "Track1";
  fFixedTWA_Track = std::make_unique<TChtTrack>(&fChart);
  fGPSPos = std::make_unique<TMarcadorDePosicao>(&fChart, 0, 0, 100, msBOAT);
  fGPSPos->fVisible = false;
  fIcons = MakeMarkIcons();
  if (RegisteredIconBitmaps() == 0)
    for (size_t i = 0; i < fIcons.size(); ++i) RegisterIconBitmap();
  const QScreen* s = screen();
  fScreenScale = s ? float(s->devicePixelRatio()) : 1.0f;
  fBitmap = QImage(10, 10, QImage::Format_ARGB32_Premultiplied);
  fBitmap.setDevicePixelRatio(fScreenScale);
  fChart.Escala.SetSize(width(), height());
}

TfmxLogCarta::~TfmxLogCarta() {
  for (auto& t : fThreads)
    if (t.joinable()) t.join();
  fChart.Canvas = nullptr;
}

// ------------------------------------------------------------------ coastline

void TfmxLogCarta::startTARVvectorChartLoad(const QString& aFolder) {
  QString folder = aFolder;
  if (!folder.isEmpty() && !folder.endsWith('/')) folder += '/';
  for (int r = crHigh; r <= crLow; ++r) {
    if (fLoading[r] || fCoastlines.List(static_cast<TCoastResolution>(r))) continue;
    if (fThreads[r].joinable()) fThreads[r].join();
    fLoading[r] = true;
    const std::string path =
        (folder + CoastlineFileName(static_cast<TCoastResolution>(r))).toStdString();
    QPointer<TfmxLogCarta> self(this);
    fThreads[r] = std::thread([self, r, path] {
      // The worker owns its list until the handover; it never lets an exception escape.
      auto list = std::make_shared<TCoastline>();
      TCoastlineLoadResult result;
      try {
        result = LoadCoastlineFile(path, *list);
      } catch (const std::exception& e) {
        result.fParseOk = false;
        result.fErrorMessage = e.what();
      }
      QObject* target = self.data();
      if (!target) return;
      QMetaObject::invokeMethod(
          target,
          [self, r, list, result] {
            if (self) self->ParseFinished(r, list, result);
          },
          Qt::QueuedConnection);
    });
  }
}

void TfmxLogCarta::WaitForChartLoad() {
  for (auto& t : fThreads)
    if (t.joinable()) t.join();
  QCoreApplication::sendPostedEvents(this);
  QCoreApplication::processEvents();
}

void TfmxLogCarta::ParseFinished(int resolution, std::shared_ptr<TCoastline> list,
                                 TCoastlineLoadResult result) {
  fLoading[resolution] = false;
  const char* name = CoastlineFileName(static_cast<TCoastResolution>(resolution));
  if (!result.fParseOk) {
    const QString why = QString("%1: %2").arg(name, QString::fromStdString(result.fErrorMessage));
    if (OnDebugMessage) OnDebugMessage(why);
    if (resolution == crHigh && OnHighResChartFailed) OnHighResChartFailed(why);
    return;
  }
  SetCoastline(static_cast<TCoastResolution>(resolution), std::move(list));
  fDoc.AddChartFile(name);  // each start wrote the chart entries once more
  if (OnDebugMessage)
    OnDebugMessage(QString("%1: %2 polygons").arg(name).arg(result.Stats.PolygonsKept));
  if (resolution == crHigh && OnHighResChartLoaded) OnHighResChartLoaded();
}

void TfmxLogCarta::SetCoastline(TCoastResolution r, std::shared_ptr<const TCoastline> aList) {
  fCoastlines.List(r) = std::move(aList);
  fCoastObjects[r].clear();
  fCoastObjectsBuilt[r] = false;
  if (r == crHigh) {
    fCopyObjects.clear();
    fDrawingCopy.ResetPolyCache();
    fDrawingCopy.fExists = false;
  }
  FullRebuildNeeded();
}

void TfmxLogCarta::MakeClippedMap(double latMin, double lonMin, double latMax, double lonMax,
                                  TChtPolygonCache& aPolyCache) const {
  if (!fCoastlines.fCHTVectorChart_Hi) return;
  ::MakeClippedMap(latMin, lonMin, latMax, lonMax, *fCoastlines.fCHTVectorChart_Hi, aPolyCache);
}

const TChtObjectList* TfmxLogCarta::CoastObjectsToDraw() {
  const TEscalaCarta& e = fChart.Escala;
  TCoastResolution r;
  auto list = fCoastlines.ListToDraw(e.NGLon, e.NGLat, r);
  if (!list) return nullptr;
  fDrawnResolution = r;
  if (r == crHigh) {
    // The copy is clipped to about twice the view and reused while the view stays inside it.
    if (!fDrawingCopy.IsValidFor(e.LonMn, e.LatMn, e.LonMx, e.LatMx)) {
      fDrawingCopy.Rebuild(*list, e.LonMn, e.LatMn, e.LonMx, e.LatMx);
      fCopyObjects = CoastlineToChartObjects(fDrawingCopy.fCHTPolyCache, &fChart);
      RecolourCoast(kCoastLandColor, fChart.fDefaultLandColor, kCoastLandColor,
                    fChart.fDefaultShoreColor);
    }
    return &fCopyObjects;
  }
  if (!fCoastObjectsBuilt[r]) {
    fCoastObjects[r] = CoastlineToChartObjects(*list, &fChart);
    fCoastObjectsBuilt[r] = true;
    RecolourCoast(kCoastLandColor, fChart.fDefaultLandColor, kCoastLandColor,
                  fChart.fDefaultShoreColor);
  }
  return &fCoastObjects[r];
}

void TfmxLogCarta::RecolourCoast(uint32_t oldLand, uint32_t newLand, uint32_t oldShore,
                                 uint32_t newShore) {
  // Only land keeps the default colours: lakes, islands in lakes and ice keep their own.
  auto recolour = [&](TChtObjectList& l) {
    for (auto& o : l)
      if (auto* p = dynamic_cast<TChtPolygon*>(o.get()); p && p->DefaultColors) {
        if (p->BGColor == oldLand || p->BGColor == kCoastLandColor) p->BGColor = newLand;
        if (p->Color == oldShore || p->Color == kCoastLandColor) p->Color = newShore;
      }
  };
  for (auto& l : fCoastObjects) recolour(l);
  recolour(fCopyObjects);
}

// ------------------------------------------------------------------ view

void TfmxLogCarta::ScaleChanged() {
  if (OnChangeScale) OnChangeScale(fChart.Escala.LatC, fChart.Escala.LonC);
  // A bitmap that was up to date needs no erase: the paint scrolls it (see Redraw).
  const bool upToDate = (!fErase && !fRemap) || fMovedOnly;
  FullRebuildNeeded();
  if (upToDate) {
    fMovedOnly = true;
    fErase = false;
  }
}

void TfmxLogCarta::InitEscala(double aLonC, double aLatC, double aNGLon) {
  fChart.Escala.InitEscala(aLonC, aLatC, aNGLon);
  ScaleChanged();
}

void TfmxLogCarta::CenterAt(double aLatC, double aLonC) {
  fChart.Escala.InitEscala(aLonC, aLatC, fChart.Escala.NGLon);
  ScaleChanged();
}

void TfmxLogCarta::CenterAtGPSLastKnownPosition() {
  if (fGPSLat == 0 && fGPSLon == 0) return;
  CenterAt(fGPSLat, fGPSLon);
}

void TfmxLogCarta::DoZoomIn() {
  if (fChart.Escala.ZoomIn(1.5)) {
    fChart.Escala.RecalcEscala();
    FullRebuildNeeded();
  }
}

void TfmxLogCarta::DoZoomOut() {
  if (fChart.Escala.ZoomOut(1.5)) {
    fChart.Escala.RecalcEscala();
    FullRebuildNeeded();
  }
}

void TfmxLogCarta::ZoomAndCenter(bool bZoomOut, double K, double aLatC, double aLonC) {
  const bool changed = bZoomOut ? fChart.Escala.ZoomOut(K) : fChart.Escala.ZoomIn(K);
  if (!changed) return;
  InitEscala(aLonC, aLatC, fChart.Escala.NGLon);
}

QPointF TfmxLogCarta::LatLonToScreen(double aLat, double aLon) const {
  double x, y;
  fChart.Escala.World2Screen(aLat, aLon, x, y);
  return {x, y};
}

void TfmxLogCarta::GestureStep(QPointF P, double dP, QPointF Q, double dQ) {
  if (dP == 0 || dQ == 0) return;
  TEscalaCarta& e = fChart.Escala;
  if (e.W <= 0 || e.H <= 0) return;
  const double nLon = e.NGLon * dP / dQ, nLat = e.NGLat * dP / dQ;
  // The corner that keeps the position under P at Q (x grows as the longitude falls).
  const double lonMx = e.LonMx + (Q.x() * nLon - P.x() * e.NGLon) / e.W;
  const double latMx = e.LatMx + (Q.y() * nLat - P.y() * e.NGLat) / e.H;
  double lonC = lonMx - nLon / 2;
  const double latC = std::clamp(latMx - nLat / 2, -89.0, 89.0);
  if (lonC > 180) lonC -= 360;
  if (lonC < -180) lonC += 360;
  InitEscala(lonC, latC, std::clamp(nLon, 0.05, 350.0));
}

// ------------------------------------------------------------------ redraw

void TfmxLogCarta::FullRebuildNeeded() {
  fMovedOnly = false;
  fRemap = true;
  fErase = true;
  update();
}

void TfmxLogCarta::SetScreenScale(float s) {
  fScreenScale = s > 0 ? s : 1;
  fScreenScaleFixed = true;
  FullRebuildNeeded();
}

void TfmxLogCarta::SetAntialias(bool b) {
  if (b == fAntialias) return;
  fAntialias = b;
  FullRebuildNeeded();
}

void TfmxLogCarta::DrawLayers(IChtCanvas& aCanvas, bool Remap, bool bFillSea) {
  fChart.Canvas = &aCanvas;
  fChart.WindGridAlpha = fWinds.Display.fWindGridAlpha;
  fChart.WindOutlines = fWinds.Display.fWindOutlines;
  if (bFillSea) {
    aCanvas.SetFill(fChart.fSeaColor);
    aCanvas.DrawPolygon({{0, 0}, {float(aCanvas.Width()), 0},
                         {float(aCanvas.Width()), float(aCanvas.Height())},
                         {0, float(aCanvas.Height())}},
                        true, false);
  }
  const TChtObjectList* land = CoastObjectsToDraw();
  const TDateTime now = NowUTC();
  for (double b : fChart.Escala.DrawingPasses()) {
    fChart.Escala.SetDisplacement(b);
    if (land)
      for (const auto& o : *land) o->Draw(fChart, Remap);
    fWinds.DrawGrids(fChart, Remap, now);
    for (const TChtObjectList* list : {&fDoc.Routes, &fDoc.Tracks, &fDoc.Objetos})
      for (const auto& o : *list) o->Draw(fChart, Remap);
    aCanvas.SetStroke(fChart.fGridColor, 1);
    fChart.Escala.DesenhaGrid(aCanvas);
    fCurrentRoute->Draw(fChart, Remap);
    fCurrentTrack->Draw(fChart, Remap);
    if (fHasBoat) fGPSPos->Draw(fChart, Remap);
  }
  fChart.Escala.SetDisplacement(0);
  if (fWinds.Display.fWindField) fWinds.DrawWindField(fChart);
  fChart.Canvas = nullptr;
}

QRegion TfmxLogCarta::ScrollKeptBitmap() {
  // Edges drawn again after every scroll: the grid's labels along the top and left edges, its
  // ticks on all four, and the forecast box near the bottom right (control pixels).
  constexpr int kTopBand = 24, kLeftBand = 64, kTickBand = 8;
  constexpr int kForecastBoxW = 320, kForecastBoxH = 64;
  // A step may leave the old parts this far (pixels) from where the new view has them, and
  // all steps together this far before a full redraw.
  constexpr double kMaxStepDrift = 0.1, kMaxDrift = 0.5;
  const TEscalaCarta& e = fChart.Escala;
  const TDrawnView& d = fDrawnView;
  if (d.W != e.W || d.H != e.H || d.PixLon <= 0 || d.PixLat <= 0 || e.W <= 0 || e.H <= 0)
    return {};
  // Where the old bitmap's corners belong in the new view.
  auto moved = [&](double x, double y, double& nx, double& ny) {
    nx = (e.LonMx - (d.LonMx - x / d.PixLon)) * e.Pix_GLon;
    ny = (e.LatMx - (d.LatMx - y / d.PixLat)) * e.Pix_GLat;
  };
  double x0, y0, x1, y1;
  moved(0, 0, x0, y0);
  moved(e.W, e.H, x1, y1);
  const double dx = std::round(x0), dy = std::round(y0);
  // A change of scale shows as corners that moved apart.
  const double drift = std::max({std::fabs(x0 - dx), std::fabs(y0 - dy),
                                 std::fabs(x1 - e.W - dx), std::fabs(y1 - e.H - dy)});
  if (drift > kMaxStepDrift || fScrollError + drift > kMaxDrift) return {};
  const int sx = int(dx), sy = int(dy);
  if (std::abs(sx) >= e.W / 2 || std::abs(sy) >= e.H / 2) return {};
  // Device pixels: the bitmap may be larger than the control; a shift must be whole in both.
  const int dsx = int(std::lround(sx * fScreenScale)), dsy = int(std::lround(sy * fScreenScale));
  if (dsx != sx * fScreenScale || dsy != sy * fScreenScale) return {};
  fScrollError += drift;
  const int bw = fBitmap.width(), bh = fBitmap.height();
  const qsizetype bpl = fBitmap.bytesPerLine();
  uchar* bits = fBitmap.bits();
  const int rowBytes = (bw - std::abs(dsx)) * 4;
  const int srcX = dsx < 0 ? -dsx : 0, dstX = dsx > 0 ? dsx : 0;
  auto copyRow = [&](int from, int to) {
    std::memmove(bits + to * bpl + dstX * 4, bits + from * bpl + srcX * 4, size_t(rowBytes));
  };
  if (dsy > 0)
    for (int y = bh - 1; y >= dsy; --y) copyRow(y - dsy, y);
  else
    for (int y = 0; y < bh + dsy; ++y) copyRow(y - dsy, y);
  const int W = e.W, H = e.H;
  QRegion r;
  if (sx > 0) r += QRect(0, 0, sx, H);
  if (sx < 0) r += QRect(W + sx, 0, -sx, H);
  if (sy > 0) r += QRect(0, 0, W, sy);
  if (sy < 0) r += QRect(0, H + sy, W, -sy);
  // The edges' old pictures moved inwards by the shift: the bands reach that much further.
  const int ax = std::abs(sx), ay = std::abs(sy);
  r += QRect(0, 0, W, kTopBand + ay);
  r += QRect(0, 0, kLeftBand + ax, H);
  r += QRect(0, H - kTickBand - ay, W, kTickBand + ay);
  r += QRect(W - kTickBand - ax, 0, kTickBand + ax, H);
  if (!fWinds.fWindGrids.empty())
    r += QRect(W - kForecastBoxW - ax, H - kForecastBoxH - ay, kForecastBoxW + ax, kForecastBoxH + ay);
  return r;
}

void TfmxLogCarta::Redraw(bool Erase, bool Remap, QPainter* aTarget) {
  const QSize want(int(std::lround(width() * fScreenScale)), int(height() * fScreenScale));
  bool resized = false;
  // A hidden control gets its resize event only when shown: the scale follows the size here.
  if ((fChart.Escala.W != width() || fChart.Escala.H != height()) && width() > 0 && height() > 0) {
    fChart.Escala.SetSize(width(), height());
    Erase = Remap = true;
  }
  if (fBitmap.size() != want && want.width() > 0 && want.height() > 0) {
    fBitmap = QImage(want, QImage::Format_ARGB32_Premultiplied);
    fBitmap.setDevicePixelRatio(fScreenScale);
    resized = true;
    Erase = Remap = true;
  }
  if (resized || Erase || Remap) {
    QElapsedTimer t;
    t.start();
    // A pan by whole pixels moves the bitmap and draws only what it uncovers; asking for an
    // erase always redraws everything.
    const bool scroll = !resized && !Erase && Remap && fMovedOnly;
    const QRegion strips = scroll ? ScrollKeptBitmap() : QRegion();
    QPainter p(&fBitmap);
    if (p.isActive()) {
      if (!strips.isEmpty()) {
        p.setClipRegion(strips);
        p.fillRect(strips.boundingRect(), QColor::fromRgba(fChart.fSeaColor));
        ++fScrolls;
      } else {
        fScrollError = 0;
        p.fillRect(QRectF(0, 0, width(), height()), QColor::fromRgba(fChart.fSeaColor));
      }
      // While a drag moves the chart it is drawn aliased (a third of the time); the release
      // redraws it smooth.
      TQPainterCanvas canvas(p, width(), height(), &fIcons, fAntialias && !fDraggingChart);
      DrawLayers(canvas, Remap, false);
      ++fFullRedraws;
      if (OnRedrawChart) OnRedrawChart();
    }
    p.end();
    const TEscalaCarta& e = fChart.Escala;
    fDrawnView = {e.LonMx, e.LatMx, e.Pix_GLon, e.Pix_GLat, e.W, e.H};
    fLastRedrawMs = double(t.nsecsElapsed()) / 1e6;
  }
  if (aTarget) {
    aTarget->drawImage(QRectF(0, 0, width(), height()), fBitmap);
    PaintOverlays(*aTarget);
    ++fPresents;
  }
  fErase = fRemap = false;
}

void TfmxLogCarta::paintEvent(QPaintEvent*) {
  if (!fScreenScaleFixed) {
    const float dpr = float(devicePixelRatioF());
    if (dpr != fScreenScale) {
      fScreenScale = dpr;
      fErase = fRemap = true;
    }
  }
  QPainter p(this);
  Redraw(fErase, fRemap, &p);
}

void TfmxLogCarta::resizeEvent(QResizeEvent*) {
  if (width() != 0 && height() != 0) {
    fChart.Escala.SetSize(width(), height());
    fErase = fRemap = true;
  }
}

// ------------------------------------------------------------------ colours and winds

void TfmxLogCarta::SetSeaColor(uint32_t c) {
  if (c == fChart.fSeaColor) return;
  fChart.fSeaColor = c;
  FullRebuildNeeded();
}

void TfmxLogCarta::SetGridColor(uint32_t c) {
  if (c == fChart.fGridColor) return;
  fChart.fGridColor = c;
  FullRebuildNeeded();
}

void TfmxLogCarta::SetDefaultLandColor(uint32_t c) {
  if (c == fChart.fDefaultLandColor) return;
  RecolourCoast(fChart.fDefaultLandColor, c, fChart.fDefaultShoreColor, fChart.fDefaultShoreColor);
  fChart.fDefaultLandColor = c;
  FullRebuildNeeded();
}

void TfmxLogCarta::SetDefaultShoreColor(uint32_t c) {
  if (c == fChart.fDefaultShoreColor) return;
  RecolourCoast(fChart.fDefaultLandColor, fChart.fDefaultLandColor, fChart.fDefaultShoreColor, c);
  fChart.fDefaultShoreColor = c;
  FullRebuildNeeded();
}

void TfmxLogCarta::SetLegendVisibility(TLegendVisibility v) {
  if (v == fChart.LegendVisibility) return;
  fChart.LegendVisibility = v;
  FullRebuildNeeded();
}

void TfmxLogCarta::SetTWSDecimalPlaces(int32_t n) {
  if (n < 0 || n > 2 || n == fWinds.Display.fTWSDecimalPlaces) return;
  fWinds.Display.fTWSDecimalPlaces = n;
  FullRebuildNeeded();
}

void TfmxLogCarta::SetWindDisplay(const TWindDisplay& d) {
  TWindDisplay next = d;
  next.fCube = fWinds.Display.fCube;  // the cube is set through SetWindCube only
  if (next.fTWSDecimalPlaces < 0 || next.fTWSDecimalPlaces > 2)
    next.fTWSDecimalPlaces = fWinds.Display.fTWSDecimalPlaces;
  const TWindDisplay& o = fWinds.Display;
  const bool changed =
      o.fWindArrowMode != next.fWindArrowMode || o.fWindArrowTexts != next.fWindArrowTexts ||
      o.fWindFilterMinSpeed != next.fWindFilterMinSpeed ||
      o.fWindFilterMaxSpeed != next.fWindFilterMaxSpeed ||
      o.fUseColorGradient != next.fUseColorGradient || o.fWindShowGrids != next.fWindShowGrids ||
      o.fWindProporcionalSize != next.fWindProporcionalSize ||
      o.fWindsPaintRectangle != next.fWindsPaintRectangle || o.fWindOutlines != next.fWindOutlines ||
      o.fWindField != next.fWindField || o.fWindsPaintPolars != next.fWindsPaintPolars ||
      o.fWindsDrawBoatspeedScale != next.fWindsDrawBoatspeedScale ||
      o.fWindGridAlpha != next.fWindGridAlpha ||
      o.fWindArrowSizeFactor != next.fWindArrowSizeFactor ||
      o.fTWSDecimalPlaces != next.fTWSDecimalPlaces || o.fVMCSensibility != next.fVMCSensibility ||
      o.fPolars != next.fPolars;
  fWinds.Display = next;
  if (changed) FullRebuildNeeded();
}

void TfmxLogCarta::buildWindgridFromCube() {
  fWinds.buildWindgridFromCube(NowUTC());
  FullRebuildNeeded();
}

void TfmxLogCarta::SelectWindForecastTime(double aHours) {
  if (fWinds.SelectWindForecastTime(aHours)) FullRebuildNeeded();
}

void TfmxLogCarta::SetDestination(double aLat, double aLon) {
  fWinds.Display.fDestLat = aLat;
  fWinds.Display.fDestLon = aLon;
  for (auto& g : fWinds.fWindGrids)
    for (auto& p : g->fWindPts) p->InvalidateBestCourse();
  FullRebuildNeeded();
}

// ------------------------------------------------------------------ objects

TChtObject* TfmxLogCarta::FindRoute(const std::string& aName) const {
  for (const auto& o : fDoc.Routes)
    if (SameName(o->Name, aName)) return o.get();
  return nullptr;
}

TChtTrack* TfmxLogCarta::FindTrack(const std::string& aName) const {
  for (const auto& o : fDoc.Tracks)
    if (SameName(o->Name, aName))
      if (auto* t = dynamic_cast<TChtTrack*>(o.get())) return t;
  return nullptr;
}

TChtURLObject* TfmxLogCarta::FindMark(const std::string& aName) const {
  for (const auto& o : fDoc.Objetos)
    if (SameName(o->Name, aName))
      if (auto* m = dynamic_cast<TChtURLObject*>(o.get())) return m;
  return nullptr;
}

bool TfmxLogCarta::InsertTrackPoint(TChtTrack* aTrack, double aLat, double aLon,
                                    const std::string& aText, TDateTime aTime, bool bIsMyBoat) {
  const bool listed = std::any_of(fDoc.Tracks.begin(), fDoc.Tracks.end(),
                                  [&](const auto& o) { return o.get() == aTrack; });
  if (!aTrack || !(listed || aTrack == fCurrentTrack.get()))
    throw std::invalid_argument("invalid Track.");
  // A position off the globe would poison the track's box and every redraw after it.
  if (!std::isfinite(aLat) || !std::isfinite(aLon) || std::fabs(aLat) > 90) return false;
  if (aTrack->Count() > 0) {
    const TChtTrackPoint* last = aTrack->GetLastTrackPt();
    if (!(aTime > last->PosTime) || (last->Lat == aLat && last->Lon == aLon)) return false;
  }
  aTrack->InsertPoint(aLat, aLon, aTime, aText);
  TracksChanged = true;
  if (OnTrackChanged) OnTrackChanged(aTrack);
  if (bIsMyBoat) {
    fGPSLat = float(aLat);
    fGPSLon = float(aLon);
  }
  FullRebuildNeeded();
  return true;
}

bool TfmxLogCarta::AddPointToTrack(const QString& aTrackname, bool bIsMyBoat, TDateTime aPosTime,
                                   double aLat, double aLon, const QString& aPointText,
                                   QRgb aDefaultColor) {
  const std::string name = aTrackname.toStdString();
  TChtTrack* t = FindTrack(name);
  if (!t) {
    auto nt = std::make_unique<TChtTrack>(&fChart);
    nt->Name = name;
    nt->Color = aDefaultColor;
    nt->fShowBoat = nt->fShowText = nt->fShowWindArrow = true;
    t = nt.get();
    fDoc.Tracks.push_back(std::move(nt));
  }
  return InsertTrackPoint(t, aLat, aLon, aPointText.toStdString(), aPosTime, bIsMyBoat);
}

std::string TfmxLogCarta::FreeName(const char* aBase, const TChtObjectList& aList) const {
  for (int n = 1;; ++n) {
    const std::string name = aBase + std::to_string(n);
    if (std::none_of(aList.begin(), aList.end(), [&](const auto& o) { return o->Name == name; }))
      return name;
  }
}

void TfmxLogCarta::ClearTracks() {
  fCurrentTrack = std::make_unique<TChtTrack>(&fChart);
  fCurrentTrack->Name = FreeName("Track", fDoc.Tracks);
  if (!fDoc.Tracks.empty()) TracksChanged = true;
  fDoc.Tracks.clear();
  FullRebuildNeeded();
}

void TfmxLogCarta::ClearRoutes() {
  fCurrentRoute = std::make_unique<TChtRoute>(&fChart);
  fCurrentRoute->Name = FreeName("Route", fDoc.Routes);
  if (!fDoc.Routes.empty()) RoutesChanged = true;
  fDoc.Routes.clear();
  FullRebuildNeeded();
}

void TfmxLogCarta::ClearMarks() {
  if (!fDoc.Objetos.empty()) ObjetosChanged = true;
  fDoc.Objetos.clear();
  FullRebuildNeeded();
}

void TfmxLogCarta::DeleteTrack(TChtObject* aTrack) {
  auto it = std::find_if(fDoc.Tracks.begin(), fDoc.Tracks.end(),
                         [&](const auto& o) { return o.get() == aTrack; });
  if (it == fDoc.Tracks.end()) return;
  fDoc.Tracks.erase(it);
  TracksChanged = true;
  FullRebuildNeeded();
}

void TfmxLogCarta::InsertMark(const QString& aName, double aLat, double aLon, int aIcon) {
  const std::string name = aName.toStdString();
  const std::string icon = aIcon >= 0 && aIcon < IconNameCount() ? IconName(aIcon) : "";
  std::erase_if(fDoc.Objetos, [&](const auto& o) {
    return o->Name == name && dynamic_cast<TChtURLObject*>(o.get());
  });
  fDoc.Objetos.push_back(std::make_unique<TChtURLObject>(&fChart, aLat, aLon, 0, "", name, icon));
  ObjetosChanged = true;
  FullRebuildNeeded();
}

void TfmxLogCarta::DeleteMarksStartedBy(const std::string& aPrefix) {
  std::erase_if(fDoc.Objetos, [&](const auto& o) { return o->Name.starts_with(aPrefix); });
}

void TfmxLogCarta::DeleteMarks(const QString& aPrefix) {
  DeleteMarksStartedBy(aPrefix.toStdString());
  // The main window removes gates and expects them gone from the screen.
  FullRebuildNeeded();
}

void TfmxLogCarta::SetBoatPosition(double aLat, double aLon) {
  fHasBoat = true;
  fGPSPos->fVisible = true;
  fGPSPos->fLat = aLat;
  fGPSPos->fLon = aLon;
  fGPSPos->LatMin = fGPSPos->LatMax = aLat;
  fGPSPos->LonMin = fGPSPos->LonMax = aLon;
  fGPSLat = float(aLat);
  fGPSLon = float(aLon);
  FullRebuildNeeded();
}

// ------------------------------------------------------------------ state

void TfmxLogCarta::SavePropsToIni(QSettings& aIF) const {
  const TWindDisplay& d = fWinds.Display;
  aIF.beginGroup(kSection);
  aIF.setValue("WindArrowMode", int(d.fWindArrowMode));
  aIF.setValue("WindArrowTexts", int(d.fWindArrowTexts));
  aIF.setValue("WindArrowSizeFactor", double(d.fWindArrowSizeFactor));
  aIF.setValue("WindGridAlpha", int(d.fWindGridAlpha));
  aIF.setValue("WindsPaintRectangle", d.fWindsPaintRectangle);
  aIF.setValue("WindOutlines", d.fWindOutlines);
  aIF.setValue("WindField", d.fWindField);
  aIF.setValue("ShowGrid", fChart.Escala.ShowGrid());
  aIF.setValue("WindShowGrids", d.fWindShowGrids);
  aIF.endGroup();
}

void TfmxLogCarta::ReadPropsFromIni(QSettings& aIF) {
  TWindDisplay& d = fWinds.Display;
  aIF.beginGroup(kSection);
  // A value out of range (an edited file) keeps the current one.
  const int mode = aIF.value("WindArrowMode", int(d.fWindArrowMode)).toInt();
  if (mode >= wamArrow && mode <= wamNothing) d.fWindArrowMode = TWindArrowMode(mode);
  d.fWindArrowTexts =
      TWindArrowTextSet(aIF.value("WindArrowTexts", int(d.fWindArrowTexts)).toInt() & 0x1F);
  const double f = aIF.value("WindArrowSizeFactor", double(d.fWindArrowSizeFactor)).toDouble();
  if (std::isfinite(f) && f > 0 && f < 100) d.fWindArrowSizeFactor = float(f);
  d.fWindGridAlpha = uint8_t(std::clamp(aIF.value("WindGridAlpha", int(d.fWindGridAlpha)).toInt(), 0, 255));
  d.fWindsPaintRectangle = aIF.value("WindsPaintRectangle", d.fWindsPaintRectangle).toBool();
  d.fWindOutlines = aIF.value("WindOutlines", d.fWindOutlines).toBool();
  d.fWindField = aIF.value("WindField", d.fWindField).toBool();
  fChart.Escala.SetShowGrid(aIF.value("ShowGrid", fChart.Escala.ShowGrid()).toBool());
  d.fWindShowGrids = aIF.value("WindShowGrids", d.fWindShowGrids).toBool();
  aIF.endGroup();
}

// ------------------------------------------------------------------ gestures and mouse

bool TfmxLogCarta::event(QEvent* e) {
  if (e->type() == QEvent::Gesture) return GestureEvent(static_cast<QGestureEvent*>(e));
  return QWidget::event(e);
}

bool TfmxLogCarta::GestureEvent(QGestureEvent* e) {
  if (auto* pinch = static_cast<QPinchGesture*>(e->gesture(Qt::PinchGesture))) {
    const QPointF at = mapFromGlobal(pinch->centerPoint());
    // The pinch's scale stands for the distance between the fingers.
    const double dist = pinch->totalScaleFactor();
    if (pinch->state() == Qt::GestureStarted) {
      fLastZoomLocation = at;
      fLastZoomDistance = dist;
    } else if (pinch->state() == Qt::GestureUpdated) {
      if (fLastZoomLocation.isNull()) fLastZoomLocation = at;
      if (fLastZoomDistance == 0) fLastZoomDistance = dist;
      GestureStep(fLastZoomLocation, fLastZoomDistance, at, dist);
      fLastZoomLocation = at;
      fLastZoomDistance = dist;
    }
  }
  if (auto* pan = static_cast<QPanGesture*>(e->gesture(Qt::PanGesture))) {
    const QPointF at = fLastPanLocation + pan->delta();
    if (pan->state() == Qt::GestureStarted) {
      fLastPanLocation = QPointF(0, 0);
    } else if (pan->state() == Qt::GestureUpdated) {
      GestureStep(fLastPanLocation, 1, at, 1);
      fLastPanLocation = at;
    }
  }
  e->accept();
  return true;
}

void TfmxLogCarta::wheelEvent(QWheelEvent* e) {
  const int dy = e->angleDelta().y();
  if (dy == 0) return;
  const double K = std::pow(kWheelZoom, dy / 120.0);
  if (fChart.Escala.ZoomAt(K, e->position().x(), e->position().y())) ScaleChanged();
}
