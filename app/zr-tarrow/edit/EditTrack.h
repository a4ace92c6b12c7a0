#pragma once

#include "engine/Controls.h"
#include "engine/Segment.h"
#include "platform/ara/host/Document.h"
#include "processor/PluginProcessor.h"

#include <memory>
#include <vector>

namespace zrtarrow
{

// One recording on the app's track.
struct EditClip
{
    juce::File file;
    juce::String name;         // the file name without its extension
    juce::String persistentId; // its clip's, in the document archive and the project file
    arahost::Source source;
    arahost::Modification modification;
    arahost::Region region;
    long long start = 0;      // on the track, in samples
    long long numSamples = 0; // its length
    int numChannels = 0;
};

// The app's track: a host document whose clips sit back to back, one processor bound to it as
// playback renderer and editor view, and the clip the user selected. Unlike the command line's
// track, clips come and go while the plug-in plays. Message thread.
class EditTrack
{
public:
    EditTrack();
    ~EditTrack();

    // Puts the file on the track as a clip at `index` (the end when out of range), with the
    // archived clip ID given or a new one. The reason when refused, else empty.
    juce::String addClip(const juce::File& file, int index = -1, juce::String persistentId = {});
    void removeClip(int index);

    const std::vector<EditClip>& getClips() const { return clips; }
    int indexOf(const juce::String& persistentId) const;
    double getSampleRate() const { return sampleRate; }
    long long getLength() const;
    int getNumOutputChannels() const;

    // The clip the editor view shows; -1 for none.
    int getSelected() const { return selected; }
    void select(int index);

    vorn::Controls getControls(int index) const;
    void setControls(int index, const vorn::Controls& controls);
    // The kept parts, in the clip's own samples; null until it has been analysed.
    std::shared_ptr<const std::vector<vorn::Segment>> getSegments(int index) const;

    // The plug-in's archive of one clip's settings, and putting one back.
    juce::MemoryBlock storeClip(int index);
    bool restoreClip(int index, const juce::MemoryBlock& archive);

    VornProcessor& getProcessor() { return *processor; }
    arahost::Document& getDocument() { return *document; }

private:
    void placeBackToBack();

    std::unique_ptr<arahost::Document> document;
    std::unique_ptr<VornProcessor> processor; // bound to the document, so it goes first
    arahost::Instance* instance = nullptr;
    std::vector<EditClip> clips;
    double sampleRate = 0.0;
    int selected = -1;
};

} // namespace zrtarrow
