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
#include <cmath>
#include <cstring>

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
// The land colour of level-1 coastline polygons as read.
constexpr uint32_t kCoastLandColor = 0xFFCD853F;
constexpr const char* kSection = "Chart";

}  // namespace

TfmxLogCarta::TfmxLogCarta(QWidget* parent, std::shared_ptr<TChartModel> aModel)
    : QWidget(parent), fModel(aModel ? std::move(aModel) : std::make_shared<TChartModel>()) {
  setMinimumSize(200, 150);
  setAttribute(Qt::WA_OpaquePaintEvent);
  setFocusPolicy(Qt::ClickFocus);
  setMouseTracking(true);
  grabGesture(Qt::PinchGesture);
  grabGesture(Qt::PanGesture);
  fView.AdoptStyle(fModel->Chart());
  fListener = fModel->AddListener([this](TChartModelChange c) { ModelChanged(c); });
  if (!fModel->PostToOwner) {
    // Results reach the model on this thread; a result queued when this view is gone is dropped
    // with it.
    fPosts = true;
    QPointer<TfmxLogCarta> self(this);
    fModel->PostToOwner = [self](std::function<void()> aDelivery) {
      QObject* target = self.data();
      if (!target) return;
      QMetaObject::invokeMethod(target, std::move(aDelivery), Qt::QueuedConnection);
    };
  }
  fFixedTWA_Track = std::make_unique<TChtTrack>(&fModel->Chart());
  fIcons = MakeMarkIcons();
  if (RegisteredIconBitmaps() == 0)
    for (size_t i = 0; i < fIcons.size(); ++i) RegisterIconBitmap();
  const QScreen* s = screen();
  fScreenScale = s ? float(s->devicePixelRatio()) : 1.0f;
  fBitmap = QImage(10, 10, QImage::Format_ARGB32_Premultiplied);
  fBitmap.setDevicePixelRatio(fScreenScale);
  fView.Escala.SetSize(width(), height());
}

TfmxLogCarta::~TfmxLogCarta() {
  fModel->RemoveListener(fListener);
  if (fPosts) fModel->PostToOwner = nullptr;
  fView.Canvas = nullptr;
}

// ------------------------------------------------------------------ the model

void TfmxLogCarta::ModelChanged(TChartModelChange aChange) {
  if (aChange == cmRepaint) {
    update();
    return;
  }
  if (aChange == cmCoastline) CoastlinesChanged();
  FullRebuildNeeded();
}

void TfmxLogCarta::CoastlinesChanged() {
  // Which list changed is not said: every list this view made is made again on its next draw.
  for (auto& l : fCoastObjects) l.clear();
  fCoastObjectsBuilt = {false, false, false};
  fCopyObjects.clear();
  fDrawingCopy.ResetPolyCache();
  fDrawingCopy.fExists = false;
}

void TfmxLogCarta::WaitForChartLoad() {
  fModel->WaitForChartLoad();
  QCoreApplication::sendPostedEvents(this);
  QCoreApplication::processEvents();
}

const TChtObjectList* TfmxLogCarta::CoastObjectsToDraw() {
  const TEscalaCarta& e = fView.Escala;
  TCoastResolution r;
  auto list = fModel->Coastlines().ListToDraw(e.NGLon, e.NGLat, r);
  if (!list) return nullptr;
  fDrawnResolution = r;
  if (r == crHigh) {
    // The copy is clipped to about twice the view and reused while the view stays inside it.
    if (!fDrawingCopy.IsValidFor(e.LonMn, e.LatMn, e.LonMx, e.LatMx)) {
      fDrawingCopy.Rebuild(*list, e.LonMn, e.LatMn, e.LonMx, e.LatMx);
      fCopyObjects = CoastlineToChartObjects(fDrawingCopy.fCHTPolyCache, &fView);
      RecolourCoast(kCoastLandColor, fCoastLand, kCoastLandColor, fCoastShore);
    }
    return &fCopyObjects;
  }
  if (!fCoastObjectsBuilt[r]) {
    fCoastObjects[r] = CoastlineToChartObjects(*list, &fView);
    fCoastObjectsBuilt[r] = true;
    RecolourCoast(kCoastLandColor, fCoastLand, kCoastLandColor, fCoastShore);
  }
  return &fCoastObjects[r];
}

void TfmxLogCarta::RecolourCoast(uint32_t oldLand, uint32_t newLand, uint32_t oldShore,
                                 uint32_t newShore) {
  // Only land keeps the default colours: lakes, islands in lakes and ice keep their own.
  auto recolour = [&](TChtObjectList& l) {
    // A polygon is repainted if it has the previous default or the colour as read, which covers
    // lists built before and after the last colour change.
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
  if (OnChangeScale) OnChangeScale(fView.Escala.LatC, fView.Escala.LonC);
  // A bitmap that was up to date needs no erase: the paint scrolls it (see Redraw).
  const bool upToDate = (!fErase && !fRemap) || fMovedOnly;
  FullRebuildNeeded();
  if (upToDate) {
    fMovedOnly = true;
    fErase = false;
  }
}

void TfmxLogCarta::InitEscala(TLatLon aCentre, double aNGLon) {
  fView.Escala.InitEscala(aCentre, aNGLon);
  ScaleChanged();
}

void TfmxLogCarta::CenterAt(TLatLon aCentre) {
  fView.Escala.InitEscala(aCentre, fView.Escala.NGLon);
  ScaleChanged();
}

void TfmxLogCarta::CenterAtGPSLastKnownPosition() {
  if (fModel->GPSLat() == 0 && fModel->GPSLon() == 0) return;
  CenterAt({fModel->GPSLat(), fModel->GPSLon()});
}

void TfmxLogCarta::DoZoomIn() {
  if (fView.Escala.ZoomIn(1.5)) {
    fView.Escala.RecalcEscala();
    FullRebuildNeeded();
  }
}

void TfmxLogCarta::DoZoomOut() {
  if (fView.Escala.ZoomOut(1.5)) {
    fView.Escala.RecalcEscala();
    FullRebuildNeeded();
  }
}

void TfmxLogCarta::ZoomAndCenter(bool bZoomOut, double K, TLatLon aCentre) {
  const bool changed = bZoomOut ? fView.Escala.ZoomOut(K) : fView.Escala.ZoomIn(K);
  if (!changed) return;
  InitEscala(aCentre, fView.Escala.NGLon);
}

QPointF TfmxLogCarta::LatLonToScreen(TLatLon aPos) const {
  const TPixelXY p = fView.Escala.World2Screen(aPos);
  return {p.x, p.y};
}

TLatLon TfmxLogCarta::ScreenToLatLon(QPointF aPt) const {
  return fView.Escala.Screen2World(aPt.x(), aPt.y());
}

void TfmxLogCarta::GestureStep(QPointF P, double dP, QPointF Q, double dQ) {
  if (dP == 0 || dQ == 0) return;
  TEscalaCarta& e = fView.Escala;
  if (e.W <= 0 || e.H <= 0) return;
  const double nLon = e.NGLon * dP / dQ, nLat = e.NGLat * dP / dQ;
  // The corner that keeps the position under P at Q (x grows as the longitude falls).
  const double lonMx = e.LonMx + (Q.x() * nLon - P.x() * e.NGLon) / e.W;
  const double latMx = e.LatMx + (Q.y() * nLat - P.y() * e.NGLat) / e.H;
  double lonC = lonMx - nLon / 2;
  const double latC = std::clamp(latMx - nLat / 2, -89.0, 89.0);
  if (lonC > 180) lonC -= 360;
  if (lonC < -180) lonC += 360;
  InitEscala({latC, lonC}, std::clamp(nLon, 0.05, 350.0));
  UserMovedView();
}

// ------------------------------------------------------------------ redraw

void TfmxLogCarta::FullRebuildNeeded() {
  // Cancels a pending scroll: something other than the position has changed, so the old pixels are
  // no use. ScaleChanged sets the flag again afterwards when a move is all that happened.
  fMovedOnly = false;
  fRemap = true;
  fErase = true;
  update();
}

void TfmxLogCarta::SetScreenScale(float s) {
  fScreenScale = s > 0 ? s : 1;
  // From now on paintEvent no longer follows the screen's own pixel ratio.
  fScreenScaleFixed = true;
  FullRebuildNeeded();
}

void TfmxLogCarta::SetAntialias(bool b) {
  if (b == fAntialias) return;
  fAntialias = b;
  FullRebuildNeeded();
}

void TfmxLogCarta::DrawLayers(IChtCanvas& aCanvas, bool Remap, bool bFillSea) {
  TChartModel& m = *fModel;
  fView.AdoptStyle(m.Chart());
  if (fCoastLand != fView.fDefaultLandColor || fCoastShore != fView.fDefaultShoreColor) {
    RecolourCoast(fCoastLand, fView.fDefaultLandColor, fCoastShore, fView.fDefaultShoreColor);
    fCoastLand = fView.fDefaultLandColor;
    fCoastShore = fView.fDefaultShoreColor;
  }
  TChartWinds& winds = m.Winds();
  const TChtDocument& doc = m.Document();
  fView.Canvas = &aCanvas;
  fView.WindGridAlpha = winds.Display.fWindGridAlpha;
  fView.WindOutlines = winds.Display.fWindOutlines;
  if (bFillSea) {
    aCanvas.SetFill(fView.fSeaColor);
    aCanvas.DrawPolygon({{0, 0}, {float(aCanvas.Width()), 0},
                         {float(aCanvas.Width()), float(aCanvas.Height())},
                         {0, float(aCanvas.Height())}},
                        true, false);
  }
  const TChtObjectList* land = CoastObjectsToDraw();
  const TDateTime now = NowUTC();
  for (double b : fView.Escala.DrawingPasses()) {
    fView.Escala.SetDisplacement(b);
    if (land)
      for (const auto& o : *land) o->Draw(fView, Remap);
    for (const auto& o : m.LayerObjects()) o->Draw(fView, Remap);
    winds.DrawGrids(fView, Remap, now);
    for (const TChtObjectList* list : {&doc.Routes, &doc.Tracks, &doc.Objetos})
      for (const auto& o : *list) o->Draw(fView, Remap);
    aCanvas.SetStroke(fView.fGridColor, 1);
    fView.Escala.fGridLabelColor = fView.fGridColor;  // the labels ignored the chart's colour
    fView.Escala.DesenhaGrid(aCanvas);
    m.CurrentRoute()->Draw(fView, Remap);
    m.CurrentTrack()->Draw(fView, Remap);
    if (m.HasBoat()) m.BoatMarker().Draw(fView, Remap);
  }
  fView.Escala.SetDisplacement(0);
  if (winds.Display.fWindField) winds.DrawWindField(fView);
  fView.Canvas = nullptr;
  // Lists this pass did not draw (gone, or out of view) give their places up.
  fView.Places().EndPass();
}

QRegion TfmxLogCarta::ScrollKeptBitmap() {
  // Edges drawn again after every scroll: the grid's labels along the top and left edges, its
  // ticks on all four, and the forecast box near the bottom right (control pixels).
  constexpr int kTopBand = 24, kLeftBand = 64, kTickBand = 8;
  constexpr int kForecastBoxW = 320, kForecastBoxH = 64;
  // A step may leave the old parts this far (pixels) from where the new view has them, and
  // all steps together this far before a full redraw.
  constexpr double kMaxStepDrift = 0.1, kMaxDrift = 0.5;
  const TEscalaCarta& e = fView.Escala;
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
  // The edges' old pictures moved inwards by the shift: the bands reach that much further. The
  // longitude labels and the ticks along the top and bottom follow their meridians across the
  // screen and only stay at the edge as the view moves up or down: a shift across alone moves
  // them where they belong. So do the latitude labels and the side ticks with a shift up or down.
  const int ax = std::abs(sx), ay = std::abs(sy);
  if (sy != 0) {
    r += QRect(0, 0, W, kTopBand + ay);
    r += QRect(0, H - kTickBand - ay, W, kTickBand + ay);
  }
  if (sx != 0) {
    r += QRect(0, 0, kLeftBand + ax, H);
    r += QRect(W - kTickBand - ax, 0, kTickBand + ax, H);
  }
  if (!fModel->Winds().fWindGrids.empty())
    r += QRect(W - kForecastBoxW - ax, H - kForecastBoxH - ay, kForecastBoxW + ax, kForecastBoxH + ay);
  return r;
}

void TfmxLogCarta::Redraw(bool Erase, bool Remap, QPainter* aTarget) {
  const QSize want(int(std::lround(width() * fScreenScale)), int(height() * fScreenScale));
  bool resized = false;
  // A hidden control gets its resize event only when shown: the scale follows the size here.
  if ((fView.Escala.W != width() || fView.Escala.H != height()) && width() > 0 && height() > 0) {
    fView.Escala.SetSize(width(), height());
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
        p.fillRect(strips.boundingRect(), QColor::fromRgba(fModel->Chart().fSeaColor));
        ++fScrolls;
      } else {
        fScrollError = 0;
        p.fillRect(QRectF(0, 0, width(), height()), QColor::fromRgba(fModel->Chart().fSeaColor));
      }
      // While a drag moves the chart it is drawn aliased (a third of the time); the release
      // redraws it smooth.
      TQPainterCanvas canvas(p, width(), height(), &fIcons, fAntialias && !fDraggingChart);
      DrawLayers(canvas, Remap, false);
      ++fFullRedraws;
      if (OnRedrawChart) OnRedrawChart();
    }
    p.end();
    const TEscalaCarta& e = fView.Escala;
    fDrawnView = {e.LonMx, e.LatMx, e.Pix_GLon, e.Pix_GLat, e.W, e.H};
    fLastRedrawMs = double(t.nsecsElapsed()) / 1e6;
  }
  if (aTarget) {
    // An opaque sea leaves every pixel of the bitmap opaque: copied rather than blended.
    const bool opaque = qAlpha(fModel->Chart().fSeaColor) == 255;
    const QPainter::CompositionMode mode = aTarget->compositionMode();
    if (opaque && mode == QPainter::CompositionMode_SourceOver)
      aTarget->setCompositionMode(QPainter::CompositionMode_Source);
    aTarget->drawImage(QRectF(0, 0, width(), height()), fBitmap);
    aTarget->setCompositionMode(mode);
    PaintOverlays(*aTarget);
    ++fPresents;
  }
  fErase = fRemap = false;
}

void TfmxLogCarta::paintEvent(QPaintEvent*) {
  if (!fScreenScaleFixed) {
    // The ratio can change when the window moves to another screen, and the bitmap then has to be
    // made again at the new size.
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
    fView.Escala.SetSize(width(), height());
    fErase = fRemap = true;
  }
}

// ------------------------------------------------------------------ state

void TfmxLogCarta::SavePropsToIni(QSettings& aIF) const {
  const TWindDisplay& d = fModel->Winds().Display;
  aIF.beginGroup(kSection);
  aIF.setValue("WindArrowMode", int(d.fWindArrowMode));
  aIF.setValue("WindArrowTexts", int(d.fWindArrowTexts));
  aIF.setValue("WindArrowSizeFactor", double(d.fWindArrowSizeFactor));
  aIF.setValue("WindGridAlpha", int(d.fWindGridAlpha));
  aIF.setValue("WindsPaintRectangle", d.fWindsPaintRectangle);
  aIF.setValue("WindOutlines", d.fWindOutlines);
  aIF.setValue("WindField", d.fWindField);
  aIF.setValue("ShowGrid", fView.Escala.ShowGrid());
  aIF.setValue("WindShowGrids", d.fWindShowGrids);
  aIF.endGroup();
}

void TfmxLogCarta::ReadPropsFromIni(QSettings& aIF) {
  TWindDisplay& d = fModel->WindDisplay();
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
  fView.Escala.SetShowGrid(aIF.value("ShowGrid", fView.Escala.ShowGrid()).toBool());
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
  // The pan gesture moves the chart with the hand tool only: with the others a drag draws.
  auto* pan = static_cast<QPanGesture*>(e->gesture(Qt::PanGesture));
  if (pan && fFerramenta == fcHandDrag) {
    // The gesture starts once the fingers have moved a little: the offset (from where they
    // came down) counts that first move too; the deltas left it out and the chart lagged behind
    // the fingers.
    if (pan->state() == Qt::GestureStarted) fLastPanLocation = QPointF(0, 0);
    if (pan->state() == Qt::GestureStarted || pan->state() == Qt::GestureUpdated) {
      const QPointF at = pan->offset();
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
  // One 5% step per wheel event, whatever its size (a notch zoomed 1.2x), about the cursor.
  const double K = dy > 0 ? TEscalaCarta::kWheelZoomStep : 1 / TEscalaCarta::kWheelZoomStep;
  if (!fView.Escala.ZoomAt(K, e->position().x(), e->position().y())) return;
  ScaleChanged();
  UserMovedView();
}
