/*
 * Packs a read's arguments into a struct on the caller's stack and passes it through HostThread as
 * a plain function and an untyped pointer.
 */
#include "platform/ara/host/HostThreadAudioProvider.h"

namespace arahost
{

namespace
{
struct PendingRead
{
    AudioProvider& provider;
    float* const* channels;
    juce::int64 position;
    int numSamples;

    static bool run(void* context)
    {
        auto* read = static_cast<PendingRead*>(context);
        return read->provider.read(read->channels, read->position, read->numSamples);
    }
};
} // namespace

HostThreadAudioProvider::HostThreadAudioProvider(std::shared_ptr<AudioProvider> wrapped,
                                                 HostThread& hostThread)
    : inner(std::move(wrapped)), host(hostThread)
{
}

bool HostThreadAudioProvider::read(float* const* channels, juce::int64 position, int numSamples)
{
    // It can live on this stack because runRead returns the read's own result, so not before the
    // read has run.
    PendingRead pending{*inner, channels, position, numSamples};
    return host.runRead(&PendingRead::run, &pending);
}

} // namespace arahost
