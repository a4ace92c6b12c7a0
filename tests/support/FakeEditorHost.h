#pragma once

#include "processor/VornEditorHost.h"

#include <vector>

namespace vorntest
{

// A VornEditorHost that remembers what it was asked: the editor's and the waveform view's tests
// drive their components with it instead of a processor.
class FakeEditorHost : public VornEditorHost
{
public:
    VornDisplay getDisplay() const override
    {
        auto d = display;
        d.controls = controls;
        d.playhead = playhead;
        return d;
    }
    bool isBoundToHost() const override { return bound; }
    vorn::Controls getControls() const override { return controls; }
    void setControls(const vorn::Controls& c) override
    {
        controls = c;
        controlsSet.push_back(c);
    }
    void changeControl(const juce::String& clipId, const ControlChange& change) override
    {
        changedClips.push_back(clipId);
        VornEditorHost::changeControl(clipId, change);
    }
    void seekTo(double seconds) override { seeks.push_back(seconds); }
    VornPlayhead playheadNow() const override { return playhead; }
    bool isDarkMode() const override { return dark; }
    void setDarkMode(bool d) override { dark = d; }
    bool isBypassed() const override { return bypassed; }
    void setBypassed(bool b) override { bypassed = b; }
    vorn::ExportResult exportCurrent() override
    {
        ++exports;
        return exportResult;
    }

    VornDisplay display; // its controls and playhead come from the members below
    vorn::Controls controls;
    VornPlayhead playhead;
    bool bound = true;
    bool dark = false;
    bool bypassed = false;
    vorn::ExportResult exportResult;

    std::vector<double> seeks;               // every seekTo, in order
    std::vector<vorn::Controls> controlsSet; // every setControls, in order
    std::vector<juce::String> changedClips;  // the clip each changeControl named, in order
    int exports = 0;
};

} // namespace vorntest
