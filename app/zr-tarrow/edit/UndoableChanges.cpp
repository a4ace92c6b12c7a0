/*
 * Replays edits on an EditContent for juce::UndoManager. Each action stores both ends of its
 * change and a clip ID rather than a pointer, as the clip object may be gone by the time the step
 * is undone. Taking and moving look up the clip's current index first, and return false when the
 * ID is no longer on the track.
 */
#include "UndoableChanges.h"

#include "EditContent.h"

namespace zrtarrow
{

ControlsChange::ControlsChange(EditContent& editContent, juce::String id, vorn::Controls from,
                               vorn::Controls to)
    : content(editContent), clipId(std::move(id)), before(from), after(to)
{
}

bool ControlsChange::perform()
{
    return content.applyControls(clipId, after);
}

bool ControlsChange::undo()
{
    return content.applyControls(clipId, before);
}

juce::UndoableAction* ControlsChange::createCoalescedAction(juce::UndoableAction* next)
{
    // Called only within one step: the content begins a new one for each gesture.
    auto* later = dynamic_cast<ControlsChange*>(next);
    // Null keeps the two actions apart, each undone in its own right.
    if (later == nullptr || later->clipId != clipId)
        return nullptr;
    // Steps in between are dropped: A to B and then B to C become A to C, so one undo returns to
    // A.
    return new ControlsChange(content, clipId, before, later->after);
}

ClipChange::ClipChange(EditContent& editContent, bool addsClip, juce::File recording, int at,
                       juce::String id, vorn::Controls clipControls)
    : content(editContent), adds(addsClip), file(std::move(recording)), index(at),
      clipId(std::move(id)), controls(clipControls)
{
}

bool ClipChange::perform()
{
    return adds ? put() : take();
}

bool ClipChange::undo()
{
    return adds ? take() : put();
}

bool ClipChange::put()
{
    // Puts the clip back under its old ID, so that other steps in the history can still find it.
    return content.putClip(file, index, clipId, controls);
}

bool ClipChange::take()
{
    const auto at = content.getTrack().indexOf(clipId);
    if (at < 0)
        return false;
    controls = content.getTrack().getControls(at); // as the user left them, for a redo
    content.takeClip(at);
    return true;
}

ClipMove::ClipMove(EditContent& editContent, juce::String id, int fromIndex, int toIndex)
    : content(editContent), clipId(std::move(id)), from(fromIndex), to(toIndex)
{
}

bool ClipMove::perform()
{
    return moveTo(to);
}

bool ClipMove::undo()
{
    return moveTo(from);
}

bool ClipMove::moveTo(int index)
{
    const auto at = content.getTrack().indexOf(clipId);
    // A move adds no clip, so the last valid place is one below their number: with three clips, 3
    // is refused.
    if (at < 0 || index >= static_cast<int>(content.getTrack().getClips().size()))
        return false;
    content.placeClip(at, index);
    return true;
}

} // namespace zrtarrow
