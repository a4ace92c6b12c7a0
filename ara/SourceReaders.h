#pragma once

#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <memory>
#include <vector>

namespace vornara
{

// Reads one source's samples through one of the host's audio readers. The host's reader comes
// and goes with the host's calls (see SourceReaders); while there is none, reads give silence
// and fail. One thread reads at a time.
class HostReader final : public juce::AudioFormatReader
{
public:
    // Takes the source's shape as it is now; has no host reader yet.
    explicit HostReader(const juce::ARAAudioSource& source);
    ~HostReader() override;

    bool readSamples(int* const* destSamples, int numDestChannels, int startOffsetInDestBuffer,
                     juce::int64 startSampleInFile, int numSamples) override;

private:
    friend class SourceReaders;
    // Never waits for a read: a reader without a host reader has none in progress.
    void connect(const juce::ARAAudioSource& source);
    // Waits for a read in progress to end, until deadlineMs (the millisecond counter) at most.
    // False when the read is still going then: the reader is given up, reads nothing more, and
    // must never be destroyed, as the interface forbids destroying a host reader in use.
    bool disconnect(juce::uint32 deadlineMs);
    bool isAbandoned() const { return abandoned; }

    // Held by a read in progress; the host's thread takes it to give or take the host's reader.
    juce::CriticalSection lock;
    // Whether there is a host reader, known without the lock.
    std::atomic<bool> connected{false};
    // Set while the host's thread waits for the lock, so that reads back to back cannot keep it
    // from the lock; and for good once the reader is given up.
    std::atomic<bool> refusing{false};
    std::atomic<bool> abandoned{false};
    std::unique_ptr<ARA::PlugIn::HostAudioReader> host;
    std::vector<void*> destinations;
    std::vector<float> unwanted; // room for channels a caller does not ask for

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(HostReader)
};

// Every reader of one source. The ARA interface lets a plug-in create and destroy the host's
// audio readers only inside the host's calls about that source (its creation and destruction,
// property and content updates, enabling sample access) or at the end of an edit cycle: the
// document controller makes and destroys them there, and whoever needs one (the analysis, a
// playback renderer, an export) borrows one here and hands it back when done.
class SourceReaders : public std::enable_shared_from_this<SourceReaders>
{
public:
    SourceReaders() = default;
    ~SourceReaders();

    // A borrowed reader; handed back when the lease goes. Empty when none was free.
    class Lease
    {
    public:
        Lease() = default;
        Lease(Lease&& other) noexcept;
        Lease& operator=(Lease&& other) noexcept;
        ~Lease();

        HostReader* get() const { return reader; }
        HostReader* operator->() const { return reader; }
        explicit operator bool() const { return reader != nullptr; }

    private:
        friend class SourceReaders;
        Lease(std::shared_ptr<SourceReaders> owner, HostReader* lent);
        void release();

        std::shared_ptr<SourceReaders> shelf;
        HostReader* reader = nullptr;
    };

    // Readers the analysis and the export may always find free; renderers leave them.
    static constexpr int reserved = 2;
    // Free readers beyond those and beyond what the renderers are known to want, so that a
    // renderer given a clip between the host's calls finds its two.
    static constexpr int spare = 2;

    // Any thread. A free reader of the source's current shape, if more than `leaveFree` are free.
    Lease lend(int leaveFree = 0);

    // The host's thread, inside one of the calls above.
    // Destroys free readers of an old shape, makes readers until reserved + spare + forRenderers
    // are free, and gives every current reader without one a host reader when the source's
    // samples may be read.
    void refill(const juce::ARAAudioSource& source, int forRenderers);
    // Takes every reader's host reader away (lent ones too, once their read in progress ends).
    // A read still going at deadlineMs (the millisecond counter) is given up with its reader,
    // which is never lent or destroyed again; false then.
    bool disconnect(juce::uint32 deadlineMs);
    // Before the source's shape changes: every reader made so far is of the old shape; free ones
    // go now, lent ones when they come back. Waits as disconnect does.
    bool retire(juce::uint32 deadlineMs);
    // Before the source goes: retires every reader for good.
    bool close(juce::uint32 deadlineMs);

    int countFree() const;

private:
    struct Entry
    {
        std::unique_ptr<HostReader> reader;
        bool lent = false;
        bool retired = false;
    };

    void giveBack(HostReader* reader);

    mutable juce::CriticalSection lock;
    std::vector<Entry> entries;
    bool closed = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(SourceReaders)
};

} // namespace vornara
