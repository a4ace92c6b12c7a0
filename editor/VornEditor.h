#pragma once

#include "editor/VornEditorContent.h"

#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_audio_processors/juce_audio_processors.h>

// The plug-in's window: a resizable frame around the content that opens at the size the user
// last left it and remembers the size when it closes. The host owns it. Message thread only.
class VornEditor : public juce::AudioProcessorEditor, public juce::AudioProcessorEditorARAExtension
{
public:
    // plugin and host are the same instance, seen as the host's plug-in and as the editor's
    // interface to it; it outlives the editor.
    VornEditor(juce::AudioProcessor& plugin, VornEditorHost& host);
    ~VornEditor() override;

    void resized() override;

    VornEditorContent& getContent() { return content; }

    static constexpr int minimumWidth = 480, minimumHeight = 500;
    static constexpr int maximumWidth = 2400, maximumHeight = 1600;

private:
    VornEditorContent content;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(VornEditor)
};
