#include "EditContent.h"

#include "ProjectOnTrack.h"
#include "UndoableChanges.h"

namespace zrtarrow
{

namespace
{

constexpr int pollMs = 100;
// Changes of one clip's controls closer together than this are one gesture, undone at once.
constexpr juce::uint32 gestureGapMs = 1000;

bool sameControls(const vorn::Controls& a, const vorn::Controls& b)
{
    return a.thresholdDb == b.thresholdDb && a.preRollMs == b.preRollMs && a.tailMs == b.tailMs &&
           a.gapMs == b.gapMs && a.fadeMs == b.fadeMs && a.allSilences == b.allSilences &&
           a.trimOn == b.trimOn && a.slices == b.slices && a.depthDb == b.depthDb;
}

} // namespace

EditContent::EditContent()
{
    addAndMakeVisible(timeline);
    timeline.onClick = [this](int clip, long long position)
    {
        if (clip >= 0)
            selectClip(clip);
        moveTo(position);
    };

    // Created by the bound processor, as a DAW creates it.
    editor.reset(track.getProcessor().createEditorIfNeeded());
    addAndMakeVisible(*editor);

    status.setColour(juce::Label::textColourId, juce::Colours::white.withAlpha(0.8f));
    addAndMakeVisible(status);
    setSize(editor->getWidth(), timelineHeight + editor->getHeight() + statusHeight);
    startTimer(pollMs);
}

EditContent::~EditContent()
{
    stopTimer();
    editor.reset(); // before the processor that made it
}

juce::StringArray EditContent::addFiles(const juce::StringArray& paths)
{
    juce::StringArray refused;
    const auto before = track.getClips().size();
    undoManager.beginNewTransaction();
    for (const auto& path : paths)
    {
        const auto file = juce::File::getCurrentWorkingDirectory().getChildFile(path);
        const auto error = track.addClip(file);
        if (error.isNotEmpty())
        {
            refused.add(error);
            continue;
        }
        const auto& added = track.getClips().back();
        const auto index = static_cast<int>(track.getClips().size()) - 1;
        undoManager.perform(
            new ClipChange(*this, true, file, index, added.persistentId, track.getControls(index)));
    }
    if (track.getClips().size() != before)
    {
        if (track.getSelected() < 0)
            selectClip(static_cast<int>(before));
        trackChanged();
    }
    return refused;
}

void EditContent::removeClip(int index)
{
    if (index < 0 || index >= static_cast<int>(track.getClips().size()))
        return;
    const auto& clip = track.getClips()[static_cast<size_t>(index)];
    undoManager.beginNewTransaction();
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
    track.setControls(track.indexOf(clipId), controls);
    if (track.getSelected() < 0)
        selectClip(track.indexOf(clipId));
    trackChanged();
    return true;
}

void EditContent::takeClip(int index)
{
    track.removeClip(index);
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
    seenControls = currentControls();
    markUnsaved();
    return true;
}

void EditContent::selectClip(int index)
{
    track.select(index);
    timeline.repaint();
    if (onTitleChange)
        onTitleChange();
}

void EditContent::openAudio()
{
    deviceProblem = output.openDevice();
    output.trackChanged();
    setStatus({});
}

void EditContent::togglePlay()
{
    output.setPlaying(!output.isPlaying());
}

void EditContent::moveTo(long long samples)
{
    output.setPlayheadSamples(juce::jlimit<long long>(0, track.getLength(), samples));
    timeline.setPlayhead(output.getPlayheadSamples());
}

juce::String EditContent::saveProject(const juce::File& file)
{
    const auto error = writeProject(file, captureProject(track, missing));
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
    Project project;
    const auto error = readProject(file, project);
    if (error.isNotEmpty())
        return error;

    output.setPlaying(false);
    while (!track.getClips().empty())
        track.removeClip(static_cast<int>(track.getClips().size()) - 1);
    missing.clear();
    notes = loadProject(track, project, missing);
    undoManager.clearUndoHistory();
    seenControls = currentControls();
    projectFile = file;
    selectClip(track.getClips().empty() ? -1 : 0);
    trackChanged();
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

juce::String EditContent::getTitle() const
{
    auto title = projectFile == juce::File() ? juce::String("Untitled")
                                             : projectFile.getFileNameWithoutExtension();
    if (unsaved)
        title += " *";
    const auto selected = track.getSelected();
    if (selected >= 0)
        title += " - " + track.getClips()[static_cast<size_t>(selected)].name;
    return title + " - ZR Tarrow";
}

void EditContent::timerCallback()
{
    // The plug-in's own position requests: a click in its waveform.
    const auto requests = track.getDocument().getPositionRequests();
    for (; seenPositionRequests < requests.size(); ++seenPositionRequests)
        moveTo(static_cast<long long>(requests[seenPositionRequests] * track.getSampleRate()));

    // A change of controls in the editor becomes a step of undo.
    const auto controls = currentControls();
    for (size_t i = 0; i < controls.size() && controls.size() == seenControls.size(); ++i)
        if (!sameControls(controls[i], seenControls[i]))
        {
            const auto& clipId = track.getClips()[i].persistentId;
            const auto now = juce::Time::getMillisecondCounter();
            if (clipId != lastChangedClip || now - lastChangeMs > gestureGapMs)
                undoManager.beginNewTransaction();
            lastChangedClip = clipId;
            lastChangeMs = now;
            undoManager.perform(new ControlsChange(*this, clipId, seenControls[i], controls[i]));
        }
    seenControls = controls;

    timeline.setPlayhead(output.getPlayheadSamples());
    timeline.repaint(); // segments arrive as the plug-in analyses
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
    return true;
}

void EditContent::filesDropped(const juce::StringArray& files, int, int)
{
    const auto refused = addFiles(files);
    if (!refused.isEmpty())
        setStatus(refused.joinIntoString("; "));
}

void EditContent::resized()
{
    auto area = getLocalBounds();
    timeline.setBounds(area.removeFromTop(timelineHeight));
    status.setBounds(area.removeFromBottom(statusHeight));
    if (editor != nullptr)
        editor->setBounds(area);
}

void EditContent::paint(juce::Graphics& g)
{
    g.fillAll(juce::Colour(0xff15171a));
}

} // namespace zrtarrow
