/*
 * Holds a fixed table of regatta courses and answers lookups by name. The table is built once, on
 * first use, and handed out by reference, so a pointer from the lookup stays valid until static
 * objects are destroyed at exit. Longitudes change sign on their way into the table, and course
 * length is summed from the stored marks on each call.
 */
#include "server/venue_catalog.h"

#include "util/great_circle.h"

double TVenueDef::CourseLength() const {
  double total = 0.0;
  // Each leg starts where the previous one ended, so the marks must stand in sailing order. A
  // venue without marks has length 0.
  TCourseMark from = fStart;
  for (const TCourseMark& m : fMarks) {
    double course, distance;
    bool undefined;
    GreatCircleCourseDistance(from.fLat, from.fLon, m.fLat, m.fLon, course, distance, undefined);
    total += distance;
    from = m;
  }
  return total;
}

namespace {
// Marks are written east-positive, as charts print them, and stored west-positive.
TCourseMark E(double lat, double lonEast) { return TCourseMark{lat, -lonEast}; }

std::vector<TVenueDef> MakeCatalog() {
  std::vector<TVenueDef> v;
  // E flips the longitude's sign: -43.15 is stored as 43.15, and 151.40 further down as -151.40.
  // The last mark repeats the start, which closes the loop and counts the leg home in the course
  // length.
  v.push_back({"Guanabara",
               "Off Copacabana and the islands south of Rio de Janeiro",
               "guanabara.png",
               E(-23.07, -43.15),
               {E(-23.12, -43.05), E(-23.18, -43.20), E(-23.06, -43.28), E(-23.07, -43.15)}});
  v.push_back({"Channel",
               "English Channel south of the Isle of Wight, short offshore legs",
               "channel.png",
               E(50.50, -1.00),
               {E(50.40, -0.60), E(50.55, -0.20), E(50.45, -1.40), E(50.50, -1.00)}});
  v.push_back({"Molokai",
               "Trade-wind triangle south of Oahu",
               "molokai.png",
               E(21.15, -157.85),
               {E(21.05, -157.60), E(20.90, -157.85), E(21.05, -158.10), E(21.15, -157.85)}});
  v.push_back({"Sydney Heads",
               "Offshore course outside Sydney Heads",
               "sydney.png",
               E(-33.85, 151.40),
               {E(-33.95, 151.45), E(-33.75, 151.50), E(-33.85, 151.60), E(-33.85, 151.40)}});
  v.push_back({"Riviera",
               "Between Nice and Monaco, Mediterranean",
               "riviera.png",
               E(43.55, 7.35),
               {E(43.45, 7.20), E(43.40, 7.55), E(43.55, 7.60), E(43.55, 7.35)}});
  v.push_back({"Gran Canaria",
               "East coast of Gran Canaria in the trades",
               "canaria.png",
               E(28.20, -15.25),
               {E(28.00, -15.20), E(27.65, -15.30), E(27.90, -15.00), E(28.20, -15.25)}});
  v.push_back({"Golden Gate",
               "Outside the Golden Gate, Pacific swell",
               "goldengate.png",
               E(37.75, -122.60),
               {E(37.65, -122.70), E(37.80, -122.80), E(37.70, -122.55), E(37.75, -122.60)}});
  v.push_back({"Buzios",
               "Off Cabo Frio and Buzios",
               "buzios.png",
               E(-22.80, -41.80),
               {E(-22.70, -41.65), E(-22.90, -41.60), E(-22.95, -41.85), E(-22.80, -41.80)}});
  // A one-way course, as its last mark is not the start. The two trailing numbers replace the
  // defaults of fLineLen and fCoinsPerGate.
  v.push_back({"Atlantic Trades",
               "Canaries to Cape Verde, a long ocean race",
               "atlantic.png",
               E(27.50, -16.00),
               {E(22.00, -20.00), E(17.30, -24.60)},
               1000,
               50});
  return v;
}
}  // namespace

const std::vector<TVenueDef>& VenueCatalog() {
  // C++ initialises a local static once, even when several threads make the first call together.
  static const std::vector<TVenueDef> catalog = MakeCatalog();
  return catalog;
}

const TVenueDef* FindVenue(const std::string& name) {
  for (const TVenueDef& v : VenueCatalog()) {
    if (v.fName == name) return &v;
  }
  return nullptr;
}
