#pragma once
// The chart control: a view of a chart model (coastlines, document, winds). It keeps the view's
// scale and tools and draws the model in layers into an off-screen bitmap that it keeps between
// repaints. A paint redraws the bitmap
// only after a change (fErase/fRemap); any other paint copies the bitmap and paints the overlays
// (rubber band, hints) over it. Positions are degrees, longitude positive west.

#include <QColor>
#include <QImage>
#include <QPointF>
#include <QRegion>
#include <QString>
#include <QWidget>
#include <array>
#include <functional>
#include <memory>
#include <vector>

#include "chart/chart_file_layer.h"
#include "chart/chart_model.h"
#include "chart/chart_tool_kind.h"
#include "chart/chart_tools.h"
#include "chart/cht_chart.h"
#include "chart/cht_document.h"
#include "chart/cht_route.h"
#include "chart/cht_track.h"
#include "chart/coast_drawing_copy.h"
#include "chart/coastline_set.h"
#include "chart/marcador_de_posicao.h"
#include "chart/ui/string_list_hint.h"
#include "chart/wind_forecast_grid.h"
#include "util/date_time.h"

class QSettings;
class QGestureEvent;
namespace chart {
class TChtIsochroneSet;
}

class TfmxLogCarta : public QWidget {
 public:
  // A view of aModel (none: a model of its own). The first view of a model hands the coastline
  // loader's results to the user-interface thread.
  explicit TfmxLogCarta(QWidget* parent = nullptr,
                        std::shared_ptr<chart::TChartModel> aModel = nullptr);
  ~TfmxLogCarta() override;

  // ---- the model this view draws
  chart::TChartModel& Model() { return *fModel; }
  const chart::TChartModel& Model() const { return *fModel; }
  const std::shared_ptr<chart::TChartModel>& SharedModel() const { return fModel; }
  // Joins the model's coastline loaders and delivers what they read (tests and tools).
  void WaitForChartLoad();
  // The resolution the last redraw drew, and the drawing copy's rebuild count.
  TCoastResolution DrawnResolution() const { return fDrawnResolution; }
  int32_t CacheVersion() const { return fDrawingCopy.fCacheVersion; }

  // ---- the view
  chart::TEscalaCarta& Escala() { return fView.Escala; }
  const chart::TEscalaCarta& Escala() const { return fView.Escala; }
  // The view: centre (degrees, longitude positive west) and width in degrees of longitude.
  void InitEscala(TLatLon aCentre, double aNGLon);
  void CenterAt(TLatLon aCentre);
  void CenterAtGPSLastKnownPosition();
  void DoZoomIn();
  void DoZoomOut();
  void ZoomAndCenter(bool bZoomOut, double K, TLatLon aCentre);
  double CenterLat() const { return fView.Escala.LatC; }
  double CenterLon() const { return fView.Escala.LonC; }
  double WidthDeg() const { return fView.Escala.NGLon; }
  // The scale's conversions (no displacement added; the longitude back is normalised).
  QPointF LatLonToScreen(TLatLon aPos) const;
  TLatLon ScreenToLatLon(QPointF aPt) const;
  // One gesture step from P (distance dP) to Q (distance dQ): the point under P comes under Q
  // and the view scales by dP / dQ. Pan steps pass dP = dQ = 1.
  void GestureStep(QPointF P, double dP, QPointF Q, double dQ);
  void SetShowGrid(bool b) { fView.Escala.SetShowGrid(b); }
  bool ShowGrid() const { return fView.Escala.ShowGrid(); }

  // ---- redraw
  // fRemap and fErase set, then a repaint.
  void FullRebuildNeeded();
  // Draws the layers on aCanvas (the bitmap's canvas in a paint; a recorder in tests).
  // bFillSea: the sea first over the whole canvas; the redraw, which has filled its bitmap
  // already, leaves it out. The objects' screen places come from this view's placement, which
  // keeps them while neither the objects nor the view's scale change (a pan only shifts them).
  void DrawLayers(chart::IChtCanvas& aCanvas, bool Remap, bool bFillSea = true);
  // Redraws the bitmap when asked or needed, then presents it with the overlays on aTarget.
  void Redraw(bool Erase, bool Remap, QPainter* aTarget);
  const QImage& Bitmap() const { return fBitmap; }
  float ScreenScale() const { return fScreenScale; }
  void SetScreenScale(float s);  // tests and screenshots; a paint follows the screen otherwise
  // Smooth lines and texts (on by default); off draws long tracks several times faster.
  void SetAntialias(bool b);
  bool Antialias() const { return fAntialias; }
  int FullRedrawCount() const { return fFullRedraws; }
  // Where this view places the point lists it draws (a cache its redraws and picks fill).
  const chart::TChartPlacement& Placement() const { return fView.Places(); }
  int PresentCount() const { return fPresents; }
  double LastRedrawMs() const { return fLastRedrawMs; }

  // ---- drawing on the kept bitmap (until the next redraw); Estilo is a Qt::PenStyle
  // A 1.5 px line between two positions, clipped to the control.
  void Reta(int Estilo, double LatA, double LonA, double LatB, double LonB);
  void RetaVert(int Estilo, double Lon);   // top to bottom edge
  void RetaHoriz(int Estilo, double Lat);  // left to right edge
  // S in the grid colour, size 12, 2 px right of and below the position.
  void Escreve(const QString& S, double Lat, double Lon);
  // A yellow dot of radius 4 with one grid-coloured pixel at its centre, when on the control.
  void Bolinha(double Lat, double Lon);
  QRgb PenColor = 0xFF000000;  // the stroke colour of Reta, RetaVert and RetaHoriz

  // ---- tools (the mouse handlers and overlays live in fmx_log_carta_mouse/_overlays.cpp)
  void SetFerramenta(TTipoFerramentaCarta aTool);
  TTipoFerramentaCarta Ferramenta() const { return fFerramenta; }
  // Route tool: the route being drawn is confirmed; track tools: the track. Others: nothing.
  void OkRouteTrack();
  // Route tool: the route being drawn loses its points; track tools: the track's.
  void CancelRouteTrack();
  // The chart tool window shows its confirm/cancel buttons while this holds.
  bool DlgOkCancelRouteTrackVisible() const;
  // Once a second from the chart tool window: the ruler's readout times out.
  void OneSecondTimer();
  // Hands the object to OnEditChtObject (the editors live above the control).
  bool EditChtObject(chart::TChtObject* aObj);
  TChtLineSnapMode LineSnapMode() const { return fLineSnapMode; }
  void SetLineSnapMode(TChtLineSnapMode m) { fLineSnapMode = m; }
  int MeaPtCount() const { return fRuler.MeaPtCount; }
  bool DrawingRubberBand() const { return fDrawingRuberbandLine; }
  QPointF RubberBandStart() const { return {xmi, ymi}; }
  QPointF RubberBandEnd() const { return {xmf, ymf}; }
  bool ShowZoomDetail() const { return fShowZoomDetail; }
  const TStringListHint& MeasureToolHint() const { return fMeasureToolHint; }
  const TStringListHint& PointNameHint() const { return fPointNameHint; }
  chart::TChtTrack* FixedTWA_Track() const { return fFixedTWA_Track.get(); }
  chart::TChtTrackDesignMarks& DesignMarks() { return *fDesignMarks; }

  // ---- overlays (painted over the bitmap, no redraw)
  // How far from the left edge the parallels' labels reach: overlays at the chart's left keep
  // right of it.
  int LeftLabelsWidth() const;
  // Where the scale bar and its text are painted (empty when none is), right of the labels.
  QRectF ScaleBarRect() const;
  void SetRubberBand(bool bOn, QPointF aFrom = {}, QPointF aTo = {});
  void SetMeasureHint(const QString& aText, QPointF aAt, bool bVisible);
  void SetPointNameHint(const QString& aText, QPointF aAt, bool bVisible);

  // ---- the document's charts, view and colours (fmx_log_carta_documents.cpp)
  // The view (centre, width) and the chart colours go into the document, to be saved with it.
  void StoreViewInDocument();
  // After a document was read: each chart entry in file order loads its chart (LoadChartFile)
  // from its colours' defaults and applies its colours (0: not given); the last entry wins.
  // Throws what a chart file's reader throws (the entries before it stay applied).
  void ApplyDocumentCharts();
  void LoadChartFile(const chart::TChtFileObject& aEntry);
  // Empties the document: routes, tracks, marks, chart entries and file names, the document's
  // file name; the vector charts too unless the built-in coastlines are in use.
  void NewDesktop();
  // ".b" (a GSHHS file) or ".cht" (a vector chart layer) as the high-resolution chart, replacing
  // it or merged into it (a file already loaded is not read again); other extensions do
  // nothing. A relative name is taken from fCurrentDir. Throws "File <name> not found" or the
  // reader's error; the chart stays as it was then.
  void OpenChartFile(const std::string& aFileName, bool bMerge);
  // The file is among the document's chart files (names compared ignoring case).
  bool ChartFileLoaded(const std::string& aFileName) const;
  // The second half of OpenChartFile, for a layer read elsewhere (on a worker thread): its land
  // joins or replaces the high-resolution chart, its other objects the layer objects.
  void ApplyChartFileLayer(const std::string& aFileName, chart::TChartFileLayer aLayer,
                           bool bMerge);
  // The coastline files of the data folder are the chart (the document's chart files are not
  // read; their view and colours still apply).
  bool fBuiltInCoastlines = true;
  // The folder of the last opened document (relative chart file names are taken from it).
  std::string fCurrentDir;

  // ---- state: section "Chart" of the state file (the model's wind display, this view's grid)
  void SavePropsToIni(QSettings& aIF) const;
  void ReadPropsFromIni(QSettings& aIF);

  std::function<void(double, double)> OnChangeScale;  // (aLatC, aLonC)
  // The user moved the view (a pan, a pinch, the wheel, the zoom tool), not the program.
  std::function<void()> OnUserMovedView;
  // Every mouse move over the chart: the position under the cursor (longitude positive west).
  std::function<void(TLatLon aAt)> OnCursorPosition;
  std::function<void()> OnRedrawChart;
  std::function<void(double, double)> OnLocationPointed;  // (aLat, aLon), one shot
  // The course being drawn: tool name ("ruler", "route tool", ...), origin, course, boat
  // speed, wind and the sail the polars chose.
  struct TBoatCourseIndication {
    QString tool;
    double lat = 0, lon = 0, course = 0, boatSpeed = 0, windSpeed = 0, windDir = 0, twa = 0;
    int sail = 0;
    chart::TBoatShapeType shape = chart::bsMonohull;
  };
  std::function<void(const TBoatCourseIndication&)> OnBoatCourseIndicator;
  std::function<void(const QString&)> OnTrackClicked;  // the owning route's or track's name
  std::function<void(const QString&)> OnChartMessage;
  std::function<void(chart::TChtObject*)> OnEditChtObject;
  // The mark and circle tools hand a new object (bIsNew) or a clicked one to the editors.
  std::function<void(chart::TChtObject*, bool bIsNew)> OnEditNewChtObject;

  // ---- pans scroll the kept bitmap
  // Redraws that only moved the view by whole pixels: the bitmap was scrolled and only the
  // uncovered strips and the edges (grid labels and ticks, the forecast box) were drawn.
  int ScrollCount() const { return fScrolls; }

 protected:
  bool event(QEvent*) override;
  void paintEvent(QPaintEvent*) override;
  void resizeEvent(QResizeEvent*) override;
  void wheelEvent(QWheelEvent*) override;
  void mousePressEvent(QMouseEvent*) override;
  void mouseMoveEvent(QMouseEvent*) override;
  void mouseReleaseEvent(QMouseEvent*) override;
  void mouseDoubleClickEvent(QMouseEvent*) override;

 private:
  void ModelChanged(chart::TChartModelChange aChange);
  // Drops what this view made of the coastlines (they changed in the model).
  void CoastlinesChanged();
  void ScaleChanged();
  void UserMovedView() {
    if (OnUserMovedView) OnUserMovedView();
  }
  bool GestureEvent(QGestureEvent* e);
  // The coastline objects of this view (the drawing copy's for the high resolution).
  const chart::TChtObjectList* CoastObjectsToDraw();
  void RecolourCoast(uint32_t oldLand, uint32_t newLand, uint32_t oldShore, uint32_t newShore);
  void PaintOverlays(QPainter& p);
  // A painter on the kept bitmap in control pixels (inactive when the bitmap is empty).
  void BeginBitmapPaint(QPainter& p);

  std::shared_ptr<chart::TChartModel> fModel;
  int fListener = 0;
  bool fPosts = false;  // this view set the model's PostToOwner
  // This view's chart: its scale and the canvas of the current pass, with the model's colours
  // and settings copied in before each pass.
  chart::TChtChart fView;
  std::unique_ptr<chart::TChtTrack> fFixedTWA_Track;
  std::vector<QImage> fIcons;

  std::array<chart::TChtObjectList, 3> fCoastObjects;  // intermediate and low as objects
  std::array<bool, 3> fCoastObjectsBuilt{false, false, false};
  TCoastDrawingCopy fDrawingCopy;
  chart::TChtObjectList fCopyObjects;
  TCoastResolution fDrawnResolution = crLow;
  // The land and shore colours this view's coastline objects carry.
  uint32_t fCoastLand = chart::kDefaultLandColor, fCoastShore = chart::kDefaultShoreColor;

  QImage fBitmap;
  float fScreenScale = 1;
  bool fScreenScaleFixed = false;
  bool fRemap = true, fErase = true;
  bool fAntialias = true;
  int fFullRedraws = 0, fPresents = 0;
  double fLastRedrawMs = 0;

  bool fDrawingRuberbandLine = false;
  float xmi = 0, ymi = 0, xmf = 0, ymf = 0;

  // ---- tool state (one block; the mouse and overlay files work on it)
  TTipoFerramentaCarta fFerramenta = fcHandDrag;
  TTipoFerramentaCarta fSalvaFerramenta = fcHandDrag;
  TChtLineSnapMode fLineSnapMode = snMainDirections;
  double MeaLatIni = 0, MeaLonIni = 0;
  chart::TRulerCounter fRuler;  // MeaPtCount and fTicksMouseUp
  bool fShowZoomDetail = false;
  bool fDragging = false;
  bool fSkipRelease = false;  // the release that ends a double click
  int fRedrawsAtPress = 0;     // a redraw while the mouse is held is drawn aliased
  TStringListHint fMeasureToolHint{0x80000000, 0xFF00FFFF, false, " "};
  TStringListHint fPointNameHint{0xFF808080, 0xFF00FFFF, false, " "};
  std::unique_ptr<chart::TChtTrackDesignMarks> fDesignMarks =
      std::make_unique<chart::TChtTrackDesignMarks>(&fView);
  // The mouse position as a position (longitude normalised), and back.
  void PixelToWorld(QPointF aPt, double& aLat, double& aLon) const;
  // Shift held while a rubber band is drawn snaps the point by the snap mode.
  QPointF Snapped(QPointF aPt, Qt::KeyboardModifiers aMods) const;
  QString PositionReadoutAt(QPointF aPt) const;
  // Empty when the course is undefined; raises OnBoatCourseIndicator.
  QString CourseReadoutAt(QPointF aPt);
  // Times aRoute through the wind (design marks shown when asked); the fixed-TWA tool bends its
  // last leg into fFixedTWA_Track. False when it cannot be timed.
  bool TimeTrack(const chart::TChtRoute& aRoute, bool bMarks, TDateTime& aFirst,
                 TDateTime& aDuration, chart::TChtPoint* aEnd = nullptr);
  void ShowRulerBox(const QString& aText, QPointF aMouse);
  void ToolPress(QPointF aPt, bool bRight, bool bShift);
  void ToolMove(QPointF aPt, Qt::KeyboardModifiers aMods);
  void ToolRelease(QPointF aPt, bool bRight, Qt::KeyboardModifiers aMods);
  void InsertEditedTrackPoint(double aLat, double aLon);
  // The editors for a clicked mark or circle (OnEditNewChtObject, else OnEditChtObject).
  void OpenEditor(chart::TChtObject* aObj);
  void PaintMagnifier(QPainter& p);
  // A scale bar of at most kScaleBarMaxPx over the chart's bottom left.
  void PaintScaleBar(QPainter& p);
  static constexpr double kScaleBarMaxPx = 120;
  // ---- end of tool state

  bool fDraggingChart = false;
  QPointF fDragIniPt;
  double fLastZoomDistance = 0;
  QPointF fLastZoomLocation, fLastPanLocation;

  // ---- pans scroll the kept bitmap
  // Set by a change of view alone over an up-to-date bitmap; any other change clears it.
  bool fMovedOnly = false;
  // The view the bitmap shows.
  struct TDrawnView {
    double LonMx = 0, LatMx = 0, PixLon = 0, PixLat = 0;
    int W = 0, H = 0;
  } fDrawnView;
  // How far (pixels) the scrolled parts may be from where a full redraw puts them.
  double fScrollError = 0;
  int fScrolls = 0;
  // Scrolls the bitmap and returns the region still to draw, or an empty region when the view
  // did not just move by whole pixels (a full redraw is needed).
  QRegion ScrollKeptBitmap();
};
