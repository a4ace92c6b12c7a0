#pragma once

#include "platform/ara/plugin/JuceAraModel.h"

#include <juce_audio_formats/juce_audio_formats.h>

namespace juce
{

// Reads one ARA audio source through the host, as 32-bit float samples. Created on the message
// thread; reads may come from several threads at once (each read holds a shared lock). Reads
// fail while the host has sample access disabled and for good once the source is destroyed or
// its samples or format change; positions outside the source read as zeros.
class ARAAudioSourceReader : public AudioFormatReader, private ARAAudioSource::Listener
{
public:
    explicit ARAAudioSourceReader(ARAAudioSource* audioSource);
    ~ARAAudioSourceReader() override;

    bool readSamples(int* const* destSamples, int numDestChannels, int startOffsetInDestBuffer,
                     int64 startSampleInFile, int numSamples) override;

    bool isValid() const { return audioSourceBeingRead != nullptr; }
    // Message thread only.
    void invalidate();

    void willUpdateAudioSourceProperties(ARAAudioSource* audioSource,
                                         ARAAudioSource::PropertiesPtr newProperties) override;
    void doUpdateAudioSourceContent(ARAAudioSource* audioSource,
                                    ARAContentUpdateScopes scopeFlags) override;
    void willEnableAudioSourceSamplesAccess(ARAAudioSource* audioSource, bool enable) override;
    void didEnableAudioSourceSamplesAccess(ARAAudioSource* audioSource, bool enable) override;
    void willDestroyAudioSource(ARAAudioSource* audioSource) override;

private:
    ARAAudioSource* audioSourceBeingRead; // message thread writes under the write lock
    std::unique_ptr<ARA::PlugIn::HostAudioReader> hostReader; // null while access is off
    ReadWriteLock lock; // readers share it; the message thread takes it to change the two above
};

} // namespace juce
