/*
 * Grades a dot by age, then thins older ones by index: every fifth, tenth, then sixtieth stays.
 */
#include "app/history_dots.h"

bool HistoryDotWeight(double a, int index, double& q) {
  if (a <= 5) {
    q = a * 3 / 30;
    return true;
  }
  if (a <= 30) {
    q = a / 30;
    return true;
  }
  q = 1;
  if (a <= 60) return index % 5 == 0;
  if (a <= 300) return index % 10 == 0;
  if (a <= kHistoryDotMaxAge) return index % 60 == 0;
  return false;
}
