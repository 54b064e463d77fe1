#pragma once
// Great-circle navigation on a spherical earth. Positions in degrees, longitudes positive WEST;
// distances in nautical miles, one degree of arc being exactly 60 nm; courses true, clockwise.

// Initial course and distance from point 1 to point 2. courseUndefined is set when point 2 lies
// at the north pole (course 0 then). Identical points give distance 0.
void GreatCircleCourseDistance(double lat1, double lon1, double lat2, double lon2, double& course,
                               double& distance, bool& courseUndefined);
// The same computation in single precision throughout (the router's hot path).
void GreatCircleCourseDistanceSingle(float lat1, float lon1, float lat2, float lon2, float& course,
                                     float& distance, bool& courseUndefined);

// The point reached from point 1 after `distance` nm on the great circle leaving it on `course`.
// The longitude is normalised into [-180, 180]; the latitude is left as computed.
void GreatCircleDestination(double lat1, double lon1, double distance, double course, double& lat2,
                            double& lon2);
void GreatCircleDestinationSingle(float lat1, float lon1, float distance, float course, float& lat2,
                                  float& lon2);

// Flat-earth distance in nm, scaling longitude by the cosine of the FIRST latitude.
double PlaneDistance(double lat1, double lon1, double lat2, double lon2);

// Latitude at longitude `lon` of the great circle through points 1 and 2. Returns false and leaves
// `lat` untouched when it cannot be computed (both points on one meridian).
bool GreatCircleLatitudeAtLongitude(double lat1, double lon1, double lat2, double lon2, double lon,
                                    double& lat);
