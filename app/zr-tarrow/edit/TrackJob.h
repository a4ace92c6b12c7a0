#pragma once

#include "../CommandLine.h"
#include "../GapClosing.h"
#include "EditTrack.h"

#include <juce_events/juce_events.h>

#include <functional>

namespace zrtarrow
{

// One of the command line's jobs on the whole track: rendering it trimmed into one WAV, or
// exporting every clip trimmed into a folder. Runs a piece at a time on the message thread,
// so the plug-in is used as on the command line, while `progress` feeds a bar. The device must
// not play the processor meanwhile. Waits for every clip's analysis first. Refuses while a
// clip's recording is missing, and any output that is one of the track's recordings.
class TrackJob : private juce::Timer
{
public:
    enum class Kind
    {
        render,
        exportClips
    };

    // done gets what to tell the user: where the files went, or why there are none. options
    // carries what the command line would: closing or shortening the gaps (render) and the
    // samples' format (left out: each clip's own, as the command line keeps it).
    TrackJob(EditTrack& track, Kind kind, juce::File target, const Options& options,
             std::function<void(bool ok, juce::String message)> done);
    ~TrackJob() override;

    double progress = 0.0; // 0 to 1, read by the progress bar

    // One piece of the work; the timer calls it, tests call it directly. False once finished.
    bool step();

private:
    void timerCallback() override;
    juce::String refusal() const;
    bool analysed() const;
    void startRender();
    bool renderPiece();
    bool playUntrimmed(juce::AudioBuffer<float>& block, long long position);
    bool exportNext();
    void finish(bool ok, const juce::String& message);

    struct Render;
    EditTrack& track;
    const Kind kind;
    const juce::File target;
    const Options options;
    std::function<void(bool, juce::String)> onDone;
    std::unique_ptr<Render> render;
    int nextClip = 0;
    juce::StringArray written;
    bool finished = false;
};

} // namespace zrtarrow
