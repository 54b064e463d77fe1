#include "cohen_sutherland_clipping.h"

namespace {
// The window; the chart sets it to its view before each use.
double gXmin = 0, gYmin = 0, gXmax = 2000, gYmax = 1000;
}  // namespace

void SetClipWindow(double xmin, double ymin, double xmax, double ymax) {
  gXmin = xmin;
  gYmin = ymin;
  gXmax = xmax;
  gYmax = ymax;
}

int SegmentOutcode(double x, double y) {
  int code = 0;
  if (x < gXmin)
    code |= 1;
  else if (x > gXmax)
    code |= 2;
  if (y < gYmin)
    code |= 4;
  else if (y > gYmax)
    code |= 8;
  return code;
}

bool ClipSegment(double& x1, double& y1, double& x2, double& y2) {
  int o1 = SegmentOutcode(x1, y1);
  int o2 = SegmentOutcode(x2, y2);
  while (o1 != 0 || o2 != 0) {
    if ((o1 & o2) != 0) return false;
    const int o = o1 != 0 ? o1 : o2;
    double x = 0, y = 0;
    if (o & 8) {
      y = gYmax;
      x = x1 + (x2 - x1) * (gYmax - y1) / (y2 - y1);
    } else if (o & 4) {
      y = gYmin;
      x = x1 + (x2 - x1) * (gYmin - y1) / (y2 - y1);
    } else if (o & 2) {
      x = gXmax;
      y = y1 + (y2 - y1) * (gXmax - x1) / (x2 - x1);
    } else {
      x = gXmin;
      y = y1 + (y2 - y1) * (gXmin - x1) / (x2 - x1);
    }
    if (o == o1) {
      x1 = x;
      y1 = y;
      o1 = SegmentOutcode(x1, y1);
    } else {
      x2 = x;
      y2 = y;
      o2 = SegmentOutcode(x2, y2);
    }
  }
  return true;
}
