/*
 * Wraps the content in the plug-in window: the constructor restores the stored size, resized
 * stretches the content over the window, and the destructor stores the final size.
 */
#include "editor/VornEditor.h"

#include "common/VornDefaults.h"

VornEditor::VornEditor(juce::AudioProcessor& plugin, VornEditorHost& host)
    : juce::AudioProcessorEditor(plugin), juce::AudioProcessorEditorARAExtension(&plugin),
      content(host)
{
    addAndMakeVisible(content);
    setResizable(true, true);
    setResizeLimits(minimumWidth, minimumHeight, maximumWidth, maximumHeight);
    // A stored size outside the limits is limited, never refused.
    const auto saved = vorndefaults::loadSize({700, 666});
    // Each side is limited separately: a stored 300 x 2000 opens at 480 x 1600.
    setSize(juce::jlimit(minimumWidth, maximumWidth, saved.x),
            juce::jlimit(minimumHeight, maximumHeight, saved.y));
}

VornEditor::~VornEditor()
{
    vorndefaults::saveSize({getWidth(), getHeight()});
}

void VornEditor::resized()
{
    content.setBounds(0, 0, getWidth(), getHeight());
}
