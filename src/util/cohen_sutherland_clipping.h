#pragma once
// Cohen-Sutherland segment clipping against one rectangular window (module state).

void SetClipWindow(double xmin, double ymin, double xmax, double ymax);
// Bit 1: x < xmin, bit 2: x > xmax, bit 4: y < ymin, bit 8: y > ymax.
int SegmentOutcode(double x, double y);
// False when the segment lies wholly outside; otherwise true with the endpoints moved onto the
// window's edges.
bool ClipSegment(double& x1, double& y1, double& x2, double& y2);
