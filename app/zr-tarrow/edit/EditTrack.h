#pragma once

#include "../GapClosing.h"
#include "ProjectFile.h"
#include "TrackSource.h"

#include "engine/Controls.h"
#include "engine/Envelope.h"
#include "engine/Segment.h"
#include "platform/ara/host/Document.h"
#include "processor/PluginProcessor.h"
#include "processor/WavWriter.h"

#include <memory>
#include <optional>
#include <vector>

namespace zrtarrow
{

// The app's track: a host document whose clips sit back to back, one processor bound to it as
// playback renderer and editor view, and the clip the user selected. Unlike the command line's
// track, clips come and go while the plug-in plays. Message thread.
class EditTrack : public TrackSource
{
public:
    EditTrack();
    ~EditTrack() override;

    // Puts the file on the track as a clip at `index` (the end when out of range), with the
    // archived clip ID given or a new one. The reason when refused, else empty.
    juce::String addClip(const juce::File& file, int index = -1, juce::String persistentId = {});
    void removeClip(int index);
    // Moves the clip at `from` to stand at `to` among the others, all back to back again.
    void moveClip(int from, int to);

    const std::vector<EditClip>& getClips() const override { return clips; }
    // Clips whose recordings are missing keep their place among the others: clips added or
    // removed before them move them along.
    const std::vector<MissingClip>& getMissing() const override { return missing; }
    void keepMissing(const ProjectClip& clip, size_t place);
    void forgetMissing(size_t missingIndex);
    // Puts the recording found for a missing clip in its place, with the settings the project
    // kept for it. The reason when refused, else empty.
    juce::String locateMissing(size_t missingIndex, const juce::File& file);
    // How many missing clips come before the clip at this index (the end: all of them).
    int missingBefore(int index) const;

    int indexOf(const juce::String& persistentId) const;
    double getSampleRate() const override { return sampleRate; }
    long long getLength() const override;
    int getNumOutputChannels() const;

    // The clip the user selected, which the editor view shows; -1 for none.
    int getSelected() const override { return selected; }
    void select(int index);
    // The clip the editor view shows while none is selected (the one that plays, as in a DAW);
    // -1 for none. The selection leaves it as it is.
    void show(int index);
    int getShown() const { return shown; }

    vorn::Controls getControls(int index) const;
    void setControls(int index, const vorn::Controls& controls);
    std::shared_ptr<const vorn::Envelope> getEnvelope(int index) const override;
    int getEnvelopeVersion(int index) const override;
    std::shared_ptr<const std::vector<vorn::Segment>> getSegments(int index) const override;
    bool isTrimmed(int index) const override;

    // What the plug-in keeps of every clip, on the track: all of a clip it plays untrimmed,
    // nothing yet of one it has not analysed.
    std::vector<KeptPart> keptParts() const;

    // The plug-in's archive of one clip's settings, and putting one back.
    juce::MemoryBlock storeClip(int index);
    bool restoreClip(int index, const juce::MemoryBlock& archive);

    VornProcessor& getProcessor() { return *processor; }
    arahost::Document& getDocument() { return *document; }

private:
    void placeBackToBack();
    // Where the clip at this index stands among all the clips, the missing ones included.
    size_t placeOf(int index) const;

    std::unique_ptr<arahost::Document> document;
    std::unique_ptr<VornProcessor> processor; // bound to the document, so it goes first
    arahost::Instance* instance = nullptr;
    std::vector<EditClip> clips;
    std::vector<MissingClip> missing; // in the order of their places
    double sampleRate = 0.0;
    int selected = -1;
    int shown = -1;
};

} // namespace zrtarrow
