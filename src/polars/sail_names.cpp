/*
 * Translates sail numbers to names and icons, and icons back to numbers, through fixed tables
 * without shared state. Some sails share an icon, so going there and back can change the number: 1
 * has icon 1, which gives 4.
 */
#include "polars/sail_names.h"

std::string DefaultSailNumber2SailName(int32_t aSailNumber) {
  switch (aSailNumber) {
    case 1:
      return "Jib";
    case 2:
      return "Spi";
    case 4:
      return "Jib2";
    case 8:
      return "Gen";
    case 16:
      return "CZ";
    case 32:
      return "LSpi";
    case 64:
      return "HSpi";
    default:
      // Numbers are matched whole, not bit by bit: 3 gives "3".
      return std::to_string(aSailNumber);
  }
}

int32_t DefaultSailNumber2IconIndex(int32_t aSailNumber) {
  switch (aSailNumber) {
    case 1:
      return 1;
    case 2:
      return 3;
    case 4:
      return 1;
    case 8:
      return 0;
    case 16:
      return 2;
    case 32:
      return 3;
    case 64:
      return 4;
    default:
      return -1;
  }
}

int32_t DefaultIconIndex2SailNumber(int32_t aIconIndex) {
  switch (aIconIndex) {
    case 0:
      return 8;
    case 1:
      return 4;
    case 2:
      return 16;
    case 3:
      return 32;
    case 4:
      return 64;
    case 5:
      return 128;
    default:
      return -1;
  }
}
