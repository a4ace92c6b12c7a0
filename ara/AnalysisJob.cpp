/*
 * Reads a source block by block into a peak envelope and, when there is room, into a memory cache,
 * then collects room tone from the stretches the finished envelope points to, and publishes
 * everything together at the end. While it runs, the job works from values copied at construction
 * and touches the source itself only under known->lock, once isOwnSource has confirmed it. An exit
 * request or a failed read ends the job with nothing published; a failed read also marks the
 * source to be read again.
 */
#include "ara/AnalysisJob.h"

#include "ara/VornAudioSource.h"
#include "common/VornLog.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace vornara
{

namespace
{

// Clears the reading flag whichever way the job ends.
struct Done
{
    // Shared with the source, so that clearing it is valid even after the source is gone.
    std::shared_ptr<std::atomic<bool>> reading;
    ~Done() { *reading = false; }
};

// The largest magnitude among count samples and `peak`, all as the bits of non-negative
// floats, which order as integers do; not a number counts as silence. In integers, so that it
// vectorises without loosening floating-point rules.
juce::int32 peakBits(const float* samples, int count, juce::int32 peak)
{
    constexpr juce::int32 infinity = 0x7f800000;
    for (int i = 0; i < count; ++i)
    {
        juce::int32 bits = 0;
        std::memcpy(&bits, samples + i, sizeof(bits));
        // Clears the sign bit, so that -0.5 and 0.5 both become 0x3f000000.
        bits &= 0x7fffffff;
        bits = bits > infinity ? 0 : bits;
        peak = bits > peak ? bits : peak;
    }
    return peak;
}

// Folds samples into one peak per step; steps are aligned to the clip's start, not to blocks.
class EnvelopeFolder
{
public:
    // Keeps a reference: the envelope must outlive the folder, and its samplesPerStep must already
    // be set and positive.
    explicit EnvelopeFolder(vorn::Envelope& e) : envelope(e) {}

    void fold(const float* const* channels, int numChannels, int count)
    {
        for (int i = 0; i < count;)
        {
            // Takes no more than the open step still needs. With 100 samples per step and 30
            // already counted, a block of 200 is folded as 70, 100 and 30, and the last 30 wait
            // for the next block.
            const int n = std::min(count - i, envelope.samplesPerStep - counted);
            // All channels share one level, so a step's peak is that of its loudest channel.
            for (int c = 0; c < numChannels; ++c)
                level = peakBits(channels[c] + i, n, level);
            i += n;
            counted += n;
            if (counted == envelope.samplesPerStep)
                flush();
        }
    }

    void finish()
    {
        // A shorter last step still gets its level; a length that is a multiple of the step adds
        // none.
        if (counted > 0)
            flush();
    }

private:
    void flush()
    {
        float peak = 0.0f;
        std::memcpy(&peak, &level, sizeof(peak));
        envelope.levels.push_back(peak);
        level = 0;
        counted = 0;
    }

    vorn::Envelope& envelope;
    juce::int32 level = 0; // the bits of the step's peak so far
    int counted = 0;
};

} // namespace

VornDocumentController::AnalysisJob::AnalysisJob(std::shared_ptr<KnownSources> sources,
                                                 VornAudioSource& sourceToRead,
                                                 SourceReaders::Lease lent,
                                                 SampleAllocator sampleAllocator,
                                                 std::function<void()> probe)
    : juce::ThreadPoolJob("vorn analysis"), known(std::move(sources)), source(&sourceToRead),
      reader(std::move(lent)), numSamples(sourceToRead.getSampleCount()),
      sampleRate(sourceToRead.getSampleRate()), numChannels(sourceToRead.getChannelCount()),
      contentVersion(sourceToRead.contentVersion), reading(sourceToRead.reading),
      allocator(std::move(sampleAllocator)), beforePublishing(std::move(probe))
{
}

juce::ThreadPoolJob::JobStatus VornDocumentController::AnalysisJob::runJob()
{
    // JUCE 7's pool cannot name its thread; naming it from its job has the same effect.
    juce::Thread::setCurrentThreadName("vorn analysis");
    // Declared before the buffers and so destroyed after them. The scheduler starts no other job
    // for this source while the flag is set.
    const Done done{reading};

    auto envelope = std::make_shared<vorn::Envelope>();
    envelope->sampleRate = sampleRate;
    envelope->samplesPerStep = vorn::samplesPerStepFor(sampleRate);
    envelope->numSamples = numSamples;
    // The division rounds down and a partial step adds one level, so the vector never has to grow:
    // 1000 samples in steps of 300 give 4 levels, with room for 5.
    envelope->levels.reserve(static_cast<size_t>(numSamples / envelope->samplesPerStep + 2));

    // The limit counts the samples of all channels together, so a stereo clip reaches it at half
    // the length of a mono one.
    const auto cache = allocator != nullptr && numSamples * numChannels <= maxCachedSamples
                           ? allocateCache()
                           : nullptr;
    std::vector<std::vector<float>> scratch;
    if (cache == nullptr)
        scratch.assign(static_cast<size_t>(numChannels),
                       std::vector<float>(static_cast<size_t>(readBlockSamples)));

    EnvelopeFolder folder(*envelope);
    std::vector<float*> destinations(static_cast<size_t>(numChannels));
    for (long long position = 0; position < numSamples; position += readBlockSamples)
    {
        if (shouldExit())
            return jobHasFinished;

        const int count =
            static_cast<int>(std::min<long long>(readBlockSamples, numSamples - position));
        // With a cache, the reader writes each block straight to its final place; otherwise every
        // block overwrites the same scratch buffers.
        for (size_t c = 0; c < destinations.size(); ++c)
            destinations[c] =
                cache != nullptr ? cache->channels[c].data() + position : scratch[c].data();

        if (!reader->read(destinations.data(), numChannels, position, count))
        {
            reportFailure(position);
            return jobHasFinished;
        }
        folder.fold(destinations.data(), numChannels, count);
    }
    // Must come before readRoomTone, which needs the last step's level too.
    folder.finish();
    // The loop asks only before each block, so a request made during the last read is noticed
    // here.
    if (shouldExit())
        return jobHasFinished;

    RoomToneRead roomTone;
    if (!readRoomTone(*envelope, cache.get(), roomTone))
        return jobHasFinished;

    const auto& levels = envelope->levels;
    // max_element returns the end iterator for an empty range, which must not be dereferenced.
    const float loudest = levels.empty() ? 0.0f : *std::max_element(levels.begin(), levels.end());
    vornlog::write("finished reading: " + juce::String(levels.size()) + " steps, loudest peak " +
                   juce::String(loudest, 3) +
                   (cache != nullptr ? ", kept in memory" : ", too big to keep in memory"));

    if (roomTone.tone != nullptr)
        vornlog::write("room tone: " + juce::String(roomTone.tone->sourceStretches().size()) +
                       " stretches");
    else
        vornlog::write(juce::String("no room tone: ") + vorn::describe(roomTone.missing));

    if (beforePublishing)
        beforePublishing();
    // Gives up the envelope, so `levels` must not be used after this.
    publish(std::move(envelope), cache, std::move(roomTone));
    return jobHasFinished;
}

bool VornDocumentController::AnalysisJob::readRoomTone(const vorn::Envelope& envelope,
                                                       const AudioCache* cache, RoomToneRead& out)
{
    const auto found = vorn::findRoomToneStretches(envelope, 0, numSamples);
    out.missing = found.missing;
    // Having no room tone is a result, not a failure: the job goes on and publishes the envelope
    // with the reason.
    if (!found.found())
        return true;

    // A few seconds at most: from the audio kept in memory, or read again.
    std::vector<std::vector<float>> channels(static_cast<size_t>(numChannels));
    for (auto& samples : channels)
        samples.reserve(static_cast<size_t>(found.totalSamples()));
    std::vector<float*> destinations(channels.size());
    for (const auto& stretch : found.stretches)
        for (auto position = stretch.start; position < stretch.end; position += readBlockSamples)
        {
            if (shouldExit())
                return false;
            const auto count =
                static_cast<int>(std::min<long long>(readBlockSamples, stretch.end - position));
            for (size_t c = 0; c < channels.size(); ++c)
            {
                auto& samples = channels[c];
                samples.resize(samples.size() + static_cast<size_t>(count));
                // Points at the part just added, taken afresh after each resize. Stretches of 300
                // and 200 samples thus lie end to end, at 0 and 300.
                destinations[c] = samples.data() + samples.size() - static_cast<size_t>(count);
                if (cache != nullptr)
                    std::memcpy(destinations[c], cache->channels[c].data() + position,
                                static_cast<size_t>(count) * sizeof(float));
            }
            // One read fills all channels, so it waits until the loop above has set every
            // destination.
            if (cache == nullptr &&
                !reader->read(destinations.data(), numChannels, position, count))
            {
                reportFailure(position);
                return false;
            }
        }

    auto tone =
        std::make_shared<const vorn::RoomTone>(sampleRate, found.stretches, std::move(channels));
    // Stretches may be found and still give an empty tone; the reason then has to be set here.
    if (tone->empty())
        out.missing = vorn::NoRoomTone::tooShort;
    else
        out.tone = std::move(tone);
    return true;
}

std::shared_ptr<AudioCache> VornDocumentController::AnalysisJob::allocateCache()
{
    auto cache = std::make_shared<AudioCache>();
    cache->numSamples = numSamples;
    cache->channels.reserve(static_cast<size_t>(numChannels));
    for (int c = 0; c < numChannels; ++c)
    {
        auto room = allocator(static_cast<size_t>(numSamples));
        if (room == nullptr)
        {
            vornlog::write("no memory to keep " + juce::String(numSamples) + " samples x " +
                           juce::String(numChannels) + " ch; reading through the host instead");
            // Channels that already had room are freed with the cache, so the caller gets all of
            // them or none.
            return nullptr;
        }
        cache->channels.emplace_back(std::move(room), static_cast<size_t>(numSamples));
    }
    return cache;
}

// The order of the tests matters. The pointer may be stale, so its address is looked up before it
// is dereferenced; the flag then rules out a new source at the same address, and the version rules
// out samples changed since the job was made.
bool VornDocumentController::AnalysisJob::isOwnSource() const
{
    // The reading flag lives as long as this job, so no other source can have it.
    return known->sources.count(source) != 0 && source->reading == reading &&
           source->contentVersion == contentVersion;
}

void VornDocumentController::AnalysisJob::reportFailure(long long position)
{
    bool repeated = false;
    {
        const juce::ScopedLock lock(known->lock);
        if (isOwnSource())
        {
            // Set while the reading flag is still up, so the source is already due for a retry
            // when the flag drops. The count of failures sets how long the scheduler waits first.
            source->needsReading = true;
            repeated = ++source->failedReads > 1;
        }
    }
    // Only the first failure since the last successful read is logged, and outside the lock, so
    // that writing the log holds nobody up.
    if (!repeated)
        vornlog::write("reading the audio failed at sample " + juce::String(position) +
                       "; will retry");
}

void VornDocumentController::AnalysisJob::publish(std::shared_ptr<const vorn::Envelope> envelope,
                                                  std::shared_ptr<AudioCache> cache,
                                                  RoomToneRead roomTone)
{
    // Held over both the check and the stores, so that the answer of isOwnSource still holds while
    // the results go in.
    const juce::ScopedLock lock(known->lock);
    if (!isOwnSource())
        return; // the source is gone; its results go with the job

    // What replaced ones still hold goes here, on this thread.
    source->cache.replace(std::move(cache));
    source->roomTone.replace(std::move(roomTone.tone));
    // Outlives the inner block, so that an old envelope is freed only after the spin lock is
    // released and nobody spins meanwhile.
    std::shared_ptr<const vorn::Envelope> replaced;
    {
        const juce::SpinLock::ScopedLockType data(source->dataLock);
        replaced = std::exchange(source->envelope, std::move(envelope));
        // Changed under the same lock as the envelope, so that the two can be read as a matching
        // pair.
        source->roomToneMissing = roomTone.missing;
    }
    source->analysed = true;
    // Raised only after the envelope is in place. updateSegments reads the version first and
    // copies the envelope after; raised earlier, the new version could be recorded with segments
    // found from the old envelope, and they would not be refreshed.
    ++source->envelopeVersion;
    // Ends the retry delay, and lets the next failure be logged again.
    source->failedReads = 0;
}

} // namespace vornara
