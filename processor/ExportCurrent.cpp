// The displayed clip, trimmed, into the user's music folder.
#include "ara/RegionSamples.h"
#include "ara/VornAudioModification.h"
#include "ara/VornAudioSource.h"
#include "engine/FindSegments.h"
#include "platform/UserFolders.h"
#include "processor/PluginProcessor.h"

#include <algorithm>

namespace
{

// Copies from the clip's audio in memory; positions outside it, and channels it lacks, are 0.
bool readFromCache(const vornara::AudioCache& cache, int numChannels, float* const* destination,
                   long long start, int count)
{
    for (int c = 0; c < numChannels; ++c)
    {
        float* out = destination[c];
        // The whole block is cleared first, so the copy below need only fill the part that
        // overlaps the audio.
        std::fill(out, out + count, 0.0f);
        if (static_cast<size_t>(c) >= cache.channels.size())
            continue;
        const auto from = std::max<long long>(start, 0);
        const auto to = std::min<long long>(start + count, cache.numSamples);
        // Fails for a block wholly before or after the audio. With start -100 and count 256,
        // `from` is 0 and `to` is 156 in a long enough clip: 156 samples land after 100 zeros.
        if (to > from)
            std::copy(cache.channels[static_cast<size_t>(c)].begin() + from,
                      cache.channels[static_cast<size_t>(c)].begin() + to, out + (from - start));
    }
    return true;
}

} // namespace

vorn::ExportResult VornProcessor::exportCurrent()
{
    // Takes the defaults of exportCurrentTo(): 24-bit, the clip's own name and no way to stop it.
    // Dither is on by default but has no effect at this depth.
    return exportCurrentTo(vornplatform::exportFolder());
}

vorn::ExportResult VornProcessor::exportCurrentTo(const juce::File& folder,
                                                  vorn::SampleFormat format,
                                                  const juce::String& fileName, bool dither,
                                                  std::function<bool()> stop)
{
    vorn::ExportResult result;
    // Held until the function returns, through exportVorns() as well, so the region, modification
    // and source pointers are used only under the lock. Each early return below carries just an
    // error text for the user.
    const juce::ScopedTryLock document(documentLock());
    if (!document.isLocked())
    {
        result.error = "The host is busy with the project. Try again in a moment.";
        return result;
    }
    auto* region = findDisplayedRegion();
    if (region == nullptr)
    {
        result.error = "Select a clip and press play first.";
        return result;
    }
    auto* modification = region->getAudioModification<VornAudioModification>();
    auto* source = modification->getAudioSource<VornAudioSource>();
    // No envelope means there is nothing to find segments in yet, so the export ends here instead
    // of writing the clip untrimmed.
    const auto envelope = source->copyEnvelope();
    if (envelope == nullptr)
    {
        result.error = "Still reading the audio. Try again in a moment.";
        return result;
    }

    // Segments from the controls as they are now, not the list last published.
    const auto clipControls = modification->getControls();
    const auto settings = vorn::toSettings(clipControls);
    vorn::ExportInput input;
    input.sampleRate = source->getSampleRate();
    input.numChannels = source->getChannelCount();
    const auto range = vornara::sourceSamplesOf(*region, input.sampleRate);
    input.regionStart = range.start;
    input.regionEnd = range.end;
    // Computed afresh from the envelope and the settings taken above, so the cuts, fades and depth
    // of one export all come from the same reading of the controls.
    input.segments = vorn::findSegments(*envelope, settings);
    input.fadeMs = settings.fadeMs;
    input.depthDb = clipControls.depthDb;
    input.roomTone = clipControls.roomTone;
    input.roomToneSamples = source->copyRoomTone();
    input.playbackStart = region->getStartInPlaybackTime();
    input.folder = folder;
    input.format = format;
    input.dither = dither;
    input.stop = std::move(stop);
    if (const char* regionName = region->getName())
    {
        input.name = juce::String::fromUTF8(regionName);
        if (input.name.isEmpty() && source->getName() != nullptr)
            input.name = juce::String::fromUTF8(source->getName());
    }
    // A name given by the caller wins over both the region's and the source's.
    if (fileName.isNotEmpty())
        input.name = fileName;

    const auto cache = source->copyCache();
    // Too big to keep in memory: read through one of the host's readers, borrowed from the
    // source, since only the host's calls may make one.
    auto reader = std::make_shared<vornara::SourceReaders::Lease>();
    // A reader is borrowed only when there is no cache; otherwise the lease stays empty and the
    // read function below never touches it.
    if (cache == nullptr)
    {
        *reader = source->readers->lend();
        if (!*reader)
        {
            result.error = "Still reading the audio. Try again in a moment.";
            return result;
        }
    }
    // The lease is shared because the function may be copied: every copy reads through the same
    // reader, which is given up only when the last copy is gone. The channel count is captured by
    // value, so the function does not refer back to `input`.
    input.read = [cache, reader, channels = input.numChannels](float* const* destination,
                                                               long long from, int count)
    {
        if (cache != nullptr)
            return readFromCache(*cache, channels, destination, from, count);
        auto* host = reader->get();
        // The reader is asked for its own number of channels, not the captured one, so
        // `destination` must hold at least that many pointers.
        return host->read(destination, static_cast<int>(host->numChannels), from, count);
    };
    return vorn::exportVorns(input);
}
