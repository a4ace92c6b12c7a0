#pragma once

#include <string>

namespace family
{

// A time in seconds as M:SS or H:MM:SS, with hundredths when step (the distance in seconds
// between neighbouring labels) is below 0.1 and tenths when it is below 1. Rounds before it
// splits, so 59.996 s at 0.01 reads 1:00.00.
std::string formatTime(double seconds, double step);

} // namespace family
