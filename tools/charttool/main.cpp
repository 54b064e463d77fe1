// charttool: lists the objects of a chart document (".nav", ".cht") or a GPX file, converts
// between ".nav" and GPX, and draws a file into a PNG through the chart's canvas.

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "chart/chart_drawing.h"
#include "chart/cht_gpx.h"
#include "chart/cht_isochrone_set.h"
#include "chart/cht_track.h"
#include "chart/gshhs_reader.h"
#include "chart/marcador_de_posicao.h"
#include "chart/mini_boat.h"
#include "chart/ui/qpainter_canvas.h"
#include "tools/tool_args.h"
#include "util/angles.h"
#include "util/errors.h"
#include "util/number_format.h"
#include "util/text_forms.h"

using namespace chart;

namespace {
// Runs one command per process: main picks it from the first argument, and the outcome is the exit
// status. Listing, converting and drawing a file share ReadAny, which chooses a reader by
// extension and builds a document whose objects are given the caller's TChtChart. The two chart
// pictures set the view on that chart, lend it a canvas while DrawChart runs, then take the canvas
// back before saving. The hull sheet needs no chart and paints boats straight onto a canvas.
// Readers report trouble by exception, which the commands catch and turn into a message and exit
// status 1.
const char* kUsage =
    "usage:\n"
    "  charttool list FILE                 objects of a .nav, .cht or .gpx file\n"
    "  charttool convert IN OUT            .nav <-> .gpx, by the extensions\n"
    "  charttool draw FILE OUT.png [--width W] [--height H] [--center LAT,LON] [--span DEG]\n"
    "                 [--coast gshhs_x.b] [--grid]\n"
    "      LAT and LON in degrees with a hemisphere letter (23.5S,46.3W) or plain numbers\n"
    "      (north- and WEST-positive, as in chart documents); DEG is the view's width in\n"
    "      degrees of longitude. Without them the view fits the file's objects.\n"
    "  charttool glyphs OUT.png            the three hulls with their sails on each tack\n"
    "  charttool kinds OUT.png             one chart object of every kind\n";

// Takes no arguments so that it can also be handed to tool_args::NextArg as the handler for a
// missing value.
[[noreturn]] void Usage() { tool_args::UsageExit(kUsage); }

// Ends the process through std::exit, so destructors of the callers' local objects do not run.
// Being noreturn, it lets callers go on as if the failed case could not reach the next line.
[[noreturn]] void Fail(const std::string& message) {
  std::cerr << "charttool: " << message << "\n";
  std::exit(1);
}

// The result keeps its dot and is lower case: "A.GPX" gives ".gpx". A name without an extension
// gives an empty string, which ReadAny and the convert command reject.
std::string Extension(const std::string& path) {
  return LowerCase(std::filesystem::path(path).extension().string());
}

// A document from any of the three file kinds.
TChtDocument ReadAny(const std::string& path, TChtChart* chart) {
  const std::string ext = Extension(path);
  if (ext == ".gpx") return ReadGpxFile(path, chart);
  if (ext == ".cht") {
    TChtDocument d;
    // The reader returns one flat list, so the objects are sorted here by their dynamic type. The
    // casts look at the raw pointer, and ownership moves into exactly one of the three lists.
    for (auto& o : ReadVectorChartFile(path, chart)) {
      if (dynamic_cast<TChtTrack*>(o.get())) d.Tracks.push_back(std::move(o));
      else if (dynamic_cast<TChtRoute*>(o.get())) d.Routes.push_back(std::move(o));
      else d.Objetos.push_back(std::move(o));  // polygons and marks
    }
    return d;
  }
  if (ext == ".nav") return OpenNavDesktopFile(path, chart);
  // Thrown instead of calling Fail, so that callers can put the file name in front of the message.
  throw EFormatError("unknown file kind \"" + ext + "\" (.nav, .cht or .gpx)");
}

// Longitudes are west-positive here, which is why the letters run "WE", just as "NS" puts the
// positive north first.
std::string Position(double lat, double lon) {
  return FormatLatLon(lat, "NS") + " " + FormatLatLon(lon, "WE");
}

// A time of zero or less counts as not set and gives an empty string. The leading space belongs to
// the result, so callers append it without a separator. In the pattern, nn is minutes and mm the
// month.
std::string TimeText(TDateTime t) {
  return t > 0 ? " " + FormatDateTime("yyyy-mm-dd hh:nn:ss", t) : std::string();
}

void ListObject(const TChtObject& o) {
  std::cout << o.KindName() << " \"" << o.Name << "\"";
  if (const auto* pl = dynamic_cast<const TChtPoliPoints*>(&o)) {
    std::cout << " " << pl->Count() << " points";
    // Guards front() and back(), which are undefined on an empty list; an object without points
    // prints just its count.
    if (pl->Count() > 0) {
      // Null for point lists that are not tracks, and then both times are left out of the line.
      const auto* track = dynamic_cast<const TChtTrack*>(&o);
      const TChtPoint& a = *pl->Pontos.front();
      const TChtPoint& b = *pl->Pontos.back();
      std::cout << ", first " << Position(a.Lat, a.Lon)
                << (track ? TimeText(track->TrackTimeIni()) : "") << ", last "
                << Position(b.Lat, b.Lon) << (track ? TimeText(track->TrackTimeFin()) : "");
    }
  } else if (const auto* m = dynamic_cast<const TChtURLObject*>(&o)) {
    std::cout << " at " << Position(m->LatC, m->LonC);
    if (!m->BMPName.empty()) std::cout << " icon " << m->BMPName;
  } else if (const auto* c = dynamic_cast<const TChtCircle*>(&o)) {
    std::cout << " at " << Position(c->LatC, c->LonC) << ", " << c->fNumCircles << " rings of "
              << FloatToStr(c->fRadius) << " nm";
  }
  std::cout << "\n";
}

// Strips one hemisphere letter, in either case, and lets it set the sign. With pos "W" and neg
// "E", "46.3W" gives 46.3 and "46.3E" gives -46.3. A minus sign combines with the letter, so
// "-46.3E" is 46.3 again. Works on its own copy of the text.
bool ParseCoordinate(std::string s, const char* pos, const char* neg, double& v) {
  s = Trim(s);
  double sign = 1;
  if (!s.empty()) {
    // The cast matters because toupper is undefined for negative char values, which bytes outside
    // ASCII can have.
    const char last = char(std::toupper(static_cast<unsigned char>(s.back())));
    if (last == pos[0]) s.pop_back();
    else if (last == neg[0]) { s.pop_back(); sign = -1; }
  }
  if (!TryStrToFloat(s, v)) return false;
  v *= sign;
  return true;
}

// Starts from an inverted box that the first object's limits replace. With no objects it stays
// inverted (latMin 1e9, latMax -1e9), and Draw recognises an empty document by that.
void Bounds(const TChtDocument& d, double& latMin, double& lonMin, double& latMax, double& lonMax) {
  latMin = lonMin = 1e9;
  latMax = lonMax = -1e9;
  for (const TChtObjectList* list : {&d.Routes, &d.Tracks, &d.Objetos})
    for (const auto& o : *list) {
      latMin = std::min(latMin, o->LatMin);
      latMax = std::max(latMax, o->LatMax);
      lonMin = std::min(lonMin, o->LonMin);
      lonMax = std::max(lonMax, o->LonMax);
    }
}

// Names the format explicitly, so the output is PNG whatever extension the path has.
bool SavePng(const QImage& img, const std::string& path) {
  return img.save(QString::fromStdString(path), "PNG");
}

int Draw(int argc, char** argv) {
  if (argc < 4) Usage();
  const std::string in = argv[2], out = argv[3];
  int width = 1280, height = 800;
  bool haveCenter = false, grid = false;
  double lat = 0, lon = 0, span = 0;
  std::string coast;
  for (int i = 4; i < argc; ++i) {
    const std::string a = argv[i];
    // Captures the loop's i by reference, so that fetching an option's value also moves the loop
    // past it.
    auto next = [&]() -> std::string { return tool_args::NextArg(argc, argv, i, Usage); };
    // Text that is no number becomes 0, which the size check after the loop rejects.
    if (a == "--width") width = StrToIntDef(next(), 0);
    else if (a == "--height") height = StrToIntDef(next(), 0);
    else if (a == "--span") span = tool_args::NumberIn(next(), "--span", 1e-3, 360);
    else if (a == "--coast") coast = next();
    else if (a == "--grid") grid = true;
    else if (a == "--center") {
      const std::string v = next();
      // The first comma separates the two values, so the decimals have to use a point.
      const size_t comma = v.find(',');
      if (comma == std::string::npos || !ParseCoordinate(v.substr(0, comma), "N", "S", lat) ||
          !ParseCoordinate(v.substr(comma + 1), "W", "E", lon))
        Fail("bad --center \"" + v + "\" (LAT,LON)");
      // Runs after the letters have set the signs, hence the absolute values. Exits with 2, where
      // Fail would give 1.
      if (std::fabs(lat) > 90 || std::fabs(lon) > 360) {
        std::cerr << "--center out of range (latitude -90..90, longitude -360..360): " << v << "\n";
        std::exit(2);
      }
      haveCenter = true;
    } else Usage();
  }
  if (width < 16 || height < 16 || width > 16384 || height > 16384) Fail("bad image size");
  const std::vector<QImage> icons = MakeMarkIcons();
  // One registration per image keeps the registered count equal to the icon list that the canvas
  // receives later.
  for (size_t i = 0; i < icons.size(); ++i) RegisterIconBitmap();
  // Declared before the document and the land, so it is destroyed after them: their objects were
  // created with its address.
  TChtChart chart;
  TChtDocument doc;
  try {
    doc = ReadAny(in, &chart);
  } catch (const std::exception& e) {
    Fail(in + ": " + e.what());
  }
  TChtObjectList land;
  if (!coast.empty()) {
    try {
      TCoastline polys;
      TGSHHSReader().DecodeGSHHSdata(coast, polys);
      land = CoastlineToChartObjects(polys, &chart);
    } catch (const std::exception& e) {
      Fail(coast + ": " + e.what());
    }
  }
  double latMin, lonMin, latMax, lonMax;
  Bounds(doc, latMin, lonMin, latMax, lonMax);
  const bool empty = latMin > latMax;
  // Needs its own flag because 0,0 is a valid centre. The span needs none: --span accepts nothing
  // below 0.001, so 0 means not given.
  if (!haveCenter) {
    lat = empty ? 0 : (latMin + latMax) / 2;
    lon = empty ? 0 : (lonMin + lonMax) / 2;
  }
  if (span <= 0) {
    // Takes the larger of the two extents, each with a 20% margin, in degrees of longitude.
    // Latitude is converted by the image's aspect and the cosine of the centre latitude: 5 degrees
    // high at latitude 60 on 1280x800 needs 5 * 1.2 * 1.6 / 0.5 = 19.2. The inner 0.1 keeps the
    // divisor from nearing zero at the poles; the outer one gives a single point a view with some
    // width.
    const double fit = empty ? 10 : std::max({(lonMax - lonMin) * 1.2,
                                             (latMax - latMin) * 1.2 * width / height /
                                                 std::max(0.1, DegCos(lat)),
                                             0.1});
    span = std::min(fit, 350.0);
  }
  chart.Escala.SetSize(width, height);
  chart.Escala.InitEscala({lat, lon}, span);
  chart.Escala.fShowGrid = grid;
  chart.LegendVisibility = lvBoatName;
  QImage img(width, height, QImage::Format_ARGB32_Premultiplied);
  {
    // The block ends the painter before the image is saved.
    QPainter painter(&img);
    TQPainterCanvas canvas(painter, width, height, &icons);
    chart.Canvas = &canvas;
    DrawChart(chart, doc, coast.empty() ? nullptr : &land, true);
    // The canvas is a local of this block, so the chart must not keep its address beyond it.
    chart.Canvas = nullptr;
  }
  if (!SavePng(img, out)) Fail("cannot write " + out);
  return 0;
}

// One object of every kind around 10 N 30 W, drawn as the chart draws them.
int Kinds(const std::string& out) {
  const int width = 1200, height = 800;
  const std::vector<QImage> icons = MakeMarkIcons();
  for (size_t i = 0; i < icons.size(); ++i) RegisterIconBitmap();
  TChtChart chart;
  chart.Escala.SetSize(width, height);
  // Centre 10 N 30 W, 12 degrees wide: from 36 W to 24 W, at 100 pixels per degree of longitude.
  chart.Escala.InitEscala({10, 30}, 12);
  chart.Escala.fShowGrid = true;
  chart.LegendVisibility = lvBoatName | lvBoatCourseSpeed | lvWindSpeedDirAngle | lvClassifSail;
  chart.BoatSizeFactor = 25;  // end boats large enough to see their hulls and sails
  TChtDocument d;
  TChtObjectList land;
  auto island = std::make_unique<TChtPolygon>(&chart);
  island->Color = island->BGColor = 0xFFCD853F;
  // Corners every 15 degrees, with the latitude radius stretched by 1, 1.2 and 1.4 in turn for a
  // ragged coast. At i = 6 the angle is 90 and the factor 1, which gives 14.2 N 25 W.
  for (int i = 0; i < 24; ++i)
    island->InsertPoint(13 + 1.2 * DegSin(i * 15.0) * (1 + 0.2 * (i % 3)),
                        25 + 1.5 * DegCos(i * 15.0), 0, "");
  // The list owns the object from here and the local pointer is null, so properties have to be set
  // before the move.
  land.push_back(std::move(island));
  auto route = std::make_unique<TChtRoute>(&chart);
  route->Name = "Route to the island";
  route->fShowBoat = route->fShowText = true;
  route->InsertPoint(8, 34, 0, "start");
  route->InsertPoint(10, 31, 0, "wp1");
  route->InsertPoint(11.5, 27.5, 0, "wp2");
  d.Routes.push_back(std::move(route));
  auto coll = std::make_unique<TChtPointCollection>(&chart);
  coll->Color = 0xFF00FFFF;
  coll->fShowText = true;
  // Three columns of four dots, with just the first of each column named: i = 5 lands at 9.3 N
  // 26.4 W without a name.
  for (int i = 0; i < 12; ++i) coll->InsertPoint(9 + 0.3 * (i % 4), 26 + 0.4 * (i / 4), 0, i % 4 ? "" : "dot");
  d.Routes.push_back(std::move(coll));
  auto iso = std::make_unique<TChtIsochroneSet>(&chart);
  iso->fStartText = "routing start";
  // Longitude comes first here, unlike in InsertPoint: this is 13 N 35 W, the centre of the arcs
  // below.
  iso->fStartPt = {35.0f, 13.0f};
  for (int k = 1; k <= 4; ++k) {
    for (int a = -60; a <= 60; a += 10) {
      // Count() is read before the insertion, so it is the index of the point about to be added.
      // Each arc has 13 points and ends with -1: the first is 0 to 12, the second starts at 13.
      // The arcs bulge east; the middle of the first lies at 13 N 34.4 W.
      iso->fLineIndex.push_back(iso->Count());
      iso->InsertPoint(13 + 0.6 * k * DegCos(a + 270.0), 35 - 0.6 * k * DegSin(a + 270.0) * -1, 0, "");
    }
    iso->fLineIndex.push_back(-1);
  }
  d.Routes.push_back(std::move(iso));
  auto track = std::make_unique<TChtTrack>(&chart);
  track->Name = "TR_Friend";
  track->fShowBoat = true;
  track->fBoatShape = bsCatamaran;
  // Times are in days, so i / 24.0 spaces the points one hour apart; the i % 2 term makes the
  // course zigzag.
  for (int i = 0; i < 8; ++i) track->InsertPoint(6.6 + 0.15 * i, 33 - 0.5 * i + 0.2 * (i % 2), 46000 + i / 24.0, "");
  track->BoatPt = std::make_unique<TBoatPoint>();
  track->BoatPt->uBoatSpeed = 7.4;
  track->BoatPt->uBoatCourse = 300;
  track->BoatPt->uWindSpeed = 14;
  track->BoatPt->uWindDir = 200;
  track->BoatPt->uWindAngle = 80;
  track->BoatPt->uClassif = 2;
  track->BoatPt->uSailNumber = 8;
  d.Tracks.push_back(std::move(track));
  auto anim = std::make_unique<TChtTrack>(&chart);
  anim->Name = "animated";
  anim->Color = 0xFFFF80FF;
  anim->fShowBoat = true;
  anim->fBoatShape = bsTrimaran;
  for (int i = 0; i < 6; ++i) anim->InsertPoint(9.5 + 0.1 * i, 34.5 - 0.5 * i, 46000 + i / 24.0, "");
  // Halfway in time between the points with index 3 and 4, so it matches no stored point.
  anim->fTrackTime = 46000 + 3.5 / 24.0;
  d.Tracks.push_back(std::move(anim));
  // Marks 0.3 degrees apart, 30 pixels in this view, from 31.5 W to 26.7 W.
  for (int i = 0; i < 17; ++i)
    d.Objetos.push_back(std::make_unique<TChtURLObject>(&chart, 12.8, 31.5 - 0.3 * i, 0.05, "",
                                                        IconName(i), IconName(i)));
  auto rings = std::make_unique<TChtCircle>(&chart, 8.5, 29, 20, 4);
  rings->fEmphasizeEach = 2;
  d.Objetos.push_back(std::move(rings));
  std::vector<std::unique_ptr<TMarcadorDePosicao>> markers;
  const TMarcadorStyle styles[4] = {msBOAT, msARROW, msTRIANGLE, msSQUARE};
  for (int i = 0; i < 4; ++i) {
    markers.push_back(std::make_unique<TMarcadorDePosicao>(&chart, 7.3, 27.5 - i * 0.6, 20, styles[i]));
    markers.back()->fCourse = 45;
    markers.back()->fCourseAvailable = true;
  }
  QImage img(width, height, QImage::Format_ARGB32_Premultiplied);
  {
    QPainter painter(&img);
    TQPainterCanvas canvas(painter, width, height, &icons);
    chart.Canvas = &canvas;
    DrawChart(chart, d, &land, true);
    // The markers are in none of the lists given to DrawChart, so they are drawn by hand. This has
    // to come after it, to lie on top, and while chart.Canvas is still set.
    for (auto& m : markers) m->Draw(chart, true);
    for (const auto* o : {d.Routes[0].get(), d.Tracks[0].get(), land[0].get()}) {
      TChtObject* obj = const_cast<TChtObject*>(o);
      if (obj != d.Tracks[0].get()) obj->DrawName(chart);
    }
    chart.Canvas = nullptr;
  }
  if (!SavePng(img, out)) Fail("cannot write " + out);
  return 0;
}

int Glyphs(const std::string& out) {
  const int cell = 260;
  QImage img(cell * 4, cell * 3, QImage::Format_ARGB32_Premultiplied);
  // A new QImage has undefined pixels, and nothing else here paints the background.
  img.fill(QColor(0, 0, 0x80));
  QPainter painter(&img);
  TQPainterCanvas c(painter, img.width(), img.height());
  const TBoatShapeType shapes[3] = {bsMonohull, bsCatamaran, bsTrimaran};
  // Columns: close-hauled on starboard and port tack, a run with the spinnaker on each gybe.
  struct TColumn {
    int32_t windFrom;  // where the wind comes from: what the chart gives the sails
    TSailSetType sails;
    const char* label;
  } columns[4] = {{45, SailBit(sailMain) | SailBit(sailJib), "wind 045, jib"},
                  {315, SailBit(sailMain) | SailBit(sailGenoa), "wind 315, genoa"},
                  {170, SailBit(sailMain) | SailBit(sailLightSpy), "wind 170, spi"},
                  {190, SailBit(sailMain) | SailBit(sailHeavySpy), "wind 190, heavy spi"}};
  for (int r = 0; r < 3; ++r)
    for (int k = 0; k < 4; ++k) {
      // A new boat for each cell, so no setting carries over from the previous one.
      TMiniBoat b;
      b.fBoatShape = shapes[r];
      b.fBoatLen = 160;  // short arcs are left out: at 160 pixels the jib is drawn too
      b.fCourse = 0;
      b.fDrawCenterAxis = true;
      b.fCenterX = float(k * cell + cell / 2);
      // Ten pixels below the cell's middle, leaving room for the label at the top. Row 0, column 1
      // is centred at 390,140.
      b.fCenterY = float(r * cell + cell / 2 + 10);
      c.SetStroke(0xDCFFD700, 1);
      c.SetFill(0x37FFD700);
      b.DrawBoat32(c, true, 0xFFFFD700, 0x37FFD700);
      // Drawn after the hull so that the sails lie over it.
      b.DrawSailSet(c, 0xFFFFFFFF, 0x40FFFFFF, columns[k].sails, columns[k].windFrom);
      c.SetFont(9, false);
      c.DrawText(float(k * cell + 4), float(r * cell + 2), float(k * cell + cell), float(r * cell + 16),
                 columns[k].label, 0xFFFFFFFF);
    }
  // The painter is still in scope here, so it is ended explicitly before the image is saved.
  painter.end();
  if (!SavePng(img, out)) Fail("cannot write " + out);
  return 0;
}
}  // namespace

int main(int argc, char** argv) {
  // Guarantees argv[2], which the commands below use without checking again.
  if (argc < 3) Usage();
  const std::string cmd = argv[1];
  if (cmd == "list") {
    TChtChart chart;
    try {
      const TChtDocument d = ReadAny(argv[2], &chart);
      for (const std::string& f : d.CHTFiles) std::cout << "Chart \"" << f << "\"\n";
      for (const TChtObjectList* list : {&d.Routes, &d.Tracks, &d.Objetos})
        for (const auto& o : *list) ListObject(*o);
      // Shows the first line of each kept text. Without a newline find returns npos, and substr
      // then takes the whole text.
      for (const std::string& k : d.Kept)
        std::cout << "Kept as read: " << k.substr(0, k.find('\n')) << "\n";
    } catch (const std::exception& e) {
      Fail(std::string(argv[2]) + ": " + e.what());
    }
    return 0;
  }
  if (cmd == "convert") {
    if (argc != 4) Usage();
    const std::string in = argv[2], out = argv[3];
    const std::string outExt = Extension(out);
    // Checked before the input is read, so a wrong output name fails early. A .cht file can be
    // read but not written.
    if (outExt != ".gpx" && outExt != ".nav") Fail("can write .nav or .gpx, not \"" + outExt + "\"");
    TChtChart chart;
    try {
      TChtDocument d = ReadAny(in, &chart);
      if (outExt == ".gpx") {
        SaveGpxFile(d, out);
        // Asked after the file has been written: losses give a warning on stderr, and the exit
        // status stays 0.
        const std::string lost = GpxLeavesOut(d);
        if (!lost.empty()) std::cerr << "charttool: " << out << " leaves out (GPX has no place for them): " << lost << "\n";
      } else {
        SaveNavDesktopFile(d, out);
      }
    } catch (const std::exception& e) {
      // No file name is added, since the error may come from reading the input or from writing the
      // output.
      Fail(e.what());
    }
    return 0;
  }
  // Drawing needs fonts: a GUI application on the offscreen platform unless one is chosen.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  // Qt chooses its platform when this object is built, so the variable has to be set by now.
  // Listing and converting return earlier and run without it.
  QGuiApplication app(argc, argv);
  if (cmd == "draw") return Draw(argc, argv);
  if (cmd == "glyphs") return Glyphs(argv[2]);
  if (cmd == "kinds") return Kinds(argv[2]);
  // Reached by an unknown command; it does not return, so main needs no value after it.
  Usage();
}
