#include "ara/VornPlaybackRenderer.h"

#include "ara/RegionSamples.h"
#include "ara/VornAudioModification.h"
#include "ara/VornAudioSource.h"
#include "engine/ControlRanges.h"
#include "engine/Gate.h"
#include "engine/Mix.h"

#include <cmath>
#if defined(_MSC_VER) && (defined(_M_X64) || defined(_M_IX86))
#include <xmmintrin.h>
#endif

namespace
{

using vornara::SampleRange;
using vornara::secondsToSamples;

// Where a region sits on the host's timeline, in playback samples.
SampleRange playbackRange(const juce::ARAPlaybackRegion& region, double rate)
{
    const double start = region.getStartInPlaybackTime();
    const double end = std::max(start + region.getDurationInPlaybackTime(), start);
    // Both ends are converted from absolute times, not as a start plus a converted length, so two
    // clips that meet at the same time get the same boundary sample. A clip at 1.0 s lasting 0.5 s
    // covers 48000 to 72000 at 48 kHz.
    const auto startSample = secondsToSamples(start, rate);
    return {startSample, std::max(secondsToSamples(end, rate), startSample)};
}

// Which samples of its source a region plays, never a range that ends before it starts.
SampleRange sourceRange(const juce::ARAPlaybackRegion& region, double sourceRate)
{
    const auto range = vornara::sourceSamplesOf(region, sourceRate);
    return {range.start, std::max(range.end, range.start)};
}

// Asks the processor to bring the samples a later block will play into its cache while this one
// plays: read straight from memory, eight tracks of many clips waited for them otherwise.
void fetchAhead(const float* samples, int count)
{
    constexpr int perCacheLine = 16;
    for (int i = 0; i < count; i += perCacheLine)
    {
#if defined(_MSC_VER) && (defined(_M_X64) || defined(_M_IX86))
        _mm_prefetch(reinterpret_cast<const char*>(samples + i), _MM_HINT_T0);
#elif defined(__GNUC__) || defined(__clang__)
        __builtin_prefetch(samples + i);
#else
        juce::ignoreUnused(samples);
#endif
    }
}

// Offline, a block may wait for the host's samples: it holds what it reads by reference rather
// than as a block under way, so that whoever replaces it need not wait for the host, least of all
// the host's own thread.
template <typename T>
typename vornara::LockFreeShared<T>::Reading readNow(const vornara::LockFreeShared<T>& shared,
                                                     bool offline)
{
    return offline ? shared.hold() : shared.read();
}

// What std::llround gives, without the library's call at every clip of every block: exact while
// the magnitude is below 2^52, as a fade's is.
long long roundHalfAway(double x)
{
    const auto truncated = static_cast<long long>(x);
    const double rest = x - static_cast<double>(truncated);
    return truncated + (rest >= 0.5 ? 1 : 0) - (rest <= -0.5 ? 1 : 0);
}

bool hasPlayableChannelCount(const juce::ARAAudioSource& source)
{
    // The upper limit matches the channels given to readBuffer, so a source that passes here
    // cannot make a read write past its channel pointers.
    const int channels = source.getChannelCount();
    return channels >= 1 && channels <= VornPlaybackRenderer::maxSourceChannels;
}

// A read that only moves a buffering reader's read-ahead to where playback will start.
constexpr int warmUpSamples = 64;
constexpr int realtimeTimeoutMs = 0;
// Offline there is no timeout: every sample comes straight from the host, however long it takes.
constexpr int offlineTimeoutMs = -1;

// The read-ahead owns the reader it reads from; this one reads from a borrowed reader instead.
class BorrowedReader : public juce::AudioFormatReader
{
public:
    BorrowedReader(juce::AudioFormatReader& lender, const std::atomic<bool>& stop)
        : juce::AudioFormatReader(nullptr, lender.getFormatName()), target(lender), stopped(stop)
    {
        sampleRate = target.sampleRate;
        bitsPerSample = target.bitsPerSample;
        lengthInSamples = target.lengthInSamples;
        numChannels = target.numChannels;
        usesFloatingPointData = target.usesFloatingPointData;
    }

    bool readSamples(int* const* destSamples, int numDestChannels, int startOffsetInDestBuffer,
                     juce::int64 startSampleInFile, int numSamples) override
    {
        if (stopped)
            return false;
        return target.readSamples(destSamples, numDestChannels, startOffsetInDestBuffer,
                                  startSampleInFile, numSamples);
    }

private:
    juce::AudioFormatReader& target;
    const std::atomic<bool>& stopped;
};

} // namespace

VornPlaybackRenderer::PossiblyBufferedReader::PossiblyBufferedReader(
    vornara::SourceReaders::Lease ahead, vornara::SourceReaders::Lease direct,
    juce::TimeSliceThread& thread, int samplesToBuffer)
    : aheadLease(std::move(ahead)), directLease(std::move(direct)),
      buffered(std::make_unique<juce::BufferingAudioReader>(
          new BorrowedReader(*aheadLease.get(), stopped), thread, samplesToBuffer)),
      setTimeout([r = buffered.get()](int ms) { r->setReadTimeout(ms); }), reader(buffered.get()),
      offline(directLease.get())
{
}

VornPlaybackRenderer::PossiblyBufferedReader::PossiblyBufferedReader(
    vornara::SourceReaders::Lease direct)
    : directLease(std::move(direct)), reader(directLease.get())
{
}

VornPlaybackRenderer::VornPlaybackRenderer(ARA::PlugIn::DocumentController* araController,
                                           vornara::ProcessingLockInterface& controller)
    : juce::ARAPlaybackRenderer(araController), lockInterface(&controller)
{
}

VornPlaybackRenderer::~VornPlaybackRenderer()
{
    readBuffer.setSize(0, 0);
    fillBuffer.setSize(0, 0);
    dropAllReaders();
}

void VornPlaybackRenderer::willAddPlaybackRegion(ARA::PlugIn::PlaybackRegion*) noexcept
{
    lockInterface->getDocumentLock().enter();
}

void VornPlaybackRenderer::didAddPlaybackRegion(ARA::PlugIn::PlaybackRegion*) noexcept
{
    // Still under the lock entered in willAddPlaybackRegion, so no thread that respects it sees
    // the new clip before its reader has been asked for.
    createMissingReaders();
    lockInterface->getDocumentLock().exit();
}

void VornPlaybackRenderer::willRemovePlaybackRegion(ARA::PlugIn::PlaybackRegion*) noexcept
{
    lockInterface->getDocumentLock().enter();
}

void VornPlaybackRenderer::didRemovePlaybackRegion(ARA::PlugIn::PlaybackRegion*) noexcept
{
    // The map entry stays, since readers belong to sources and another clip may play the same one.
    lockInterface->getDocumentLock().exit();
}

void VornPlaybackRenderer::prepareToPlay(double newSampleRate, int newMaximumSamplesPerBlock,
                                         int newNumChannels,
                                         juce::AudioProcessor::ProcessingPrecision,
                                         juce::ARARenderer::AlwaysNonRealtime alwaysNonRealtime)
{
    const bool buffering = alwaysNonRealtime != juce::ARARenderer::AlwaysNonRealtime::yes;
    // Readers of the other kind, or with a read-ahead sized for other settings, go.
    if (prepared && (buffering != useBuffering || newSampleRate != sampleRate ||
                     newMaximumSamplesPerBlock != maximumSamplesPerBlock))
        dropAllReaders();
    numChannels = newNumChannels;
    sampleRate = newSampleRate;
    maximumSamplesPerBlock = newMaximumSamplesPerBlock;
    useBuffering = buffering;
    readBuffer.setSize(maxSourceChannels, maximumSamplesPerBlock);
    fillBuffer.setSize(1, maximumSamplesPerBlock);
    prepared = true;
    createMissingReaders();
}

void VornPlaybackRenderer::releaseResources()
{
    // Cleared first, so that createMissingReaders does nothing until the next prepareToPlay.
    prepared = false;
    dropAllReaders();
}

void VornPlaybackRenderer::replaceReaders(ReaderMap fresh)
{
    // The readers no clip needs any more end on the read-ahead thread, not on the host's.
    const auto kept = std::make_shared<const ReaderMap>(std::move(fresh));
    auto old = readers.replace(kept);
    for (const auto& [source, reader] : *old)
        if (const auto found = kept->find(source); found == kept->end() || found->second != reader)
            reader->stop();
    timeSliceThread->dispose(std::move(old));
}

void VornPlaybackRenderer::dropAllReaders()
{
    for (const auto& entry : *readers.copy())
        const_cast<juce::ARAAudioSource*>(entry.first)->removeListener(this);
    replaceReaders({});
}

void VornPlaybackRenderer::dropReader(juce::ARAAudioSource* source)
{
    auto fresh = *readers.copy();
    if (fresh.erase(source) == 0)
        return;
    source->removeListener(this);
    replaceReaders(std::move(fresh));
}

bool VornPlaybackRenderer::hasReaderOf(const juce::ARAAudioSource* source) const
{
    return readers.copy()->count(source) != 0;
}

bool VornPlaybackRenderer::playsSource(const juce::ARAAudioSource* source) const
{
    for (auto* region : getPlaybackRegions())
        if (region->getAudioModification()->getAudioSource() == source)
            return true;
    return false;
}

void VornPlaybackRenderer::willUpdateAudioSourceProperties(
    juce::ARAAudioSource* source, juce::ARAAudioSource::PropertiesPtr newProperties)
{
    if (source->getSampleCount() != newProperties->sampleCount ||
        source->getSampleRate() != newProperties->sampleRate ||
        source->getChannelCount() != newProperties->channelCount)
        dropReader(source);
}

void VornPlaybackRenderer::willDestroyAudioSource(juce::ARAAudioSource* source)
{
    // The map is keyed by address: an entry left behind would point to a dead source and could be
    // found by a new one made at the same place.
    dropReader(source);
}

std::shared_ptr<VornPlaybackRenderer::PossiblyBufferedReader>
VornPlaybackRenderer::borrowReader(VornAudioSource& source)
{
    // The analysis and the export keep the readers they need.
    constexpr int leaveFree = vornara::SourceReaders::reserved;
    auto direct = source.readers->lend(leaveFree);
    if (!direct)
        return nullptr;
    if (!useBuffering)
        return std::make_shared<PossiblyBufferedReader>(std::move(direct));
    auto ahead = source.readers->lend(leaveFree);
    if (!ahead)
        return nullptr;
    const int readAhead = std::max(4 * maximumSamplesPerBlock, juce::roundToInt(2.0 * sampleRate));
    return std::make_shared<PossiblyBufferedReader>(std::move(ahead), std::move(direct),
                                                    *timeSliceThread, readAhead);
}

void VornPlaybackRenderer::createMissingReaders()
{
    if (!prepared)
        return;
    auto fresh = *readers.copy();
    bool added = false;
    for (auto* region : getPlaybackRegions())
    {
        auto* source = region->getAudioModification()->getAudioSource<VornAudioSource>();
        if (fresh.count(source) != 0)
            continue;
        auto made = borrowReader(*source);
        if (!made)
            continue;
        fresh.emplace(source, std::move(made));
        source->addListener(this);
        added = true;
    }
    if (added)
        replaceReaders(std::move(fresh));
}

bool VornPlaybackRenderer::processBlock(
    juce::AudioBuffer<float>& buffer, juce::AudioProcessor::Realtime realtime,
    const juce::AudioPlayHead::PositionInfo& positionInfo) noexcept
{
    // Only a real-time block is marked under way (see readNow).
    if (realtime == juce::AudioProcessor::Realtime::no)
        return play(buffer, true, positionInfo);
    const vornara::BlockEpochs::Block block(blocks);
    return play(buffer, false, positionInfo);
}

bool VornPlaybackRenderer::play(juce::AudioBuffer<float>& buffer, bool offline,
                                const juce::AudioPlayHead::PositionInfo& positionInfo) noexcept
{
    const auto processingLock = lockInterface->getProcessingLock(lockReader);
    if (!buffer.hasBeenCleared())
        buffer.clear();
    // The host is editing the document: a silent block.
    if (!processingLock.isLocked())
        return true;
    const auto readersNow = readNow(readers, offline);

    const long long position = positionInfo.getTimeInSamples().orFallback(0);
    const bool isPlaying = positionInfo.getIsPlaying();
    const bool report = reportDue(position, isPlaying, buffer.getNumSamples());
    if (report)
        lockInterface->reportPlayhead(position, sampleRate, isPlaying);
    ++blockCount;
    playing = isPlaying;

    if (!isPlaying)
    {
        if (position != lastStoppedPosition)
        {
            lastStoppedPosition = position;
            warmUpReaders(*readersNow, position);
        }
        return true;
    }

    bool success = true;
    const auto& regions = getPlaybackRegions();
    if (report && !regions.empty())
        lockInterface->reportRegion(regions.back());
    for (auto* region : regions)
    {
        if (!renderRegion(*region, *readersNow, buffer, position, position + buffer.getNumSamples(),
                          offline))
            success = false;
    }
    return success;
}

bool VornPlaybackRenderer::reportDue(long long position, bool isPlaying, int blockLength) noexcept
{
    // The display moves the playhead on by itself between reports.
    constexpr double reportEverySeconds = 0.02;
    const bool due = position != nextPositionIfSteady || isPlaying != reportedPlaying ||
                     samplesSinceReport >= static_cast<long long>(reportEverySeconds * sampleRate);
    if (due)
    {
        reportedPlaying = isPlaying;
        samplesSinceReport = 0;
    }
    samplesSinceReport += blockLength;
    nextPositionIfSteady = isPlaying ? position + blockLength : position;
    return due;
}

bool VornPlaybackRenderer::renderRegion(juce::ARAPlaybackRegion& region,
                                        const ReaderMap& readersNow,
                                        juce::AudioBuffer<float>& output, long long blockStart,
                                        long long blockEnd, bool offline) noexcept
{
    const auto regionRange = playbackRange(region, sampleRate);
    const auto renderStart = std::max(blockStart, regionRange.start);
    auto renderEnd = std::min(regionRange.end, blockEnd);
    if (renderEnd <= renderStart)
        return true;

    auto& modification = *region.getAudioModification<VornAudioModification>();
    auto& source = *modification.getAudioSource<VornAudioSource>();
    const double sourceRate = source.getSampleRate();
    const auto sourceSamples = sourceRange(region, sourceRate);
    renderEnd = std::min(renderEnd, regionRange.start + (sourceSamples.end - sourceSamples.start));
    if (renderEnd <= renderStart)
        return true;

    // There is no resampling and no room for more channels.
    if (std::abs(sourceRate - sampleRate) > 0.5 || !hasPlayableChannelCount(source))
        return false;

    const int sourceChannels = source.getChannelCount();
    const int pieceLength = readBuffer.getNumSamples();
    if (pieceLength == 0)
        return false;

    const auto cacheReading = readNow(source.cache, offline);
    const auto* cache = cacheReading.get();
    if (cache != nullptr && static_cast<int>(cache->channels.size()) != sourceChannels)
        cache = nullptr;
    // A clip in memory needs no reader.
    PossiblyBufferedReader* reader = nullptr;
    if (cache == nullptr)
    {
        const auto found = readersNow.find(&source);
        if (found == readersNow.end())
            return false;
        reader = found->second.get();
    }

    const auto roomToneReading = readNow(source.roomTone, offline);
    const auto segmentsReading = readNow(modification.segments, offline);
    const std::vector<vorn::Segment>* segments =
        !bypassed && modification.trimOn ? segmentsReading.get() : nullptr;
    const auto outputChannels = std::min(numChannels, output.getNumChannels());
    const auto fadeSamples = roundHalfAway(modification.fadeMs * 0.001 * sampleRate);
    // Room tone takes the depth's place: a piece cut whole has the gain 0 and takes the room
    // tone if the recording has any (see roomToneFor), else stays silent.
    const vorn::CutSound cut{vorn::cutGain(modification.depthDb, modification.roomTone), cutsOnly};

    // A block longer than the prepared maximum is taken in pieces that fit the read buffer.
    for (auto start = renderStart; start < renderEnd; start += pieceLength)
    {
        const int count = static_cast<int>(std::min<long long>(pieceLength, renderEnd - start));
        const auto sourcePosition = sourceSamples.start - regionRange.start + start;
        const int outputOffset = static_cast<int>(start - blockStart);
        // A mono clip fills every track channel; a wider one gives each track channel its own.
        // The track was cleared before its first clip.
        const auto addToOutput = [&](auto samplesOfChannel)
        {
            for (int c = 0; c < outputChannels; ++c)
                if (sourceChannels == 1 || c < sourceChannels)
                    vorn::mixInto(output.getWritePointer(c) + outputOffset,
                                  samplesOfChannel(sourceChannels == 1 ? 0 : c), count);
        };

        // Most pieces are kept or cut whole: they are added straight from the copy in memory,
        // or as their room tone, or left out, without gating a copy of them first.
        // Without segments (bypassed, trimming off, not analysed) the piece plays as it is, or
        // not at all when only the cuts are heard.
        const auto gain =
            segments == nullptr
                ? std::optional<float>(bypassed || !cutsOnly ? 1.0f : 0.0f)
                : vorn::steadyGain(sourcePosition, count, *segments, fadeSamples, cut);
        if (cache != nullptr && gain.has_value() && (*gain == 1.0f || *gain == 0.0f) &&
            sourcePosition >= 0 && sourcePosition + count <= cache->numSamples)
        {
            if (*gain == 1.0f)
                addToOutput(
                    [&](int c)
                    {
                        const float* samples =
                            cache->channels[static_cast<size_t>(c)].data() + sourcePosition;
                        if (sourcePosition + 3 * count <= cache->numSamples)
                            fetchAhead(samples + 2 * count, count);
                        return samples;
                    });
            else if (const auto* tone = roomToneFor(modification, roomToneReading.get(), count))
                addToOutput(
                    [&](int c)
                    {
                        vorn::renderRoomTone(*tone, c, fillBuffer.getWritePointer(0), count,
                                             sourcePosition);
                        return fillBuffer.getReadPointer(0);
                    });
            continue;
        }

        if (!readPiece(cache, reader, sourceChannels, sourcePosition, count,
                       offline ? offlineTimeoutMs : realtimeTimeoutMs))
            return false;
        gatePiece(modification, source, roomToneReading.get(), segments, fadeSamples, cut,
                  sourcePosition, count);
        addToOutput([this](int c) { return readBuffer.getReadPointer(c); });
    }
    return true;
}

const vorn::RoomTone* VornPlaybackRenderer::roomToneFor(const VornAudioModification& modification,
                                                        const vorn::RoomTone* roomTone,
                                                        int count) const noexcept
{
    if (!modification.roomTone || cutsOnly || count > fillBuffer.getNumSamples() ||
        roomTone == nullptr || roomTone->empty())
        return nullptr;
    return roomTone;
}

bool VornPlaybackRenderer::readPiece(const vornara::AudioCache* cache,
                                     PossiblyBufferedReader* reader, int channels,
                                     long long position, int count, int timeoutMs) noexcept
{
    float* const* destination = readBuffer.getArrayOfWritePointers(); // marks it as not clear
    if (cache != nullptr)
    {
        // Positions outside the clip's samples are silence.
        const auto first = juce::jlimit<long long>(0, count, -position);
        const auto last = juce::jlimit<long long>(first, count, cache->numSamples - position);
        for (int c = 0; c < channels; ++c)
        {
            float* dest = destination[c];
            const float* samples = cache->channels[static_cast<size_t>(c)].data();
            juce::FloatVectorOperations::clear(dest, static_cast<int>(first));
            if (last > first)
                juce::FloatVectorOperations::copy(dest + first, samples + position + first,
                                                  static_cast<int>(last - first));
            juce::FloatVectorOperations::clear(dest + last, static_cast<int>(count - last));
        }
        return true;
    }

    if (timeoutMs < 0 && reader->offline != nullptr)
        return reader->offline->read(destination, channels, position, count);
    if (reader->setTimeout)
        reader->setTimeout(timeoutMs);
    return reader->reader->read(destination, channels, position, count);
}

void VornPlaybackRenderer::gatePiece(VornAudioModification& modification,
                                     const VornAudioSource& source, const vorn::RoomTone* roomTone,
                                     const std::vector<vorn::Segment>* segments,
                                     long long fadeSamples, vorn::CutSound cut, long long position,
                                     int count) noexcept
{
    const int numSourceChannels = source.getChannelCount();
    if (bypassed)
        return;

    // No segments yet (the clip is not analysed): this piece plays as it is.
    if (segments == nullptr)
    {
        if (cutsOnly) // nothing of it is cut
            for (int c = 0; c < numSourceChannels; ++c)
                juce::FloatVectorOperations::clear(readBuffer.getWritePointer(c), count);
        return;
    }

    const auto* tone = vorn::keepsWhole(position, count, *segments, fadeSamples)
                           ? nullptr
                           : roomToneFor(modification, roomTone, count);
    for (int c = 0; c < numSourceChannels; ++c)
    {
        if (tone != nullptr)
        {
            vorn::renderRoomTone(*tone, c, fillBuffer.getWritePointer(0), count, position);
            cut.fill = fillBuffer.getReadPointer(0);
        }
        vorn::applyGate(readBuffer.getWritePointer(c), count, position, *segments, fadeSamples,
                        cut);
    }
}

void VornPlaybackRenderer::warmUpReaders(const ReaderMap& readersNow, long long position) noexcept
{
    for (auto* region : getPlaybackRegions())
    {
        const auto regionRange = playbackRange(*region, sampleRate);
        if (position < regionRange.start || position >= regionRange.end)
            continue;

        auto& source = *region->getAudioModification()->getAudioSource<VornAudioSource>();
        const auto found = readersNow.find(&source);
        if (found == readersNow.end() || !hasPlayableChannelCount(source) || source.cache.read())
            continue;

        auto& reader = *found->second;
        if (reader.setTimeout)
            reader.setTimeout(0);
        const auto sourceStart = sourceRange(*region, source.getSampleRate()).start;
        const int count = std::min(readBuffer.getNumSamples(), warmUpSamples);
        reader.reader->read(readBuffer.getArrayOfWritePointers(), source.getChannelCount(),
                            position - regionRange.start + sourceStart, count);
    }
}
