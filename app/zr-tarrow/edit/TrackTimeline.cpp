#include "TrackTimeline.h"

namespace zrtarrow
{

namespace
{

constexpr float margin = 8.0f;
const juce::Colour background(0xff1d2024);
const juce::Colour clipColour(0xff3a3f47);
const juce::Colour keptColour(0xff4fb3a9);
const juce::Colour selectedColour(0xfff2c14e);
const juce::Colour textColour(0xffe8e8e8);
const juce::Colour missingColour(0xffe5484d);

} // namespace

TrackTimeline::TrackTimeline(const EditTrack& editTrack) : track(editTrack)
{
    setOpaque(true);
}

void TrackTimeline::setPlayhead(long long samples)
{
    if (samples != playhead)
    {
        playhead = samples;
        repaint();
    }
}

std::vector<TrackTimeline::Span> TrackTimeline::layout() const
{
    const auto& clips = track.getClips();
    const auto& missing = track.getMissing();
    const auto width = juce::jmax(1.0f, static_cast<float>(getWidth()) - 2.0f * margin);
    const auto slot = missing.empty()
                          ? 0.0f
                          : juce::jmin(96.0f, width * 0.5f / static_cast<float>(missing.size()));
    const auto timeWidth = width - slot * static_cast<float>(missing.size());
    const auto length = static_cast<double>(juce::jmax<long long>(1, track.getLength()));

    std::vector<Span> spans;
    auto x = margin;
    size_t clip = 0, absent = 0;
    for (size_t place = 0; place < clips.size() + missing.size(); ++place)
    {
        Span span;
        span.left = x;
        if (absent < missing.size() && (missing[absent].place <= place || clip == clips.size()))
        {
            span.missing = static_cast<int>(absent++);
            x += slot;
        }
        else
        {
            span.clip = static_cast<int>(clip);
            x += timeWidth *
                 static_cast<float>(static_cast<double>(clips[clip++].numSamples) / length);
        }
        span.right = x;
        spans.push_back(span);
    }
    return spans;
}

float TrackTimeline::xOf(long long position) const
{
    const auto& clips = track.getClips();
    const auto clip = clipAt(position);
    for (const auto& span : layout())
        if (span.clip == clip && clip >= 0)
        {
            const auto& c = clips[static_cast<size_t>(clip)];
            const auto fraction = static_cast<double>(position - c.start) /
                                  static_cast<double>(juce::jmax<long long>(1, c.numSamples));
            return span.left + (span.right - span.left) * static_cast<float>(fraction);
        }
    return margin;
}

long long TrackTimeline::positionAt(float x) const
{
    const auto& clips = track.getClips();
    long long position = 0;
    for (const auto& span : layout())
    {
        if (span.clip < 0)
            continue;
        const auto& c = clips[static_cast<size_t>(span.clip)];
        if (x < span.left)
            break;
        const auto fraction =
            juce::jlimit(0.0f, 1.0f, (x - span.left) / juce::jmax(1.0f, span.right - span.left));
        position = c.start + static_cast<long long>(static_cast<double>(fraction) *
                                                    static_cast<double>(c.numSamples));
    }
    return juce::jlimit<long long>(0, track.getLength(), position);
}

int TrackTimeline::clipAt(long long position) const
{
    const auto& clips = track.getClips();
    for (size_t i = 0; i < clips.size(); ++i)
        if (position >= clips[i].start && position < clips[i].start + clips[i].numSamples)
            return static_cast<int>(i);
    // The track's very end belongs to its last clip.
    return !clips.empty() && position == track.getLength() ? static_cast<int>(clips.size()) - 1
                                                           : -1;
}

void TrackTimeline::paint(juce::Graphics& g)
{
    g.fillAll(background);
    if (track.getClips().empty() && track.getMissing().empty())
    {
        g.setColour(textColour.withAlpha(0.6f));
        g.setFont(15.0f);
        g.drawText("Add recordings with File > Add Files... or drop them here", getLocalBounds(),
                   juce::Justification::centred);
        return;
    }
    for (const auto& span : layout())
    {
        if (span.clip >= 0)
            paintClip(g, span);
        else
            paintMissing(g, span);
    }

    g.setColour(juce::Colours::white);
    const auto x = xOf(playhead);
    g.drawLine(x, 0.0f, x, static_cast<float>(getHeight()), 2.0f);
}

void TrackTimeline::paintClip(juce::Graphics& g, const Span& span)
{
    const auto index = span.clip;
    const auto& clip = track.getClips()[static_cast<size_t>(index)];
    const auto left = span.left;
    const auto right = span.right;
    const juce::Rectangle<float> box(left + 1.0f, margin, juce::jmax(1.0f, right - left - 2.0f),
                                     static_cast<float>(getHeight()) - 2.0f * margin);
    g.setColour(clipColour);
    g.fillRoundedRectangle(box, 4.0f);

    // Kept parts along the lower half; the name above them.
    const auto keptBand = box.withTrimmedTop(box.getHeight() * 0.45f).reduced(0.0f, 4.0f);
    if (const auto segments = track.getSegments(index))
    {
        g.setColour(keptColour);
        for (const auto& segment : *segments)
        {
            const auto from = juce::jlimit<long long>(0, clip.numSamples, segment.start);
            const auto to = juce::jlimit<long long>(0, clip.numSamples, segment.end);
            if (to > from)
            {
                const auto scale = (right - left) / static_cast<float>(clip.numSamples);
                const auto x0 = left + scale * static_cast<float>(from);
                const auto x1 = juce::jmax(x0 + 1.0f, left + scale * static_cast<float>(to));
                g.fillRect(
                    juce::Rectangle<float>(x0, keptBand.getY(), x1 - x0, keptBand.getHeight()));
            }
        }
    }
    else
    {
        g.setColour(textColour.withAlpha(0.5f));
        g.setFont(12.0f);
        g.drawText("reading...", keptBand, juce::Justification::centredLeft);
    }

    g.setColour(textColour);
    g.setFont(14.0f);
    g.drawFittedText(clip.name,
                     box.withHeight(box.getHeight() * 0.45f).reduced(6.0f, 2.0f).toNearestInt(),
                     juce::Justification::centredLeft, 1);
    if (index == track.getSelected())
    {
        g.setColour(selectedColour);
        g.drawRoundedRectangle(box, 4.0f, 2.0f);
    }
}

void TrackTimeline::paintMissing(juce::Graphics& g, const Span& span)
{
    const auto& absent = track.getMissing()[static_cast<size_t>(span.missing)];
    const juce::Rectangle<float> box(span.left + 1.0f, margin,
                                     juce::jmax(1.0f, span.right - span.left - 2.0f),
                                     static_cast<float>(getHeight()) - 2.0f * margin);
    g.setColour(missingColour.withAlpha(0.18f));
    g.fillRoundedRectangle(box, 4.0f);
    g.setColour(missingColour);
    g.drawRoundedRectangle(box, 4.0f, 1.5f);
    g.setColour(textColour);
    g.setFont(13.0f);
    const auto text = box.reduced(5.0f, 4.0f).toNearestInt();
    g.drawFittedText(absent.name + "\nmissing\nclick to locate", text,
                     juce::Justification::centredLeft, 3);
}

void TrackTimeline::mouseDown(const juce::MouseEvent& event)
{
    for (const auto& span : layout())
        if (span.missing >= 0 && event.position.x >= span.left && event.position.x < span.right)
        {
            if (onMissingClick)
                onMissingClick(static_cast<size_t>(span.missing));
            return;
        }
    const auto position = positionAt(event.position.x);
    if (onClick)
        onClick(clipAt(position), position);
}

} // namespace zrtarrow
