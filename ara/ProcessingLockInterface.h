#pragma once

#include "ara/RenderingLock.h"

#include <juce_core/juce_core.h>

namespace vornara
{

// The playback renderer's only view of its document controller. The first three calls come from
// the audio thread and never wait.
class ProcessingLockInterface
{
public:
    virtual ~ProcessingLockInterface() = default;

    // Tries the controller's processing lock for reading; the guard says whether it was taken and
    // releases it when it goes. Not taken while the host is editing the document.
    // reader: the renderer's own (RenderingLock::nextReader()).
    virtual RenderingLock::ScopedTryRead getProcessingLock(int reader) = 0;

    // The transport position in playback samples, at sampleRate (Hz), once per block.
    virtual void reportPlayhead(long long timeInSamples, double sampleRate, bool isPlaying) = 0;

    // Identity of a playback region being played; only ever compared, never dereferenced.
    virtual void reportRegion(const void* region) = 0;

    // Held by the host's thread while it changes the document, the renderer's clips included
    // (VornDocumentController::getDocumentLock()). Not for the audio thread.
    virtual juce::CriticalSection& getDocumentLock() = 0;
};

} // namespace vornara
