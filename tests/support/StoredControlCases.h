#pragma once

#include "engine/Controls.h"

#include <cmath>
#include <limits>
#include <locale>
#include <sstream>
#include <string>
#include <vector>

namespace vorntest
{

// A number control as a saved file or a project stores it, and what it must come back as: a
// value beyond the knob's range becomes the nearer end, one that is not finite the usual default.
struct StoredControl
{
    std::string name;
    const char* key; // in the settings file
    float vorn::Controls::*field;
    double stored;
    float expected;

    // The stored value as a settings file would hold it.
    std::string text() const
    {
        if (std::isnan(stored))
            return "nan";
        if (std::isinf(stored))
            return stored > 0 ? "inf" : "-inf";
        std::ostringstream out;
        out.imbue(std::locale::classic());
        out.precision(17);
        out << stored;
        return out.str();
    }
};

// Each control at and one step beyond both ends of its knob, far beyond them, and not finite.
inline std::vector<StoredControl> storedControlCases()
{
    struct Knob
    {
        const char* key;
        float vorn::Controls::*field;
        float low, high, step, usual;
    };
    const Knob knobs[] = {
        {"threshold", &vorn::Controls::thresholdDb, -70.0f, -10.0f, 0.1f, -45.0f},
        {"preRoll", &vorn::Controls::preRollMs, 0.0f, 200.0f, 1.0f, 10.0f},
        {"tail", &vorn::Controls::tailMs, 0.0f, 1000.0f, 1.0f, 150.0f},
        {"gap", &vorn::Controls::gapMs, 20.0f, 2000.0f, 1.0f, 200.0f},
        {"fade", &vorn::Controls::fadeMs, 1.0f, 50.0f, 0.5f, 5.0f},
        {"depth", &vorn::Controls::depthDb, -61.0f, 0.0f, 0.5f, -61.0f},
    };
    const double inf = std::numeric_limits<double>::infinity();
    std::vector<StoredControl> cases;
    for (const auto& k : knobs)
    {
        const auto row = [&](const char* what, double stored, float expected) {
            cases.push_back({std::string(k.key) + " " + what, k.key, k.field, stored, expected});
        };
        row("NaN", std::numeric_limits<double>::quiet_NaN(), k.usual);
        row("+inf", inf, k.usual);
        row("-inf", -inf, k.usual);
        row("1e30", 1e30, k.high);
        row("-1e30", -1e30, k.low);
        row("below the range", static_cast<double>(k.low - k.step), k.low);
        row("at the low end", k.low, k.low);
        row("a step inside the low end", static_cast<double>(k.low + k.step), k.low + k.step);
        row("a step inside the high end", static_cast<double>(k.high - k.step), k.high - k.step);
        row("at the high end", k.high, k.high);
        row("above the range", static_cast<double>(k.high + k.step), k.high);
    }
    return cases;
}

} // namespace vorntest
