#pragma once

#include "EditTrack.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace zrtarrow
{

// The track across the top of the window: every clip as a block at its place, named, with its
// kept parts as the plug-in published them, the selected clip outlined and the playhead. A clip
// whose recording is missing keeps its place as a narrow block of its own, marked missing.
// A click selects the clip under it and moves the playhead there; one on a missing clip asks
// for its recording.
class TrackTimeline : public juce::Component
{
public:
    explicit TrackTimeline(const EditTrack& track);

    std::function<void(int clip, long long position)> onClick;
    std::function<void(size_t missingIndex)> onMissingClick;
    void setPlayhead(long long samples);

    // The sample under x, and the clip there (-1 for none).
    long long positionAt(float x) const;
    int clipAt(long long position) const;

    void paint(juce::Graphics& g) override;
    void mouseDown(const juce::MouseEvent& event) override;

    // Where each clip lies across the track, in track order: a clip of the track, or a
    // missing one.
    struct Span
    {
        float left = 0.0f, right = 0.0f;
        int clip = -1;
        int missing = -1;
    };
    std::vector<Span> layout() const;

private:
    float xOf(long long position) const;
    void paintClip(juce::Graphics& g, const Span& span);
    void paintMissing(juce::Graphics& g, const Span& span);

    const EditTrack& track;
    long long playhead = 0;
};

} // namespace zrtarrow
