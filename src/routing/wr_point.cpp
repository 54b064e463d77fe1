#include "routing/wr_point.h"

#include <algorithm>
#include <atomic>

#include "util/great_circle.h"

namespace {
std::atomic<int64_t> gLivePoints{0};
}

TwrPoint::TwrPoint() { gLivePoints.fetch_add(1, std::memory_order_relaxed); }
TwrPoint::~TwrPoint() { gLivePoints.fetch_sub(1, std::memory_order_relaxed); }

int64_t TwrPoint::LiveCount() { return gLivePoints.load(std::memory_order_relaxed); }

double TwrPoint::TrackLength() const {
  double total = 0.0;
  for (const TwrPoint* p = this; p->fParent != nullptr; p = p->fParent) {
    double course, distance;
    bool undefined;
    GreatCircleCourseDistance(p->fParent->Lat, p->fParent->Lon, p->Lat, p->Lon, course,
                                    distance, undefined);
    total += distance;
  }
  return total;
}

std::vector<TwrPoint*> TwrPoint::BuildTrack() {
  std::vector<TwrPoint*> track;
  for (TwrPoint* p = this; p != nullptr; p = p->fParent) track.push_back(p);
  std::reverse(track.begin(), track.end());
  return track;
}

void TwrPoint::MarkTrackPointsAsNecessary() {
  for (TwrPoint* p = this; p != nullptr; p = p->fParent) p->fKeepThis = true;
}
