#pragma once

#include "ProjectFile.h"

#include "engine/Envelope.h"
#include "engine/Segment.h"
#include "platform/ara/host/HostObjects.h"
#include "processor/WavWriter.h"

#include <memory>
#include <optional>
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
    std::optional<vorn::SampleFormat> storedFormat; // empty: one zr-tarrow does not write
};

// A clip of the project whose recording could not be opened: kept as the project file has it,
// at its place among all the clips.
struct MissingClip
{
    ProjectClip clip;
    size_t place = 0;
    juce::String name; // what the clip was called: its file's name
};

// What the track's view draws: the app's track gives it, a bench its own. Message thread.
class TrackSource
{
public:
    virtual ~TrackSource() = default;

    virtual const std::vector<EditClip>& getClips() const = 0;
    virtual const std::vector<MissingClip>& getMissing() const = 0;
    virtual long long getLength() const = 0;
    virtual double getSampleRate() const = 0;
    // The clip the user selected; -1 for none.
    virtual int getSelected() const = 0;
    // The clip's loudness envelope; null until it has been read.
    virtual std::shared_ptr<const vorn::Envelope> getEnvelope(int index) const = 0;
    // Grows with each new envelope of the clip. Asked at every paint, so it takes no lock: the
    // audio thread only tries the one that guards the envelope.
    virtual int getEnvelopeVersion(int index) const = 0;
    // The kept parts, in the clip's own samples; null until it has been analysed.
    virtual std::shared_ptr<const std::vector<vorn::Segment>> getSegments(int index) const = 0;
    // Whether the plug-in trims the clip, or plays it whole.
    virtual bool isTrimmed(int index) const = 0;
};

} // namespace zrtarrow
