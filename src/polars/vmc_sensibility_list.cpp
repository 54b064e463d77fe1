/*
 * Adds vertices, treating any zero radius as a separator, whatever its course.
 */
#include "polars/vmc_sensibility_list.h"

void TVMCSensibilityList::AddPoint(int32_t aCourse, float aVMC) {
  if (aVMC == 0.0f && !fPts.empty() && fPts.back().srVMC == 0.0f) return;
  fPts.push_back({aCourse, aVMC});
}
