#include "ara/SourceReaders.h"

#include <algorithm>
#include <cstring>

namespace vornara
{

namespace
{

// Readers given up in a host read: the read may still come back into one, and the interface
// forbids destroying a host reader in use, so they stay, reachable, as long as the process.
void keepForever(std::unique_ptr<HostReader> reader)
{
    struct Kept
    {
        juce::CriticalSection lock;
        std::vector<std::unique_ptr<HostReader>> readers;
    };
    static auto* const kept = new Kept();
    const juce::ScopedLock guard(kept->lock);
    kept->readers.push_back(std::move(reader));
}

} // namespace

HostReader::HostReader(const juce::ARAAudioSource& source)
    : juce::AudioFormatReader(nullptr, "ARA host reader")
{
    // With these two set, the int pointers passed to readSamples() really point at 32-bit floats.
    bitsPerSample = 32;
    usesFloatingPointData = true;
    sampleRate = source.getSampleRate();
    numChannels = static_cast<unsigned int>(std::max(source.getChannelCount(), 0));
    lengthInSamples = source.getSampleCount();
    destinations.resize(numChannels);
}

HostReader::~HostReader() = default;

void HostReader::connect(const juce::ARAAudioSource& source)
{
    // Only the host's thread connects and disconnects, so this stays true until it disconnects.
    if (connected)
        return;
    const juce::ScopedLock guard(lock);
    host = std::make_unique<ARA::PlugIn::HostAudioReader>(&source);
    connected = true;
}

bool HostReader::disconnect(juce::uint32 deadlineMs)
{
    if (abandoned)
        return false;
    refusing = true;
    while (!lock.tryEnter())
    {
        if (static_cast<juce::int32>(deadlineMs - juce::Time::getMillisecondCounter()) <= 0)
        {
            abandoned = true;
            return false;
        }
        juce::Thread::sleep(1);
    }
    // Destroyed once the lock is let go.
    const auto gone = std::move(host);
    connected = false;
    refusing = false;
    lock.exit();
    return true;
}

bool HostReader::readSamples(int* const* destSamples, int numDestChannels,
                             int startOffsetInDestBuffer, juce::int64 startSampleInFile,
                             int numSamples)
{
    const auto clear = [&]
    {
        for (int c = 0; c < numDestChannels; ++c)
            if (destSamples[c] != nullptr)
                std::memset(destSamples[c] + startOffsetInDestBuffer, 0,
                            sizeof(float) * static_cast<size_t>(numSamples));
        return false;
    };
    if (refusing)
        return clear();
    // Only tried: the host's thread holds it just while it takes the host's reader away, and a
    // read then could only fail.
    const juce::ScopedTryLock guard(lock);
    if (!guard.isLocked() || host == nullptr || numSamples < 0)
        return clear();

    // The interface lets no one read outside the source, and readers ahead of the playhead ask
    // past its end: what lies outside is silence, and only the rest is asked of the host.
    const auto first = std::clamp<juce::int64>(startSampleInFile, 0, lengthInSamples);
    const auto end =
        std::clamp<juce::int64>(startSampleInFile + numSamples, first, lengthInSamples);
    const auto skip =
        static_cast<int>(std::min<juce::int64>(first - startSampleInFile, numSamples));
    const auto count = static_cast<int>(end - first);
    if (count < numSamples)
        clear();
    if (count == 0)
        return true;

    bool allWanted = numDestChannels >= static_cast<int>(numChannels);
    for (size_t c = 0; c < destinations.size(); ++c)
    {
        const bool wanted = static_cast<int>(c) < numDestChannels && destSamples[c] != nullptr;
        destinations[c] = wanted ? destSamples[c] + startOffsetInDestBuffer + skip : nullptr;
        allWanted = allWanted && wanted;
    }
    // The host fills every channel; the playback renderer and the analysis always ask for all.
    if (!allWanted)
    {
        if (unwanted.size() < static_cast<size_t>(count))
            unwanted.resize(static_cast<size_t>(count));
        for (auto& destination : destinations)
            if (destination == nullptr)
                destination = unwanted.data();
    }
    if (host->readAudioSamples(first, count, destinations.data()))
        return true;
    return clear();
}

SourceReaders::~SourceReaders() = default;

SourceReaders::Lease::Lease(std::shared_ptr<SourceReaders> owner, HostReader* lent)
    : shelf(std::move(owner)), reader(lent)
{
}

// The other lease is emptied, or both would hand the same reader back.
SourceReaders::Lease::Lease(Lease&& other) noexcept
    : shelf(std::move(other.shelf)), reader(std::exchange(other.reader, nullptr))
{
}

SourceReaders::Lease& SourceReaders::Lease::operator=(Lease&& other) noexcept
{
    if (this != &other)
    {
        release();
        shelf = std::move(other.shelf);
        reader = std::exchange(other.reader, nullptr);
    }
    return *this;
}

SourceReaders::Lease::~Lease()
{
    release();
}

void SourceReaders::Lease::release()
{
    // The shelf is let go only after giveBack() has returned, since this may be its last owner and
    // giveBack() still has to unlock the shelf's lock.
    if (reader != nullptr)
        shelf->giveBack(std::exchange(reader, nullptr));
    shelf.reset();
}

SourceReaders::Lease SourceReaders::lend(int leaveFree)
{
    const juce::ScopedLock guard(lock);
    Entry* found = nullptr;
    int free = 0;
    for (auto& entry : entries)
        if (!entry.lent && !entry.retired)
        {
            ++free;
            if (found == nullptr)
                found = &entry;
        }
    // With four free and leaveFree 2, two calls succeed and the third gets an empty lease; with
    // leaveFree 0 the last one goes too.
    if (found == nullptr || free <= leaveFree)
        return {};
    found->lent = true;
    // The pointer stays good when the vector moves its entries, because each reader is allocated
    // on its own.
    return Lease(shared_from_this(), found->reader.get());
}

void SourceReaders::giveBack(HostReader* reader)
{
    const juce::ScopedLock guard(lock);
    const auto found = std::find_if(entries.begin(), entries.end(),
                                    [reader](const Entry& e) { return e.reader.get() == reader; });
    if (found == entries.end())
        return;
    found->lent = false;
    if (!found->retired)
        return;
    // A retired reader has no host reader left, so it may go on any thread; unless it was given
    // up in a read, which keeps it.
    if (found->reader->isAbandoned())
        keepForever(std::move(found->reader));
    entries.erase(found);
}

void SourceReaders::refill(const juce::ARAAudioSource& source, int forRenderers)
{
    const juce::ScopedLock guard(lock);
    if (closed)
        return;
    entries.erase(std::remove_if(entries.begin(), entries.end(),
                                 [](const Entry& e) { return e.retired && !e.lent; }),
                  entries.end());

    const int wanted = reserved + spare + std::max(forRenderers, 0);
    int free = 0;
    for (auto it = entries.begin(); it != entries.end();)
    {
        const bool isFree = !it->lent && !it->retired;
        if (isFree && free == wanted)
        {
            it = entries.erase(it); // more than anyone asked for
            continue;
        }
        free += isFree ? 1 : 0;
        ++it;
    }
    for (; free < wanted; ++free)
        entries.push_back({std::make_unique<HostReader>(source)});

    if (source.isSampleAccessEnabled())
        for (auto& entry : entries)
            if (!entry.retired)
                entry.reader->connect(source);
}

bool SourceReaders::disconnect(juce::uint32 deadlineMs)
{
    const juce::ScopedLock guard(lock);
    bool ended = true;
    for (auto& entry : entries)
        if (!entry.reader->isAbandoned() && !entry.reader->disconnect(deadlineMs))
        {
            entry.retired = true;
            ended = false;
        }
    return ended;
}

bool SourceReaders::retire(juce::uint32 deadlineMs)
{
    const juce::ScopedLock guard(lock);
    bool ended = true;
    for (auto& entry : entries)
    {
        if (!entry.reader->isAbandoned())
            ended = entry.reader->disconnect(deadlineMs) && ended;
        entry.retired = true;
    }
    // A reader given up in a read is lent: it stays until it comes back.
    entries.erase(
        std::remove_if(entries.begin(), entries.end(), [](const Entry& e) { return !e.lent; }),
        entries.end());
    return ended;
}

bool SourceReaders::close(juce::uint32 deadlineMs)
{
    const bool ended = retire(deadlineMs);
    const juce::ScopedLock guard(lock);
    closed = true;
    return ended;
}

int SourceReaders::countFree() const
{
    const juce::ScopedLock guard(lock);
    return static_cast<int>(std::count_if(entries.begin(), entries.end(),
                                          [](const Entry& e) { return !e.lent && !e.retired; }));
}

} // namespace vornara
