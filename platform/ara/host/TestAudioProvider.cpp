/*
 * Forwards reads to the inner provider after counting, delaying and perhaps failing them, in that
 * order, so failed reads are counted and delayed too.
 */
#include "platform/ara/host/TestAudioProvider.h"

namespace arahost
{

TestAudioProvider::TestAudioProvider(std::shared_ptr<AudioProvider> wrapped)
    : inner(std::move(wrapped))
{
}

bool TestAudioProvider::read(float* const* channels, juce::int64 position, int numSamples)
{
    ++readCount;
    if (const auto delay = delayMs.load(); delay > 0)
        juce::Thread::sleep(delay);
    const auto fail = failPosition.load();
    // With a fail position of 1000, 500 samples from 500 still pass; from 501 they fail.
    if (fail >= 0 && position + numSamples > fail)
        return false;
    return inner->read(channels, position, numSamples);
}

} // namespace arahost
