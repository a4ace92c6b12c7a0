/*
 * Turns the time into a whole count of the smallest unit shown and splits that with integer
 * division, so a carry reaches minutes and hours by itself.
 */
#include "family/FormatTime.h"

#include <cmath>
#include <cstdio>

namespace family
{

std::string formatTime(double seconds, double step)
{
    const long long scale = step < 0.1 ? 100 : step < 1.0 ? 10 : 1;
    // For 3661.25 s at step 0.05, n is 366125, fraction 25 and whole 3661, which gives 1:01:01.25.
    const auto n = std::llround(seconds * (double)scale);
    const auto fraction = (int)(n % scale);
    const auto whole = n / scale;
    const auto hours = (int)(whole / 3600);
    const auto minutes = (int)((whole / 60) % 60);
    const auto secs = (int)(whole % 60);

    char text[48];
    const auto length =
        hours > 0 ? std::snprintf(text, sizeof(text), "%d:%02d:%02d", hours, minutes, secs)
                  : std::snprintf(text, sizeof(text), "%d:%02d", minutes, secs);
    if (scale == 100)
        std::snprintf(text + length, sizeof(text) - (size_t)length, ".%02d", fraction);
    else if (scale == 10)
        std::snprintf(text + length, sizeof(text) - (size_t)length, ".%d", fraction);
    return text;
}

} // namespace family
