#pragma once

#include "AudioOutput.h"
#include "EditTrack.h"
#include "ProjectOnTrack.h"
#include "TrackTimeline.h"

#include <juce_data_structures/juce_data_structures.h>

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

namespace zrtarrow
{

// Everything inside the app's window: the track on top, the plug-in's editor below it, a
// status line at the bottom, and the project they make up. Message thread.
class EditContent : public juce::Component, public juce::FileDragAndDropTarget, private juce::Timer
{
public:
    EditContent();
    ~EditContent() override;

    // The messages for the user, each a recording refused and why. Adding and removing are
    // steps of undo, as is every change of a clip's controls.
    juce::StringArray addFiles(const juce::StringArray& paths);
    void removeClip(int index);
    juce::UndoManager& getUndoManager() { return undoManager; }

    // What undo and redo do, by the clip's persistent ID (UndoableChanges.h). putClip does
    // nothing for a clip that is there.
    bool putClip(const juce::File& file, int index, const juce::String& clipId,
                 const vorn::Controls& controls);
    void takeClip(int index);
    bool applyControls(const juce::String& clipId, const vorn::Controls& controls);
    void selectClip(int index);
    EditTrack& getTrack() { return track; }
    AudioOutput& getOutput() { return output; }
    TrackTimeline& getTimeline() { return timeline; }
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
    // "name *" while unsaved, then the displayed clip's name.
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

    static constexpr int timelineHeight = 110;
    static constexpr int statusHeight = 24;

private:
    void trackChanged();
    void markUnsaved();
    void setStatus(const juce::String& text);
    std::vector<vorn::Controls> currentControls() const;

    EditTrack track;
    AudioOutput output{track};
    TrackTimeline timeline{track};
    std::unique_ptr<juce::AudioProcessorEditor> editor;
    juce::Label status;
    juce::String deviceProblem; // empty while a device plays

    juce::File projectFile;
    bool unsaved = false;
    std::vector<MissingClip> missing; // clips of the project whose recordings were not found
    std::vector<vorn::Controls> seenControls; // one per clip, as last polled
    juce::UndoManager undoManager;
    juce::String lastChangedClip;
    juce::uint32 lastChangeMs = 0;
    size_t seenPositionRequests = 0;
};

} // namespace zrtarrow
