#pragma once

#include "processor/VornEditorHost.h"

#include <map>
#include <vector>

namespace vorntest
{

// An editor host whose display the test writes directly. Pushed controls are recorded and
// reach the display only when followPushes is set, so a test can tell a push from a sync.
class ScriptedHost : public VornEditorHost
{
public:
    VornDisplay getDisplay() const override { return display; }
    bool isBoundToHost() const override { return bound; }
    vorn::Controls getControls() const override { return display.controls; }
    void setControls(const vorn::Controls& c) override
    {
        pushes.push_back(c);
        if (followPushes)
            display.controls = c;
    }
    // Into the clip named, displayed or not; the display follows as for setControls.
    void changeControl(const juce::String& clipId, const ControlChange& change) override
    {
        const auto shown = clipId == display.clipId;
        auto& clip = shown ? display.controls : hidden[clipId];
        auto controls = clip;
        change(controls);
        pushes.push_back(controls);
        pushedTo.push_back(clipId);
        if (followPushes || !shown)
            clip = controls;
    }
    // Shows the clip named, keeping the one shown until now among the hidden ones.
    void switchTo(const juce::String& clipId)
    {
        hidden[display.clipId] = display.controls;
        display.clipId = clipId;
        display.controls = hidden[clipId];
        hidden.erase(clipId);
    }
    void seekTo(double seconds) override { seeks.push_back(seconds); }
    VornPlayhead playheadNow() const override { return display.playhead; }
    bool isDarkMode() const override { return dark; }
    void setDarkMode(bool d) override { dark = d; }
    bool isBypassed() const override { return bypassed; }
    void setBypassed(bool b) override { bypassed = b; }
    bool isListeningToCuts() const override { return listening; }
    void setListeningToCuts(bool on) override { listening = on; }
    vorn::ExportResult exportCurrent() override
    {
        ++exports;
        exportedWith.push_back(display.controls);
        return nextExport;
    }

    // A clip of the given length in seconds at 48 kHz, analysed, with one segment covering
    // its middle half.
    void showClip(double seconds, const juce::String& name = "Take 1")
    {
        constexpr double rate = 48000.0;
        auto envelope = std::make_shared<vorn::Envelope>();
        envelope->sampleRate = rate;
        envelope->samplesPerStep = vorn::samplesPerStepFor(rate);
        envelope->numSamples = static_cast<long long>(seconds * rate);
        envelope->levels.assign(static_cast<size_t>(seconds * 1000.0), 0.25f);
        display.hasRegion = true;
        display.name = name;
        display.envelope = std::move(envelope);
        display.regionStart = 0;
        display.regionEnd = static_cast<long long>(seconds * rate);
        display.sampleRate = rate;
        display.segments = std::make_shared<const std::vector<vorn::Segment>>(
            std::vector<vorn::Segment>{{display.regionEnd / 4, display.regionEnd * 3 / 4}});
    }

    VornDisplay display;
    bool bound = true;
    bool followPushes = true;
    bool dark = false;
    bool bypassed = false;
    bool listening = false;
    std::vector<vorn::Controls> pushes;
    std::vector<juce::String> pushedTo;            // the clip of each push
    std::map<juce::String, vorn::Controls> hidden; // clips not displayed, by clipId
    std::vector<vorn::Controls> exportedWith;      // the controls at each export
    std::vector<double> seeks;
    int exports = 0;
    vorn::ExportResult nextExport;
};

} // namespace vorntest
