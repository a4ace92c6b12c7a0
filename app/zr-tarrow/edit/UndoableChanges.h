#pragma once

#include "engine/Controls.h"

#include <juce_data_structures/juce_data_structures.h>

namespace zrtarrow
{

class EditContent;

// What undo and redo replay, by the clip's persistent ID, which a clip keeps when it is
// removed and put back.

// A clip's controls from one set to another. Changes of the same clip within one step of undo
// (one gesture) merge.
class ControlsChange : public juce::UndoableAction
{
public:
    ControlsChange(EditContent& content, juce::String clipId, vorn::Controls before,
                   vorn::Controls after);
    bool perform() override;
    bool undo() override;
    juce::UndoableAction* createCoalescedAction(juce::UndoableAction* next) override;

private:
    EditContent& content;
    const juce::String clipId;
    const vorn::Controls before, after;
};

// A recording put on the track (or, reversed, taken off it) at a place in the clips' order,
// with its controls.
class ClipChange : public juce::UndoableAction
{
public:
    ClipChange(EditContent& content, bool adds, juce::File file, int index, juce::String clipId,
               vorn::Controls controls);
    bool perform() override;
    bool undo() override;

private:
    bool put();
    bool take();

    EditContent& content;
    const bool adds;
    const juce::File file;
    const int index;
    const juce::String clipId;
    vorn::Controls controls;
};

// A clip moved to another place among the clips.
class ClipMove : public juce::UndoableAction
{
public:
    ClipMove(EditContent& content, juce::String clipId, int from, int to);
    bool perform() override;
    bool undo() override;

private:
    bool moveTo(int index);

    EditContent& content;
    const juce::String clipId;
    const int from, to;
};

} // namespace zrtarrow
