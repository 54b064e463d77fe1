#pragma once
// The shared sail-number vocabulary: sail ids are bits (1 Jib, 2 Spi, 4 Jib2, 8 Gen, 16 CZ,
// 32 LSpi, 64 HSpi); each has a display name and an icon in the sail icon strip.

#include <cstdint>
#include <string>

// The default name of a sail number; a number without a name is its decimal text.
std::string DefaultSailNumber2SailName(int32_t aSailNumber);
// The default icon of a sail number; -1 for a number without one.
int32_t DefaultSailNumber2IconIndex(int32_t aSailNumber);
// Icon index to sail number: 0->8, 1->4, 2->16, 3->32, 4->64, 5->128, else -1 (not the exact
// inverse of the icon table: icon 1 gives Jib2, icon 3 LSpi).
int32_t DefaultIconIndex2SailNumber(int32_t aIconIndex);
