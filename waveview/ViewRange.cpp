/*
 * Keeps a visible time range within its clip while it is zoomed.
 */
#include "waveview/ViewRange.h"

#include <algorithm>

namespace vornwave
{

void ViewRange::clamp()
{
    span = std::min(total, std::max(minSpan, span));
    start = std::min(total - span, std::max(0.0, start));
}

void ViewRange::zoomAbout(double a, double factor)
{
    const auto anchor = start + a * span;
    // Limited before start is derived, so zooming at a limit doesn't shift the view.
    const auto newSpan = std::min(total, std::max(minSpan, span / factor));
    start = anchor - a * newSpan;
    span = newSpan;
    clamp();
}

} // namespace vornwave
