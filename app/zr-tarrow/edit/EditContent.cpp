/*
 * Ties the track, its timeline, the plug-in's editor, the audio output and the project file
 * together, and makes the user's edits undoable. Edits of clips go to the undo manager as actions,
 * which come back through putClip, takeClip, placeClip and applyControls to alter the track.
 * Changes made inside the plug-in's editor are found by polling: a timer compares the clips'
 * controls with seenControls and records the difference as a step. Code that changes the track
 * itself must therefore refresh seenControls, which trackChanged does along with the status, the
 * title and the unsaved mark.
 */
#include "EditContent.h"

#include "ProjectOnTrack.h"
#include "UndoableChanges.h"

#include "family/FamilyFont.h"

namespace zrtarrow
{

namespace
{

// Also the longest usual wait before a theme switch, a click in the plug-in's waveform or a turned
// knob is noticed here.
constexpr int pollMs = 100;
// Changes of one control of one clip closer together than this, with no press of the mouse
// between them, are one gesture (the wheel on a knob, the arrow keys), undone at once.
constexpr juce::uint32 gestureGapMs = 1000;

// The controls that differ, by the names the editor shows them under.
juce::String changedControls(const vorn::Controls& a, const vorn::Controls& b)
{
    // The joined names label the undo step and also decide whether two changes belong to one
    // gesture, so a control missing here would leave its steps without a name of their own.
    juce::StringArray names;
    if (a.thresholdDb != b.thresholdDb)
        names.add("Threshold");
    if (a.preRollMs != b.preRollMs)
        names.add("Pre-roll");
    if (a.tailMs != b.tailMs)
        names.add("Tail");
    if (a.gapMs != b.gapMs)
        names.add("Min Silence");
    if (a.fadeMs != b.fadeMs)
        names.add("Fade");
    if (a.allSilences != b.allSilences)
        names.add("Mode");
    if (a.trimOn != b.trimOn)
        names.add("Trim");
    if (a.slices != b.slices)
        names.add("Slices");
    if (a.depthDb != b.depthDb)
        names.add("Depth");
    if (a.roomTone != b.roomTone)
        names.add("Room Tone");
    return names.joinIntoString(", ");
}

juce::String namesOf(const juce::StringArray& names)
{
    // Three names are written out; four become the first "and 3 more".
    return names.size() <= 3 ? names.joinIntoString(", ")
                             : names[0] + " and " + juce::String(names.size() - 1) + " more";
}

} // namespace

EditContent::EditContent()
{
    setLookAndFeel(&look);
    addAndMakeVisible(timeline);
    timeline.onClick = [this](int clip, long long position)
    {
        // A click outside the clips comes with a negative index and moves only the playhead,
        // leaving the selection as it is.
        if (clip >= 0)
            selectClip(clip);
        moveTo(position);
    };
    timeline.onMove = [this](int from, int to) { moveClip(from, to); };
    timeline.onDragOut = [this](int clip) { removeClip(clip); };
    timeline.onMissingClick = [this](size_t missingIndex)
    {
        if (onMissingClicked)
            onMissingClicked(missingIndex);
    };

    // Created by the bound processor, as a DAW creates it.
    editor.reset(track.getProcessor().createEditorIfNeeded());
    addAndMakeVisible(*editor);
    // The true asks for events of the editor's nested children too; without it a press on a knob
    // would go unheard.
    editor->addMouseListener(&gestures, true);

    transport.onToStart = [this] { moveTo(0); };
    transport.onPlay = [this] { togglePlay(); };
    addAndMakeVisible(transport);
    status.setFont(family::familyFont(13.0f, false));
    addAndMakeVisible(status);
    // This runs resized(), so the editor must exist by now. The content is 142 higher than the
    // editor: 110 for the timeline and 32 for the status strip.
    setSize(editor->getWidth(), timelineHeight + editor->getHeight() + statusHeight);
    startTimer(pollMs);
}

EditContent::~EditContent()
{
    // The timer's callback uses the editor and the track, so it stops before either is taken
    // apart.
    stopTimer();
    editor->removeMouseListener(&gestures);
    setLookAndFeel(nullptr);
    editor.reset(); // before the processor that made it
}

juce::StringArray EditContent::addFiles(const juce::StringArray& paths)
{
    juce::StringArray refused;
    const auto before = track.getClips().size();
    std::vector<juce::File> files;
    juce::StringArray names;
    for (const auto& path : paths)
    {
        files.push_back(juce::File::getCurrentWorkingDirectory().getChildFile(path));
        names.add(files.back().getFileNameWithoutExtension());
    }
    // One transaction covers the whole batch, so one undo takes out all the files added together.
    // The undo manager opens it only at the first perform, so a batch in which every file is
    // refused leaves no empty step.
    undoManager.beginNewTransaction("Add " + namesOf(names));
    for (const auto& file : files)
    {
        const auto error = track.addClip(file);
        if (error.isNotEmpty())
        {
            refused.add(error);
            continue;
        }
        const auto& added = track.getClips().back();
        const auto index = static_cast<int>(track.getClips().size()) - 1;
        // perform runs the action at once although the clip is already on the track; putClip finds
        // its ID there and returns without adding it twice.
        undoManager.perform(
            new ClipChange(*this, true, file, index, added.persistentId, track.getControls(index)));
    }
    if (track.getClips().size() != before)
    {
        // before is the index of the first new clip: with 2 clips on the track and 3 added, clip 2
        // is selected.
        if (track.getSelected() < 0)
            selectClip(static_cast<int>(before));
        trackChanged();
    }
    return refused;
}

juce::StringArray EditContent::openFiles(const juce::StringArray& paths)
{
    const auto refused = addFiles(paths);
    // Without this, the first undo in a new window would take away the recordings it was opened
    // with.
    undoManager.clearUndoHistory();
    return refused;
}

void EditContent::removeClip(int index)
{
    // Covers a call with no clip selected, where the index is -1.
    if (index < 0 || index >= static_cast<int>(track.getClips().size()))
        return;
    const auto& clip = track.getClips()[static_cast<size_t>(index)];
    undoManager.beginNewTransaction("Remove " + clip.name);
    // The action is handed the file, place, ID and controls while the clip is still there; undo
    // needs them all to put it back.
    undoManager.perform(new ClipChange(*this, false, clip.file, index, clip.persistentId,
                                       track.getControls(index)));
}

bool EditContent::putClip(const juce::File& file, int index, const juce::String& clipId,
                          const vorn::Controls& controls)
{
    if (track.indexOf(clipId) >= 0)
        return true;
    const auto error = track.addClip(file, index, clipId);
    if (error.isNotEmpty())
    {
        setStatus(error);
        return false;
    }
    // A clip added again has to be given its former controls. trackChanged below then takes them
    // as seen, so the next poll doesn't record them as a fresh edit.
    track.setControls(track.indexOf(clipId), controls);
    if (track.getSelected() < 0)
        selectClip(track.indexOf(clipId));
    trackChanged();
    return true;
}

void EditContent::moveClip(int from, int to)
{
    const auto count = static_cast<int>(track.getClips().size());
    // The target is an index among the present clips, so with 3 clips the last valid one is 2. A
    // drop on its own place makes no undo step.
    if (from < 0 || from >= count || to < 0 || to >= count || from == to)
        return;
    const auto& clip = track.getClips()[static_cast<size_t>(from)];
    undoManager.beginNewTransaction("Move " + clip.name);
    undoManager.perform(new ClipMove(*this, clip.persistentId, from, to));
}

void EditContent::placeClip(int from, int to)
{
    track.moveClip(from, to);
    trackChanged();
}

void EditContent::takeClip(int index)
{
    track.removeClip(index);
    // If the removal leaves nothing selected, the clip that moved into the gap is chosen, or the
    // new last one: taking clip 2 of 3 selects clip 1.
    if (track.getSelected() < 0 && !track.getClips().empty())
        selectClip(juce::jmin(index, static_cast<int>(track.getClips().size()) - 1));
    trackChanged();
}

bool EditContent::applyControls(const juce::String& clipId, const vorn::Controls& controls)
{
    const auto index = track.indexOf(clipId);
    if (index < 0)
        return false;
    track.setControls(index, controls);
    // Otherwise the next poll would see the restored controls as the user's edit and add a step,
    // which would discard what can be redone.
    seenControls = currentControls();
    markUnsaved();
    return true;
}

void EditContent::selectClip(int index)
{
    track.select(index);
    // With no selection the playhead decides which clip is shown, so that is settled at once
    // rather than at the next poll.
    if (index < 0)
        followPlayhead();
    timeline.repaint();
    if (onTitleChange)
        onTitleChange();
}

juce::String EditContent::locateMissing(size_t missingIndex, const juce::File& file)
{
    // A refusal changes nothing else, so the project is marked unsaved only on success. This and
    // removeMissing bypass the undo manager.
    const auto error = track.locateMissing(missingIndex, file);
    if (error.isEmpty())
        trackChanged();
    return error;
}

void EditContent::removeMissing(size_t missingIndex)
{
    track.forgetMissing(missingIndex);
    trackChanged();
}

void EditContent::openAudio()
{
    // Stored before setStatus runs, since the status line is built from it.
    deviceProblem = output.openDevice();
    output.trackChanged();
    setStatus({});
}

void EditContent::togglePlay()
{
    output.setPlaying(!output.isPlaying());
    if (output.isPlaying())
        timeline.followAgain();
    followPlayhead();
}

void EditContent::moveTo(long long samples)
{
    // Both ends are allowed: on a track of 48000 samples, 60000 becomes 48000 and -5 becomes 0.
    output.setPlayheadSamples(juce::jlimit<long long>(0, track.getLength(), samples));
    followPlayhead();
}

juce::String EditContent::saveProject(const juce::File& file)
{
    const auto error = writeProject(file, captureProject(track));
    // On failure the old project file and the unsaved mark stay, so the title doesn't claim a save
    // that did not happen.
    if (error.isNotEmpty())
        return error;
    projectFile = file;
    unsaved = false;
    if (onTitleChange)
        onTitleChange();
    return {};
}

juce::String EditContent::openProject(const juce::File& file, juce::StringArray& notes)
{
    // Read into a local first: a file that can't be read returns before the current track is
    // touched.
    Project project;
    const auto error = readProject(file, project);
    if (error.isNotEmpty())
        return error;

    // Playback stops before the clips are taken away. They are removed directly, not through the
    // undo manager, whose steps are dropped below because they name clips of the former project.
    output.setPlaying(false);
    while (!track.getClips().empty())
        track.removeClip(static_cast<int>(track.getClips().size()) - 1);
    while (!track.getMissing().empty())
        track.forgetMissing(0);
    notes = loadProject(track, project);
    undoManager.clearUndoHistory();
    seenControls = currentControls();
    projectFile = file;
    selectClip(track.getClips().empty() ? -1 : 0);
    trackChanged();
    // Must follow trackChanged, which marks the project unsaved; the other way round, a project
    // just opened would show as changed.
    unsaved = false;
    if (onTitleChange)
        onTitleChange();
    return {};
}

void EditContent::nameNewProject(const juce::File& file)
{
    projectFile = file;
    if (onTitleChange)
        onTitleChange();
}

juce::File EditContent::suggestedRenderFile() const
{
    // A project named Song is offered "Song trimmed.wav" in the same folder.
    if (projectFile != juce::File())
        return projectFile.getSiblingFile(projectFile.getFileNameWithoutExtension() +
                                          " trimmed.wav");
    return juce::File::getSpecialLocation(juce::File::userMusicDirectory)
        .getChildFile("Untitled trimmed.wav");
}

juce::String EditContent::getTitle() const
{
    auto title = projectFile == juce::File() ? juce::String("Untitled")
                                             : projectFile.getFileNameWithoutExtension();
    if (unsaved)
        title += " *";
    // Uses the shown clip, not the selected one, so the title also follows the playhead. An
    // unsaved Song showing Take 1 reads "Song * - Take 1 - ZR Tarrow".
    const auto shown = track.getShown();
    if (shown >= 0)
        title += " - " + track.getClips()[static_cast<size_t>(shown)].name;
    return title + " - ZR Tarrow";
}

void EditContent::timerCallback()
{
    // The plug-in's theme switch sets the whole window's.
    if (look.isDark() != track.getProcessor().isDarkMode())
    {
        // The colours must be in place before the components are told, since they read them when
        // the change arrives.
        look.setTheme(track.getProcessor().isDarkMode());
        sendLookAndFeelChange();
        if (onThemeChange)
            onThemeChange();
    }

    // The plug-in's own position requests: a click in its waveform.
    const auto requests = track.getDocument().getPositionRequests();
    // The counter remembers how many requests were handled, so an old click isn't repeated at the
    // next poll. Requests are in seconds: 1.5 at 48000 Hz moves to sample 72000.
    for (; seenPositionRequests < requests.size(); ++seenPositionRequests)
        moveTo(static_cast<long long>(requests[seenPositionRequests] * track.getSampleRate()));

    // A change of controls in the editor becomes a step of undo.
    const auto controls = currentControls();
    // Clips are paired by index, which holds only while both lists are equally long; otherwise
    // nothing is compared and the new list is simply taken over below.
    for (size_t i = 0; i < controls.size() && controls.size() == seenControls.size(); ++i)
        if (!vorn::sameControls(controls[i], seenControls[i]))
        {
            const auto& clip = track.getClips()[i];
            const auto name = changedControls(seenControls[i], controls[i]) + " on " + clip.name;
            const auto now = juce::Time::getMillisecondCounter();
            // The check of the undo description keeps a change from joining a step that was undone
            // or followed by another. Wheel turns 300 ms apart merge, a pause of 1500 ms starts a
            // new step, and a held button merges however long it lasts. The unsigned subtraction
            // stays right when the millisecond counter wraps.
            const auto sameGesture = name == lastChange && gestures.presses == lastChangePresses &&
                                     undoManager.getUndoDescription() == name &&
                                     (gestures.held || now - lastChangeMs <= gestureGapMs);
            // Without a new transaction, perform adds to the current one, and a single undo
            // reverts the whole gesture.
            if (!sameGesture)
                undoManager.beginNewTransaction(name);
            lastChange = name;
            lastChangePresses = gestures.presses;
            lastChangeMs = now;
            const auto& clipId = clip.persistentId;
            undoManager.perform(new ControlsChange(*this, clipId, seenControls[i], controls[i]));
        }
    seenControls = controls;

    followPlayhead();
    timeline.repaint(); // segments arrive as the plug-in analyses
}

void EditContent::followPlayhead()
{
    const auto position = output.getPlayheadSamples();
    timeline.setPlayhead(position, output.isPlaying());
    // Sums what is left after trimming: parts 0 to 1000 and 3000 to 4500 give 2500 samples.
    long long kept = 0;
    for (const auto& part : track.keptParts())
        kept += part.end - part.start;
    transport.show(position, track.getLength(), kept, track.getSampleRate(), output.isPlaying());
    if (track.getSelected() < 0)
    {
        const auto playing = timeline.clipAt(position);
        // This runs at each poll, so the editor and the title are touched only when the playhead
        // enters another clip.
        if (playing != track.getShown())
        {
            track.show(playing);
            if (onTitleChange)
                onTitleChange();
        }
    }
}

std::vector<vorn::Controls> EditContent::currentControls() const
{
    std::vector<vorn::Controls> controls;
    for (int i = 0; i < static_cast<int>(track.getClips().size()); ++i)
        controls.push_back(track.getControls(i));
    return controls;
}

void EditContent::trackChanged()
{
    timeline.scrollTo(timeline.getScroll()); // within the track's new length
    // Comes before setStatus, which compares the device's sample rate with the track's and would
    // otherwise judge by the old rate.
    output.trackChanged();
    setStatus({});
    seenControls = currentControls();
    markUnsaved();
    timeline.repaint();
}

void EditContent::markUnsaved()
{
    unsaved = true;
    if (onTitleChange)
        onTitleChange();
}

void EditContent::setStatus(const juce::String& text)
{
    // Even an empty text matters: it clears the last message and works the warnings out afresh. A
    // missing device replaces the rate warning, but the text passed in is kept in both.
    auto line = text;
    auto* device = output.getDeviceManager().getCurrentAudioDevice();
    if (device != nullptr && !track.getClips().empty() &&
        device->getCurrentSampleRate() != track.getSampleRate())
        line = "The audio device runs at " + juce::String(device->getCurrentSampleRate()) +
               " Hz and would not take the clips' " + juce::String(track.getSampleRate()) +
               " Hz: playback is silent. " + text;
    if (deviceProblem.isNotEmpty())
        line = "No audio device (" + deviceProblem + "): playback is off; everything else works." +
               (text.isNotEmpty() ? "  " + text : juce::String());
    status.setText(line, juce::dontSendNotification);
}

bool EditContent::isInterestedInFileDrag(const juce::StringArray&)
{
    // Takes whatever is dragged in; addFiles does the refusing, with a reason for each file.
    return true;
}

void EditContent::filesDropped(const juce::StringArray& files, int, int)
{
    const auto refused = addFiles(files);
    // Set after addFiles, whose trackChanged clears the status line when some of the files were
    // accepted.
    if (!refused.isEmpty())
        setStatus(refused.joinIntoString("; "));
}

void EditContent::resized()
{
    auto area = getLocalBounds();
    timeline.setBounds(area.removeFromTop(timelineHeight));
    auto bottom = area.removeFromBottom(statusHeight);
    transport.setBounds(bottom.removeFromLeft(transportWidth));
    status.setBounds(bottom);
    if (editor == nullptr)
        return;
    // Never beyond its limits, even in a window that lets itself be made smaller: below them
    // its panels overlap, and it keeps its size as the user's default.
    if (const auto* limits = editor->getConstrainer())
        area.setSize(
            juce::jlimit(limits->getMinimumWidth(), limits->getMaximumWidth(), area.getWidth()),
            juce::jlimit(limits->getMinimumHeight(), limits->getMaximumHeight(), area.getHeight()));
    // Only the size was limited, not the position, so in a window that is too small the editor
    // keeps its top left corner and runs past the space left for it.
    editor->setBounds(area);
}

juce::Point<int> EditContent::getMinimumSize() const
{
    const auto* limits = editor != nullptr ? editor->getConstrainer() : nullptr;
    // An editor without limits asks for no width and leaves just the two strips, 142 high.
    // Otherwise a minimum height of 500 makes the content's minimum 642.
    if (limits == nullptr)
        return {0, timelineHeight + statusHeight};
    return {limits->getMinimumWidth(), limits->getMinimumHeight() + timelineHeight + statusHeight};
}

juce::Point<int> EditContent::getMaximumSize() const
{
    const auto* limits = editor != nullptr ? editor->getConstrainer() : nullptr;
    // 1 << 15 is 32768 pixels, in effect no limit.
    if (limits == nullptr)
        return {1 << 15, 1 << 15};
    return {limits->getMaximumWidth(), limits->getMaximumHeight() + timelineHeight + statusHeight};
}

void EditContent::paint(juce::Graphics& g)
{
    g.fillAll(look.palette.background);
    g.setColour(look.palette.line);
    // Draws the line on the top row of the bottom strip, parting it from the editor.
    g.fillRect(0, getHeight() - statusHeight, getWidth(), 1);
}

} // namespace zrtarrow
