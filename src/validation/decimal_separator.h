#pragma once
// The decimal separator of text meant for the user (reports and messages). The windows set it
// from the user's regional settings at start-up; it is a point until then. Numbers the program
// reads back (the inputs, the control data file) always use the point, whatever this holds.

namespace talvane {

char DecimalSeparator();
void SetDecimalSeparator(char separator);

}  // namespace talvane
