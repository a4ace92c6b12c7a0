#pragma once

#include "engine/Controls.h"
#include "engine/Envelope.h"
#include "engine/Segment.h"
#include "engine/ThresholdSuggestion.h"
#include "processor/TrimmedExport.h"

#include <functional>
#include <memory>
#include <optional>
#include <vector>

// Where the host's playhead is, seen from the displayed clip.
struct VornPlayhead
{
    bool known = false;   // a renderer has reported a playhead at least once
    bool recent = false;  // the last report is less than 700 ms old
    double seconds = 0.0; // from the displayed clip's start on the timeline; negative before it
    bool playing = false; // recent, and the transport was playing
};

// A snapshot of the clip the editor shows. The envelope and segments are shared and immutable,
// so the editor draws from it without locks, whatever the analysis does meanwhile.
struct VornDisplay
{
    bool hasRegion = false; // when false only `controls` is meaningful
    juce::String clipId;    // names the clip for changeControl; empty when none is shown
    juce::String name;
    std::shared_ptr<const vorn::Envelope> envelope;             // null until analysed
    std::shared_ptr<const std::vector<vorn::Segment>> segments; // whole source, source samples
    long long regionStart = 0;                                  // first source sample of the clip
    long long regionEnd = 0;                                    // one past its last
    double sampleRate = 0.0;
    vorn::Controls controls; // the clip's, or the instance's when no clip is shown
    VornPlayhead playhead;
    std::optional<vorn::ThresholdSuggestion> suggestion; // the clip's, once it has been analysed
    // Why the clip's recording has no room tone to fill its cuts with, once it has been
    // analysed; empty when it has one.
    juce::String roomToneMissing;
};

// The editor's only view of the processor. Message thread only.
class VornEditorHost
{
public:
    virtual ~VornEditorHost() = default;

    virtual VornDisplay getDisplay() const = 0;
    virtual bool isBoundToHost() const = 0;
    virtual vorn::Controls getControls() const = 0;
    // Into the displayed clip, the instance's copy and the user's saved defaults.
    virtual void setControls(const vorn::Controls& controls) = 0;
    // What the user changed: one control, or more set together.
    using ControlChange = std::function<void(vorn::Controls&)>;
    // Applies change to the controls of the clip a display named clipId (the instance's own when
    // clipId is empty), whichever clip is displayed now, and leaves its other controls alone; the
    // result also becomes the instance's copy and the user's saved defaults. A clip that has
    // left the document is left alone. A host of a single clip may keep this default.
    virtual void changeControl(const juce::String& clipId, const ControlChange& change)
    {
        juce::ignoreUnused(clipId);
        auto controls = getControls();
        change(controls);
        setControls(controls);
    }
    // Asks the host to move its playhead to this many seconds after the displayed clip's start.
    virtual void seekTo(double seconds) = 0;
    virtual VornPlayhead playheadNow() const = 0;
    virtual bool isDarkMode() const = 0;
    virtual void setDarkMode(bool dark) = 0;
    virtual bool isBypassed() const { return false; }
    virtual void setBypassed(bool) {}
    // Playback of only what the trims cut away; neither saved nor part of any export.
    virtual bool isListeningToCuts() const { return false; }
    virtual void setListeningToCuts(bool) {}
    // Writes the displayed clip, trimmed, as a WAV file; the result says where, or why not.
    virtual vorn::ExportResult exportCurrent() = 0;
};
