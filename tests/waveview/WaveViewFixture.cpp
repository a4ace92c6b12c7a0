/*
 * Supplies the waveform view's tests with made-up clips, mouse events and painted images, and
 * drives a view on a fake host. Envelopes are built first, wrapped into a display, and handed to
 * the view through show(), which also keeps the host's copy in step. The press, drag and release
 * helpers share the press position and drag flag, so a gesture has to begin with a press. Time
 * comes from a plain counter the test sets, not from the wall clock.
 */
#include "tests/waveview/WaveViewFixture.h"

#include "waveview/WaveGeometry.h"

namespace wavetest
{

std::shared_ptr<vorn::Envelope> envelopeOf(std::vector<float> levels)
{
    auto e = std::make_shared<vorn::Envelope>();
    e->sampleRate = rate;
    e->samplesPerStep = samplesPerStep;
    // The size must be read before levels is moved from below. Three levels give 3 * 48 = 144
    // samples.
    e->numSamples = static_cast<int64_t>(levels.size()) * samplesPerStep;
    e->levels = std::move(levels);
    return e;
}

std::shared_ptr<vorn::Envelope> constantEnvelope(double seconds, float level)
{
    // One level per millisecond, with any fraction cut off: 10.0 seconds gives 10000 levels.
    return envelopeOf(std::vector<float>(static_cast<size_t>(seconds * 1000.0), level));
}

std::shared_ptr<const std::vector<vorn::Segment>> segmentsOf(std::vector<vorn::Segment> segments)
{
    return std::make_shared<const std::vector<vorn::Segment>>(std::move(segments));
}

VornDisplay clipDisplay(std::shared_ptr<const vorn::Envelope> envelope,
                        std::shared_ptr<const std::vector<vorn::Segment>> segments)
{
    VornDisplay d;
    d.hasRegion = true;
    d.name = "Take 1";
    // Read before the envelope is moved into the display; the envelope must not be null.
    d.regionEnd = envelope->numSamples;
    d.envelope = std::move(envelope);
    d.segments = std::move(segments);
    d.sampleRate = rate;
    return d;
}

juce::MouseEvent mouse(juce::Component& c, float x, float y, float downX, float downY, bool dragged,
                       juce::ModifierKeys mods)
{
    const auto time = juce::Time::getCurrentTime();
    return {juce::Desktop::getInstance().getMainMouseSource(),
            {x, y},
            mods,
            juce::MouseInputSource::defaultPressure,
            juce::MouseInputSource::defaultOrientation,
            juce::MouseInputSource::defaultRotation,
            juce::MouseInputSource::defaultTiltX,
            juce::MouseInputSource::defaultTiltY,
            &c,
            &c,
            time,
            {downX, downY},
            time,
            1,
            dragged};
}

juce::Image paintView(VornWaveView& view)
{
    juce::Image image(juce::Image::ARGB, view.getWidth(), view.getHeight(), true,
                      juce::SoftwareImageType());
    juce::Graphics g(image);
    view.paint(g);
    return image;
}

WaveViewTest::WaveViewTest()
{
    // The view's constructor starts its timer, so it has to be stopped here.
    view.stopTimer(); // the tests call the timer themselves
    view.setClock([this] { return now; });
    view.setSize(width, height);
    show(clipDisplay(constantEnvelope(10.0, 0.5f)));
}

void WaveViewTest::show(const VornDisplay& d, bool bound)
{
    // The host is updated first because the view is given the host's display, not d.
    host.display = d;
    host.bound = bound;
    view.setDisplay(host.getDisplay(), bound);
}

void WaveViewTest::press(float x, float y)
{
    downX = x;
    downY = y;
    dragged = false;
    view.mouseDown(mouse(view, x, y, x, y));
}

void WaveViewTest::drag(float x, float y)
{
    // Stays set until the next press, so the release that follows also reports a drag.
    dragged = true;
    view.mouseDrag(mouse(view, x, y, downX, downY, true));
}

void WaveViewTest::release(float x, float y)
{
    view.mouseUp(mouse(view, x, y, downX, downY, dragged));
}

void WaveViewTest::click(float x, float y)
{
    press(x, y);
    release(x, y);
}

float WaveViewTest::lineY(double thresholdDb)
{
    // At -36 dB the offset is half of the 98 pixel amplitude, 49, so y is 100 - 49 = 51.
    return static_cast<float>(waveH / 2.0 - vornwave::thresholdOffset(thresholdDb, waveH));
}

::testing::AssertionResult WaveViewTest::rangeIsValid() const
{
    const auto& v = view.getView();
    // The tolerance grows with the clip's length, so rounding in long clips does not fail the
    // check.
    const auto eps = 1e-9 * std::max(1.0, v.total);
    if (v.minSpan <= v.span + eps && v.span <= v.total + eps && v.start >= -eps &&
        v.start <= v.total - v.span + eps)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "start " << v.start << ", span " << v.span << ", total "
                                         << v.total << ", minSpan " << v.minSpan;
}

} // namespace wavetest
