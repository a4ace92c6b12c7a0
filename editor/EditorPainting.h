#pragma once

#include "editor/EditorLayout.h"
#include "family/FamilyLookAndFeel.h"
#include "processor/VornEditorHost.h"

// "keeps 12.3 s of 45.0 s": how much of the displayed clip its published segments keep.
// Empty while there is no clip, no analysis or no segment list yet.
juce::String keptSummary(const VornDisplay& display);

// What the card's header shows of the display: a change of it is all that repaints the editor
// itself at a tick.
juce::String cardHeader(const VornDisplay& display);

// Everything of the editor that is not a child: background, mark and title, the card and the
// controls panel, the clip's name, the summary and the knob captions.
void paintEditor(juce::Graphics& g, const family::FamilyLookAndFeel& lookAndFeel, int width,
                 int height, const EditorLayout& layout, const VornDisplay& display);
