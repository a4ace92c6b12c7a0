#pragma once

namespace vornwave
{

// The visible stretch of the displayed clip, in seconds from its start. After clamp():
// minSpan <= span <= total and 0 <= start <= total - span.
struct ViewRange
{
    double start = 0.0;
    double span = 1.0;  // visible length
    double total = 1.0; // the clip's length
    double minSpan = 0.25;
    double minSpanLimit = 0.25; // the smallest span allowed for any clip

    void clamp();
    // Zooms by factor (above 1 zooms in) keeping the time at fraction a of the width in place.
    void zoomAbout(double a, double factor);
    bool zoomedIn() const { return span < total - 1e-9; }
};

} // namespace vornwave
