#pragma once

#include "platform/ara/host/Document.h"

#include <atomic>
#include <memory>
#include <string>

// What the document keeps of each object, shared by its files.
namespace arahost
{

// What sample reads need of a source. Shared with the readers the plug-in made, so that a read
// after the source was destroyed finds out instead of touching freed memory.
struct Document::SourceState
{
    std::atomic<bool> destroyed{false};
    std::atomic<bool> accessEnabled{false};
    juce::SpinLock audioLock; // held only to copy or swap the pointer
    std::shared_ptr<AudioProvider> audio;
    std::atomic<float> analysisProgress{-1.0f};

    std::shared_ptr<AudioProvider> getAudio()
    {
        const juce::SpinLock::ScopedLockType lock(audioLock);
        return audio;
    }
};

struct Document::SourceRecord
{
    std::shared_ptr<SourceState> state = std::make_shared<SourceState>();
    ARA::ARAAudioSourceRef plugIn = nullptr;
    std::string persistentId;
};

struct Document::ModificationRecord
{
    ARA::ARAAudioModificationRef plugIn = nullptr;
    int source = 0;
    std::string persistentId;
};

struct Document::RegionRecord
{
    ARA::ARAPlaybackRegionRef plugIn = nullptr;
    int modification = 0;
};

struct Document::ArchiveIn
{
    const juce::MemoryBlock& data;
    juce::int64 failReadsFrom;
};

struct Document::ArchiveOut
{
    juce::MemoryBlock& data;
    juce::int64 failWritesFrom;
};

} // namespace arahost
