#pragma once
// The chart control: owns the chart's scale, objects, coastline lists and winds, and draws them
// in layers into an off-screen bitmap that it keeps between repaints. A paint redraws the bitmap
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
#include <thread>
#include <vector>

#include "chart/chart_tool_kind.h"
#include "chart/chart_tools.h"
#include "chart/cht_chart.h"
#include "chart/cht_document.h"
#include "chart/cht_route.h"
#include "chart/cht_track.h"
#include "chart/coast_drawing_copy.h"
#include "chart/coastline_set.h"
#include "chart/marcador_de_posicao.h"
#include "chart/wind_forecast_grid.h"
#include "chart/ui/string_list_hint.h"
#include "util/date_time.h"

class QSettings;
class QGestureEvent;
namespace chart {
class TChtIsochroneSet;
}

class TfmxLogCarta : public QWidget {
 public:
  explicit TfmxLogCarta(QWidget* parent = nullptr);
  ~TfmxLogCarta() override;

  // ---- coastline
  // Starts one parse thread per resolution not yet loading or loaded, reading "gshhs_h.b",
  // "gshhs_i.b" and "gshhs_l.b" from aFolder. Each result is handed to the user-interface
  // thread; the high resolution's arrival calls OnHighResChartLoaded.
  void startTARVvectorChartLoad(const QString& aFolder);
  bool HiChartLoaded() const { return fCoastlines.HiChartLoaded(); }
  const TCoastlineSet& Coastlines() const { return fCoastlines; }
  // Installs a list directly (tools, tests); resets the drawing copy and rebuilds.
  void SetCoastline(TCoastResolution aResolution, std::shared_ptr<const TCoastline> aList);
  // Free the list(s) of a resolution and leave none.
  void DisposeVectorChart_Hi() { SetCoastline(crHigh, nullptr); }
  void DisposeVectorChart_Md() { SetCoastline(crIntermediate, nullptr); }
  void DisposeVectorChart_Lo() { SetCoastline(crLow, nullptr); }
  void DisposeVectorCharts();
  // Takes aChart's list of each resolution (none where it has none; the lists are immutable, so
  // sharing one is a clone), resets the drawing copy and asks a full rebuild.
  void CloneVectorChart(const TfmxLogCarta& aChart);
  // Appends the high-resolution coastline clipped to the box to aPolyCache (nothing when the
  // high resolution is not loaded).
  void MakeClippedMap(double latMin, double lonMin, double latMax, double lonMax,
                      TChtPolygonCache& aPolyCache) const;
  // Waits for the parse threads and delivers what they read (tests and tools).
  void WaitForChartLoad();
  // The resolution the last redraw drew, and the drawing copy's rebuild count.
  TCoastResolution DrawnResolution() const { return fDrawnResolution; }
  int32_t CacheVersion() const { return fDrawingCopy.fCacheVersion; }

  // ---- the view
  chart::TEscalaCarta& Escala() { return fChart.Escala; }
  chart::TChtChart& Chart() { return fChart; }
  // The view: centre (degrees, longitude positive west) and width in degrees of longitude.
  void InitEscala(double aLonC, double aLatC, double aNGLon);
  void CenterAt(double aLatC, double aLonC);
  void CenterAtGPSLastKnownPosition();
  void DoZoomIn();
  void DoZoomOut();
  void ZoomAndCenter(bool bZoomOut, double K, double aLatC, double aLonC);
  double CenterLat() const { return fChart.Escala.LatC; }
  double CenterLon() const { return fChart.Escala.LonC; }
  double WidthDeg() const { return fChart.Escala.NGLon; }
  QPointF LatLonToScreen(double aLat, double aLon) const;
  // The scale's conversions (no displacement added).
  void World2Screen(double aLat, double aLon, int32_t& x, int32_t& y) const;
  void World2Screen(double aLat, double aLon, double& x, double& y) const;
  void World2Screen(double aLat, double aLon, float& x, float& y) const;
  void Screen2World(int32_t x, int32_t y, double& aLat, double& aLon) const;
  void Screen2World(double x, double y, double& aLon, double& aLat) const;
  void Screen2World(float x, float y, float& aLon, float& aLat) const;
  // One gesture step from P (distance dP) to Q (distance dQ): the point under P comes under Q
  // and the view scales by dP / dQ. Pan steps pass dP = dQ = 1.
  void GestureStep(QPointF P, double dP, QPointF Q, double dQ);

  // ---- redraw
  // fRemap and fErase set, then a repaint.
  void FullRebuildNeeded();
  // Draws the layers on aCanvas (the bitmap's canvas in a paint; a recorder in tests).
  // bFillSea: the sea first over the whole canvas; the redraw, which has filled its bitmap
  // already, leaves it out.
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
  // Route tool: the route being edited is confirmed; track tools: the track. Others: nothing.
  void OkRouteTrack();
  // Route tool: the route being edited loses its points; track tools: the track's.
  void CancelRouteTrack();
  // The chart tool window shows its confirm/cancel buttons while this holds.
  bool DlgOkCancelRouteTrackVisible() const;
  // Once a second from the chart tool window: the ruler's readout times out.
  void OneSecondTimer();
  // A mark with the icon of MarkType (named by it), appended, signalled and redrawn.
  void InsertMarkAt(double aLat, double aLon, int MarkType);
  // The same named aName, with no event and no redraw.
  void InsertNamedMarkAt(const QString& aName, double aLat, double aLon, int MarkType);
  // At most one mark per icon: the one of that name moves, or is made.
  void ForceMarkAt(double aLat, double aLon, int MarkType);
  void SignalMarkChanged(chart::TChtObject* aMark);
  void DoCircleChanged(chart::TChtObject* aCircle);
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
  // The current date and time and the days since the forecast's base that drawn tracks are
  // timed from; the chart tool window keeps them. Unset (now 0): the clock and the cube's base.
  void SetToolClock(TDateTime aNow, double aDaysSinceForecastBase);

  // ---- overlays (painted over the bitmap, no redraw)
  void SetRubberBand(bool bOn, QPointF aFrom = {}, QPointF aTo = {});
  void SetMeasureHint(const QString& aText, QPointF aAt, bool bVisible);
  void SetPointNameHint(const QString& aText, QPointF aAt, bool bVisible);

  // ---- colours and switches
  void SetSeaColor(uint32_t c);
  void SetGridColor(uint32_t c);
  void SetDefaultLandColor(uint32_t c);
  void SetDefaultShoreColor(uint32_t c);
  void SetShowGrid(bool b) { fChart.Escala.SetShowGrid(b); }
  bool ShowGrid() const { return fChart.Escala.ShowGrid(); }
  void SetLegendVisibility(chart::TLegendVisibility v);
  void SetTWSDecimalPlaces(int32_t n);  // 0, 1 or 2; others are ignored
  int32_t TWSDecimalPlaces() const { return fWinds.Display.fTWSDecimalPlaces; }

  // ---- winds
  chart::TChartWinds& Winds() { return fWinds; }
  chart::TWindDisplay& WindDisplay() { return fWinds.Display; }
  // Applies a changed display setting: a full rebuild when it differs.
  void SetWindDisplay(const chart::TWindDisplay& d);
  void SetWindCube(std::unique_ptr<TWindCube> aCube) { fWinds.SetWindCube(std::move(aCube)); }
  void buildWindgridFromCube();
  void SelectWindForecastTime(double aHours);
  void SetDestination(double aLat, double aLon);

  // ---- objects
  chart::TChtDocument& Document() { return fDoc; }
  chart::TChtRoute* CurrentRoute() const { return fCurrentRoute.get(); }
  chart::TChtTrack* CurrentTrack() const { return fCurrentTrack.get(); }
  chart::TChtObject* FindRoute(const std::string& aName) const;
  chart::TChtTrack* FindTrack(const std::string& aName) const;
  chart::TChtURLObject* FindMark(const std::string& aName) const;
  // Only isochrone sets of Routes, names compared ignoring case.
  chart::TChtIsochroneSet* FindIsochroneSet(const std::string& aName) const;
  // Each removes the object from its list, frees it and asks a full rebuild; an object that is
  // not in the list is left alone (and not freed: it is not ours).
  void DeleteRoute(chart::TChtObject* aRoute);
  void DeleteIsochrone(chart::TChtObject* aSet);
  void DeleteCircle(chart::TChtObject* aCircle);
  void DeleteMark(chart::TChtObject* aMark);
  // Dispatches by class: mark, isochrone set, track, route, circle.
  bool DeleteChtObject(chart::TChtObject* aObj);
  // Hands the object to OnEditChtObject (the editors live above the control).
  bool EditChtObject(chart::TChtObject* aObj);
  // Delete the last point of the route or track being edited; false when it had none.
  bool DeleteLastRoutePoint();
  bool DeleteLastTrackPoint();
  // Adds the point when the track is empty or the time is later than its last point's and the
  // position differs; throws "invalid Track." for a track that is neither listed nor edited.
  bool InsertTrackPoint(chart::TChtTrack* aTrack, double aLat, double aLon,
                        const std::string& aText, TDateTime aTime, bool bIsMyBoat);
  // Finds or creates the track (colour, boat, text and wind arrow shown) and inserts a point.
  bool AddPointToTrack(const QString& aTrackname, bool bIsMyBoat, TDateTime aPosTime, double aLat,
                       double aLon, const QString& aPointText, QRgb aDefaultColor);
  void ClearTracks();
  void ClearRoutes();
  void ClearMarks();
  void DeleteTrack(chart::TChtObject* aTrack);
  // Marks: a new mark of an existing name replaces it (icon by bitmap index).
  void InsertMark(const QString& aName, double aLat, double aLon, int aIcon);
  // Removes every mark whose name starts with the prefix (case-sensitive), no rebuild.
  void DeleteMarksStartedBy(const std::string& aPrefix);
  void DeleteMarks(const QString& aPrefix);
  // The own-boat marker (shown when set).
  void SetBoatPosition(double aLat, double aLon);
  float GPSLat() const { return fGPSLat; }
  float GPSLon() const { return fGPSLon; }

  // ---- state: section "Chart" of the state file
  void SavePropsToIni(QSettings& aIF) const;
  void ReadPropsFromIni(QSettings& aIF);

  std::function<void()> OnHighResChartLoaded;
  // The high resolution could not be read: the file's name and why.
  std::function<void(const QString& aWhy)> OnHighResChartFailed;
  std::function<void(const QString&)> OnDebugMessage;
  std::function<void(double, double)> OnChangeScale;  // (aLatC, aLonC)
  std::function<void()> OnRedrawChart;
  std::function<void(chart::TChtTrack*)> OnTrackChanged;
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
  std::function<void(chart::TChtObject*)> OnRouteChanged;
  std::function<void(chart::TChtObject*)> OnObjectChanged;
  std::function<void(chart::TChtObject*)> OnEditChtObject;
  // The mark and circle tools hand a new object (bIsNew) or a clicked one to the editors.
  std::function<void(chart::TChtObject*, bool bIsNew)> OnEditNewChtObject;
  bool RoutesChanged = false, TracksChanged = false, ObjetosChanged = false;
  // Whether any list changed since the document was last saved, and the saved document's reset.
  bool DocumentChanged() const { return RoutesChanged || TracksChanged || ObjetosChanged; }
  void DocumentSaved() { RoutesChanged = TracksChanged = ObjetosChanged = false; }
  // Raises the flag of the list that holds the object's kind (a shown or hidden object, say).
  void FlagChanged(const chart::TChtObject* aObj);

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
  void ParseFinished(int resolution, std::shared_ptr<TCoastline> list, TCoastlineLoadResult result);
  void ScaleChanged();
  bool GestureEvent(QGestureEvent* e);
  // The coastline objects of this view (the drawing copy's for the high resolution).
  const chart::TChtObjectList* CoastObjectsToDraw();
  void RecolourCoast(uint32_t oldLand, uint32_t newLand, uint32_t oldShore, uint32_t newShore);
  void PaintOverlays(QPainter& p);
  // A painter on the kept bitmap in control pixels (inactive when the bitmap is empty).
  void BeginBitmapPaint(QPainter& p);
  // Removes aObj from aList (freeing it) and asks a full rebuild; false when it was not there.
  bool RemoveFrom(chart::TChtObjectList& aList, chart::TChtObject* aObj);
  std::string FreeName(const char* aBase, const chart::TChtObjectList& aList) const;

  chart::TChtChart fChart;
  chart::TChtDocument fDoc;
  chart::TChartWinds fWinds{&fChart};
  std::unique_ptr<chart::TChtRoute> fCurrentRoute;
  std::unique_ptr<chart::TChtTrack> fCurrentTrack;
  std::unique_ptr<chart::TChtTrack> fFixedTWA_Track;
  std::unique_ptr<chart::TMarcadorDePosicao> fGPSPos;
  bool fHasBoat = false;
  float fGPSLat = 0, fGPSLon = 0;
  std::vector<QImage> fIcons;

  TCoastlineSet fCoastlines;
  std::array<chart::TChtObjectList, 3> fCoastObjects;  // intermediate and low as objects
  std::array<bool, 3> fCoastObjectsBuilt{false, false, false};
  TCoastDrawingCopy fDrawingCopy;
  chart::TChtObjectList fCopyObjects;
  TCoastResolution fDrawnResolution = crLow;
  std::array<std::thread, 3> fThreads;
  std::array<bool, 3> fLoading{false, false, false};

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
      std::make_unique<chart::TChtTrackDesignMarks>(&fChart);
  TDateTime fToolNow = 0;
  double fToolDaysSinceBase = 0;
  void ConfirmRoute();
  void ConfirmTrack();
  void AppendMark(std::unique_ptr<chart::TChtURLObject> aMark);
  TDateTime ToolNow() const;
  double ToolDaysSinceBase() const;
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
