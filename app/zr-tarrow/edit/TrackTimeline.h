#pragma once

#include "EditTrack.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace zrtarrow
{

// The track across the top of the window: every clip as a block at its place, named, with its
// kept parts as the plug-in published them, the selected clip outlined and the playhead.
// A click selects the clip under it and moves the playhead there.
class TrackTimeline : public juce::Component
{
public:
    explicit TrackTimeline(const EditTrack& track);

    std::function<void(int clip, long long position)> onClick;
    void setPlayhead(long long samples);

    // The sample under x, and the clip there (-1 for none).
    long long positionAt(float x) const;
    int clipAt(long long position) const;

    void paint(juce::Graphics& g) override;
    void mouseDown(const juce::MouseEvent& event) override;

private:
    float xOf(long long position) const;
    void paintClip(juce::Graphics& g, int index);

    const EditTrack& track;
    long long playhead = 0;
};

} // namespace zrtarrow
