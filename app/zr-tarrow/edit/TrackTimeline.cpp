/*
 * Draws the track scaled to the component's width and turns clicks back into samples. xOf and
 * positionAt are each other's inverse and must keep using the same margin and track length, or
 * clicks would land beside what is drawn. Clips and segments are read from the track at every
 * paint and not stored, so when they change someone else has to ask for a repaint; only a moved
 * playhead does so here.
 */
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

} // namespace

TrackTimeline::TrackTimeline(const EditTrack& editTrack) : track(editTrack)
{
    // Promises JUCE that paint covers every pixel, which the fillAll at its start keeps.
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

float TrackTimeline::xOf(long long position) const
{
    // At least 1, so an empty track does not divide by zero.
    const auto length = juce::jmax<long long>(1, track.getLength());
    const auto width = static_cast<float>(getWidth()) - 2.0f * margin;
    // In a component 1016 wide, 1000 pixels are usable, and sample 48000 of 96000 falls at 8 + 500
    // = 508. The division is done in double because a float holds whole numbers exactly only up to
    // 16777216, under six minutes at 48 kHz.
    return margin +
           width * static_cast<float>(static_cast<double>(position) / static_cast<double>(length));
}

long long TrackTimeline::positionAt(float x) const
{
    // The lower limit keeps the division valid in a component narrower than its margins. Clicks in
    // the margins count as the track's start or end.
    const auto width = juce::jmax(1.0f, static_cast<float>(getWidth()) - 2.0f * margin);
    const auto fraction = juce::jlimit(0.0f, 1.0f, (x - margin) / width);
    return juce::jlimit<long long>(0, track.getLength(),
                                   static_cast<long long>(static_cast<double>(fraction) *
                                                          static_cast<double>(track.getLength())));
}

// A clip's end is not part of it, so a shared border belongs to the later clip: with clips at 0 to
// 100 and 100 to 200, position 100 gives clip 1.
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
    if (track.getClips().empty())
    {
        g.setColour(textColour.withAlpha(0.6f));
        g.setFont(15.0f);
        g.drawText("Add recordings with File > Add Files... or drop them here", getLocalBounds(),
                   juce::Justification::centred);
        return;
    }
    for (int i = 0; i < static_cast<int>(track.getClips().size()); ++i)
        paintClip(g, i);

    // Drawn after the clips so that the line lies on top of them.
    g.setColour(juce::Colours::white);
    const auto x = xOf(playhead);
    g.drawLine(x, 0.0f, x, static_cast<float>(getHeight()), 2.0f);
}

void TrackTimeline::paintClip(juce::Graphics& g, int index)
{
    const auto& clip = track.getClips()[static_cast<size_t>(index)];
    const auto left = xOf(clip.start);
    const auto right = xOf(clip.start + clip.numSamples);
    // One pixel off each side leaves a gap of two between neighbours; a very short clip still gets
    // one pixel.
    const juce::Rectangle<float> box(left + 1.0f, margin, juce::jmax(1.0f, right - left - 2.0f),
                                     static_cast<float>(getHeight()) - 2.0f * margin);
    g.setColour(clipColour);
    g.fillRoundedRectangle(box, 4.0f);

    // Kept parts along the lower half; the name above them.
    const auto keptBand = box.withTrimmedTop(box.getHeight() * 0.45f).reduced(0.0f, 4.0f);
    // Null means the clip is not read yet, and shows the text below. An empty list means that
    // nothing is kept, and leaves the band blank.
    if (const auto segments = track.getSegments(index))
    {
        g.setColour(keptColour);
        for (const auto& segment : *segments)
        {
            // Segments count from the clip's start and may reach past its ends. In a clip of 1000
            // samples, -50 to 200 is drawn as 0 to 200, while 1100 to 1200 becomes 1000 to 1000
            // and is skipped.
            const auto from = juce::jlimit<long long>(0, clip.numSamples, segment.start);
            const auto to = juce::jlimit<long long>(0, clip.numSamples, segment.end);
            if (to > from)
            {
                const auto x0 = xOf(clip.start + from);
                // At least a pixel wide, so a short kept part stays visible on a long track.
                const auto x1 = juce::jmax(x0 + 1.0f, xOf(clip.start + to));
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

// Changes nothing itself: the listener gets the clip, or -1 beside the clips, and has to select it
// and move the playhead.
void TrackTimeline::mouseDown(const juce::MouseEvent& event)
{
    const auto position = positionAt(event.position.x);
    if (onClick)
        onClick(clipAt(position), position);
}

} // namespace zrtarrow
