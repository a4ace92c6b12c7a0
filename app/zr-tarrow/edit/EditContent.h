#pragma once

#include "AppLook.h"
#include "AudioOutput.h"
#include "EditTrack.h"
#include "ProjectOnTrack.h"
#include "TrackTimeline.h"
#include "TransportBar.h"

#include <juce_data_structures/juce_data_structures.h>

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

namespace zrtarrow
{

// Everything inside the app's window: the track on top, the plug-in's editor below it, the
// transport and the status line at the bottom, and the project they make up. Message thread.
class EditContent : public juce::Component, public juce::FileDragAndDropTarget, private juce::Timer
{
public:
    EditContent();
    ~EditContent() override;

    // The messages for the user, each a recording refused and why. Adding and removing are
    // steps of undo, as is every change of a clip's controls.
    juce::StringArray addFiles(const juce::StringArray& paths);
    // The recordings a new window opens with: as addFiles, but not a step of undo.
    juce::StringArray openFiles(const juce::StringArray& paths);
    void removeClip(int index);
    // Moves a clip to another place among the others, as a step of undo.
    void moveClip(int from, int to);
    juce::UndoManager& getUndoManager() { return undoManager; }
    // What hears the mouse in the editor: each press begins a gesture.
    juce::MouseListener& getGestureWatcher() { return gestures; }

    // What undo and redo do, by the clip's persistent ID (UndoableChanges.h). putClip does
    // nothing for a clip that is there.
    bool putClip(const juce::File& file, int index, const juce::String& clipId,
                 const vorn::Controls& controls);
    void takeClip(int index);
    void placeClip(int from, int to);
    bool applyControls(const juce::String& clipId, const vorn::Controls& controls);
    void selectClip(int index);
    // A clip of the project whose recording is missing: its recording found, or the clip
    // taken out of the project. The reason when refused, else empty.
    juce::String locateMissing(size_t missingIndex, const juce::File& file);
    void removeMissing(size_t missingIndex);
    // Told when the user clicks a missing clip, to offer locating it.
    std::function<void(size_t missingIndex)> onMissingClicked;
    EditTrack& getTrack() { return track; }
    AudioOutput& getOutput() { return output; }
    TrackTimeline& getTimeline() { return timeline; }
    TransportBar& getTransport() { return transport; }
    AppLook& getLook() { return look; }
    // Told when the plug-in's theme switch changed the look.
    std::function<void()> onThemeChange;
    juce::AudioProcessorEditor* getEditor() { return editor.get(); }

    // Plays the device when there is one; says so otherwise.
    void openAudio();
    void togglePlay();
    void moveTo(long long samples);

    // The project: empty or the reason it failed; on open, what the user must hear of goes to
    // notes (recordings not found, settings not read).
    juce::String saveProject(const juce::File& file);
    juce::String openProject(const juce::File& file, juce::StringArray& notes);
    juce::File getProjectFile() const { return projectFile; }
    // A project not saved yet, that Save writes there without asking.
    void nameNewProject(const juce::File& file);
    bool hasUnsavedChanges() const { return unsaved; }
    // Where a render is first offered: beside the project, else in the music folder, never
    // among the recordings unless the project is there.
    juce::File suggestedRenderFile() const;
    // "name *" while unsaved, then the shown clip's name.
    juce::String getTitle() const;
    // Told whenever the title may have changed.
    std::function<void()> onTitleChange;

    // Polls the plug-in: segments drawn, changes of controls noticed, the plug-in's position
    // requests honoured. A timer calls it; tests call it directly.
    void timerCallback() override;

    bool isInterestedInFileDrag(const juce::StringArray& files) override;
    void filesDropped(const juce::StringArray& files, int x, int y) override;
    void resized() override;
    void paint(juce::Graphics& g) override;

    // The smallest and the largest content that keeps the editor within its own limits.
    juce::Point<int> getMinimumSize() const;
    juce::Point<int> getMaximumSize() const;

    static constexpr int timelineHeight = 110;
    static constexpr int statusHeight = 32; // the transport and the status line
    static constexpr int transportWidth = 430;

private:
    void trackChanged();
    // The playhead drawn, and while no clip is selected, the clip under it shown.
    void followPlayhead();
    void markUnsaved();
    void setStatus(const juce::String& text);
    std::vector<vorn::Controls> currentControls() const;

    AppLook look; // first in, last out: everything below draws with it
    EditTrack track;
    AudioOutput output{track};
    TrackTimeline timeline{track};
    TransportBar transport;
    std::unique_ptr<juce::AudioProcessorEditor> editor;
    juce::Label status;
    juce::String deviceProblem; // empty while a device plays

    juce::File projectFile;
    bool unsaved = false;
    std::vector<vorn::Controls> seenControls; // one per clip, as last polled
    juce::UndoManager undoManager;
    // Presses of the mouse in the editor: each begins a gesture, which lasts while it is held.
    struct GestureWatcher : juce::MouseListener
    {
        void mouseDown(const juce::MouseEvent&) override
        {
            ++presses;
            held = true;
        }
        void mouseUp(const juce::MouseEvent&) override { held = false; }
        int presses = 0;
        bool held = false;
    };
    GestureWatcher gestures;
    juce::String lastChange; // the name of the last step of controls
    int lastChangePresses = 0;
    juce::uint32 lastChangeMs = 0;
    size_t seenPositionRequests = 0;
};

} // namespace zrtarrow
