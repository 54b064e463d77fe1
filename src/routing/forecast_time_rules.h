#pragma once
// The chart tool window's forecast time: what each hours-bar button selects and the two labels
// that show the selected time. Hours are counted from the cube's forecast time.

#include <string>

#include "util/date_time.h"

// Tags of the hours-bar buttons.
enum TForecastButtonTag { fbZero = 0, fbOne = 1, fbTwo = 2, fbPlus = 6, fbMinus = 7 };

// The hours a forecast button selects, F being the forecast interval in hours and aSelected the
// hours selected now; false when nothing is selected (F of 0 or less, "-" below 0, another tag).
bool ForecastButtonHours(int aTag, double aSelected, int aF, double& aHours);

// "1d 06h", "06h": whole days (when any) and the hours of the rest as two digits.
std::string WindTimeLabelText(double aHours);

// The instant aHours after the forecast time on the local clock "dd/mmm hh:nn:ss" + " L  [" +
// the same instant in UTC "hh:nn" + " Z] " + the hours and minutes of the day part of aHours.
std::string TimeLabelText(TDateTime aForecastUTC, TDateTime aUTCOffset, double aHours);
