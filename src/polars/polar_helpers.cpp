/*
 * Maps wind speed to a line colour, a sail to drawing bits, and a boat type to and from its name,
 * through fixed tables. The sail mapping alone reads shared state: it asks the current polar
 * source for the icon, which can trigger the first load of the sources.
 */
#include "polars/polar_helpers.h"

#include "polars/tolvar_polar_admin.h"

uint32_t PolarLineColor(double ws) {
  if (ws <= 0) return 0xFFD3D3D3;
  if (ws <= 4) return 0xFFCD853F;
  if (ws <= 6) return 0xFFFF6347;
  if (ws <= 8) return 0xFFA52A2A;
  if (ws <= 10) return 0xFF808000;
  if (ws <= 12) return 0xFF008080;
  if (ws <= 14) return 0xFF0000FF;
  if (ws <= 16) return 0xFF000080;
  if (ws <= 20) return 0xFF808000;
  if (ws <= 25) return 0xFF800000;
  if (ws <= 30) return 0xFFFF0000;
  if (ws <= 35) return 0xFF008000;
  if (ws <= 40) return 0xFF800080;
  if (ws <= 50) return 0xFFFF00FF;
  return 0xFF000000;
}

int32_t SailNumberToSailSet(int32_t aSailNumber) {
  std::shared_ptr<IPolarDatabase> db = GetPolarCalc();
  const int32_t icon = db ? db->SailNumber2IconIndex(aSailNumber) : -1;
  // Each icon n from 0 to 5 adds bit n + 1 to bit 0: icon 3 gives 1 + 16 = 17. With no source the
  // icon counts as -1, so bit 0 stands alone.
  switch (icon) {
    case 0:
      return 3;
    case 1:
      return 5;
    case 2:
      return 9;
    case 3:
      return 17;
    case 4:
      return 33;
    case 5:
      return 65;
    default:
      return 1;
  }
}

int32_t BoatTypeFromName(const std::string& s) {
  if (s == "catamaran") return 1;
  if (s == "trimaran") return 2;
  return 0;
}

std::string BoatTypeName(int32_t t) {
  if (t == 1) return "catamaran";
  if (t == 2) return "trimaran";
  return "monohull";
}
