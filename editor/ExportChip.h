#pragma once

#include "processor/VornEditorHost.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

// The handle that drags the trimmed clip into the project: picked up, it writes the file when
// there is none or the clip changed since, then hands it to the system as a file drag. A
// double-click shows the file in the file manager. It paints the last export: file, length
// and where it belongs on the timeline, or why it failed. Message thread only.
class ExportChip : public juce::Component, public juce::SettableTooltipClient
{
public:
    ExportChip();
    ~ExportChip() override;

    // Writes the file now, without a drag and whether or not it is current.
    void exportNow();
    const vorn::ExportResult& lastExport() const { return last; }

    void mouseDrag(const juce::MouseEvent&) override;
    void mouseUp(const juce::MouseEvent&) override;
    void mouseDoubleClick(const juce::MouseEvent&) override;
    void paint(juce::Graphics&) override;

    std::function<vorn::ExportResult()> doExport; // writes the file
    std::function<juce::uint64()> exportKey;      // changes whenever the file would change
    bool ready = false;                           // the displayed clip can be exported

    // What the system does with the file; tests put their own in place.
    std::function<void(const juce::StringArray& paths)> dragFilesOut;
    std::function<void(const juce::File&)> reveal;

private:
    void paintExported(juce::Graphics&, const juce::Rectangle<float>& pill);
    void paintMessage(juce::Graphics&, const juce::String& text, juce::Colour colour);

    vorn::ExportResult last;
    juce::uint64 lastKey = 0;
    bool dragging = false; // a drag already began during this press
};

// The chip's second line: "45.0 s   drop at 1:05.3", or "drag into your project" when the
// clip's place on the timeline is unknown.
juce::String exportInfoLine(const vorn::ExportResult& result);
