/*
 * Renders components or drawing functions into memory images and measures the result, by single
 * pixels or by summed alpha, so that tests need no window on screen. It also builds mouse events
 * by hand for handlers that are called directly.
 */
#include "tests/family/KitTestSupport.h"

namespace kittest
{

juce::Image paint(juce::Component& component)
{
    // The true argument ignores the component's own alpha level, so a faded component is still
    // painted at full strength.
    return paint(component.getWidth(), component.getHeight(),
                 [&](juce::Graphics& g) { component.paintEntireComponent(g, true); });
}

juce::Image paint(int width, int height, const std::function<void(juce::Graphics&)>& draw)
{
    // Cleared to transparent first, so that alpha found later was put there by the drawing.
    juce::Image image(juce::Image::ARGB, width, height, true, juce::SoftwareImageType());
    juce::Graphics g(image);
    draw(g);
    return image;
}

::testing::AssertionResult pixelIs(const juce::Image& image, int x, int y, juce::Colour expected,
                                   int tolerance)
{
    const auto actual = image.getPixelAt(x, y);
    // The bytes are promoted to int before the subtraction, so 2 - 5 gives -3 and not 253.
    const auto close = [&](juce::uint8 a, juce::uint8 b) { return std::abs(a - b) <= tolerance; };
    if (close(actual.getAlpha(), expected.getAlpha()) &&
        close(actual.getRed(), expected.getRed()) &&
        close(actual.getGreen(), expected.getGreen()) &&
        close(actual.getBlue(), expected.getBlue()))
        return ::testing::AssertionSuccess();

    return ::testing::AssertionFailure()
           << "pixel (" << x << ", " << y << ") is " << actual.toDisplayString(true)
           << ", expected " << expected.toDisplayString(true);
}

double ink(const juce::Image& image, juce::Rectangle<int> area)
{
    // An opaque pixel adds 1 and a half covered one about 0.5, so smoothed edges count in part.
    double sum = 0.0;
    for (auto y = area.getY(); y < area.getBottom(); ++y)
        for (auto x = area.getX(); x < area.getRight(); ++x)
            sum += image.getPixelAt(x, y).getFloatAlpha();
    return sum;
}

juce::MouseEvent mouseAt(juce::Component& component, float x, float y, float pressX,
                         juce::Component* original)
{
    // One time serves for both press and event, and the press shares y, so a drag is purely
    // horizontal.
    const auto now = juce::Time::getCurrentTime();
    return {juce::Desktop::getInstance().getMainMouseSource(),
            {x, y},
            {},
            juce::MouseInputSource::defaultPressure,
            juce::MouseInputSource::defaultOrientation,
            juce::MouseInputSource::defaultRotation,
            juce::MouseInputSource::defaultTiltX,
            juce::MouseInputSource::defaultTiltY,
            &component,
            original != nullptr ? original : &component,
            now,
            {pressX, y},
            now,
            1,
            false};
}

} // namespace kittest
