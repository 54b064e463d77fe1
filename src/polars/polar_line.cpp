/*
 * Builds and reads one curve of boat speed against wind angle. Ordered insertion keeps the points
 * in ascending angle, and the speed lookup depends on that order to find the pair around an angle.
 */
#include "polars/polar_line.h"

#include "util/number_format.h"

int TPolarLine::AddOrdenado(const TPolarLinePt& aPt) {
  for (size_t i = 0; i < fPts.size(); ++i) {
    if (fPts[i].WindAngle > aPt.WindAngle) {
      fPts.insert(fPts.begin() + static_cast<std::ptrdiff_t>(i), aPt);
      return static_cast<int>(i);
    }
  }
  fPts.push_back(aPt);
  return Count() - 1;
}

double TPolarLine::WindAngle2BoatSpeed(int32_t aWindAngle, int32_t& aSailNumber) const {
  const int n = Count();
  if (n < 2) return 0.0;
  double result = 0.0;
  for (int i = 0; i + 1 < n; ++i) {
    const TPolarLinePt& p = fPts[i];
    const TPolarLinePt& q = fPts[i + 1];
    if (p.WindAngle <= aWindAngle && aWindAngle < q.WindAngle) {
      // The divisor cannot be zero, as the test above needs p's angle below q's. With 6.0 at 40
      // and 7.0 at 50, angle 45 gives 6.5 and the sail of the 40 degree point.
      result = p.BoatSpeed + (q.BoatSpeed - p.BoatSpeed) *
                                 (double{1.0} * aWindAngle - p.WindAngle) /
                                 (double{1.0} * q.WindAngle - p.WindAngle);
      aSailNumber = p.SailNumber;
      break;
    }
    // The range test excludes q's angle, so without this the last angle would find no speed.
    if (aWindAngle == q.WindAngle) {
      result = q.BoatSpeed;
      aSailNumber = q.SailNumber;
      break;
    }
  }
  // Zero stands for no match. A matched speed of 0 also gets here, but its angle lies within the
  // ends, so neither branch changes it.
  if (result == 0.0) {
    // Beyond the last angle the last point holds; before the first, the first point.
    const TPolarLinePt& last = fPts[n - 1];
    if (last.WindAngle < aWindAngle) {
      result = last.BoatSpeed;
      aSailNumber = last.SailNumber;
    } else if (aWindAngle < fPts[0].WindAngle) {
      result = fPts[0].BoatSpeed;
      aSailNumber = fPts[0].SailNumber;
    }
  }
  return result;
}

std::string TPolarLine::WindSpeedAsStr() const {
  std::string s = FormatFloat(WindSpeed, 1);
  if (s.size() < 5) s.insert(0, 5 - s.size(), ' ');
  return s + " kn";
}

std::unique_ptr<TPolarLine> TPolarLine::Clone() const {
  auto line = std::make_unique<TPolarLine>(*this);
  line->fpolarLineStr.clear();
  return line;
}
