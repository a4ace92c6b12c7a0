#pragma once

#include "CommandLine.h"
#include "Progress.h"
#include "ara/VornAudioModification.h"
#include "ara/VornAudioSource.h"
#include "ara/VornPlaybackRegion.h"
#include "platform/ara/host/Document.h"
#include "platform/ara/host/FileAudioProvider.h"
#include "processor/PluginProcessor.h"
#include "processor/WavWriter.h"

#include <memory>
#include <optional>
#include <vector>

namespace zrtarrow
{

// One input file on the track.
struct Clip
{
    juce::File file;
    bool fromStandardInput = false; // then file is a copy of what came
    juce::String fileName; // the file's name without its extension, byte for byte, made unique
    juce::String name;     // the same as text: what the plug-in and messages show
    arahost::Source source;
    arahost::Modification modification;
    arahost::Region region;
    long long start = 0;      // on the track, in samples at its own rate
    long long numSamples = 0; // its length
    double sampleRate = 0.0;
    int numChannels = 0;
    // The file's own depth, when it is one zr-tarrow writes.
    std::optional<vorn::SampleFormat> storedFormat;
};

// The recordings as clips one after another on a track of a host document, with one
// processor bound to the document playing them: what a DAW session with ZR Tarrow on the
// track would be. Message thread.
class Track
{
public:
    // Checks and opens every input. Null with error set when one cannot be used.
    static std::unique_ptr<Track> open(const Options& options, juce::String& error);

    // Opens the inputs and has every clip analysed; null, with the reason on standard error,
    // when that fails.
    static std::unique_ptr<Track> openAnalysed(const Options& options, Progress& progress);
    ~Track();

    // Lets the plug-in read every clip and find its segments with the chosen controls.
    // False with error set when a clip's audio cannot be read.
    bool analyse(Progress& progress, juce::String& error);

    // Reports on standard error what reading the files found wrong since the last call: damage,
    // or an end before the length a header states. True when there was any.
    bool reportReadProblems();
    // Whether an input is damaged or shorter than its header says.
    bool hasShortInputs() const { return shortInputs; }

    const std::vector<Clip>& getClips() const { return clips; }
    // The rate of the first clip: the track's when every clip shares it, as render needs.
    double getSampleRate() const { return sampleRate; }
    // In samples; the end of the last clip when every clip shares one rate.
    long long getLength() const { return length; }
    // As many as the clip with the most.
    int getNumOutputChannels() const;

    VornProcessor& getProcessor() { return *processor; }
    arahost::Instance& getInstance() { return *instance; }
    VornAudioSource& plugInSource(const Clip& clip) const;
    VornAudioModification& plugInModification(const Clip& clip) const;
    VornPlaybackRegion& plugInRegion(const Clip& clip) const;
    // Finds the segments of clips whose controls changed since the analysis.
    void updateSegments();

    // The clip's kept segments inside the clip, in seconds of audio.
    double keptSeconds(const Clip& clip) const;

private:
    Track() = default;
    void applyControls(const Options& options);

    std::unique_ptr<arahost::Document> document;
    std::unique_ptr<VornProcessor> processor; // bound to the document, so it goes first
    arahost::Instance* instance = nullptr;
    std::vector<Clip> clips;
    std::vector<std::shared_ptr<arahost::FileAudioProvider>> files; // one per clip
    // What was read from standard input, as a file of its own.
    std::unique_ptr<juce::TemporaryFile> standardInput;
    double sampleRate = 0.0;
    long long length = 0;
    bool shortInputs = false;
};

} // namespace zrtarrow
