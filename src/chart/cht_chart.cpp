#include "chart/cht_chart.h"

#include "polars/polar_database.h"
#include "polars/sail_names.h"

namespace chart {

void TChtChart::Escreve(float x, float y, const std::string& aText, float aSize, uint32_t aColor,
                        bool bBold) {
  if (!Canvas || aText.empty()) return;
  Canvas->SetFont(aSize, bBold);
  Canvas->DrawText(x, y, x + Canvas->TextWidth(aText) + 10, y + Canvas->TextHeight("I"), aText,
                   aColor);
}

std::string TChtChart::SailNumber2SailName(int32_t aSailNumber) const {
  return Polars ? Polars->SailNumber2SailName(aSailNumber)
                : DefaultSailNumber2SailName(aSailNumber);
}

int32_t TChtChart::SailNumber2IconIndex(int32_t aSailNumber) const {
  return Polars ? Polars->SailNumber2IconIndex(aSailNumber)
                : DefaultSailNumber2IconIndex(aSailNumber);
}

}  // namespace chart
