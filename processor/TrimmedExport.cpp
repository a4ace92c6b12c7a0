/*
 * Renders one clip to a WAV file of the clip's own length, with the cut parts lowered or filled
 * with room tone rather than removed. The segments are first clipped to the clip's region; then
 * the source is read in chunks, gated, dithered if asked, and handed to a second thread that
 * encodes them into a temporary file. That thread must finish before the writer is finished and
 * its totals are read, and the stream must close before the file is moved into place. Each failure
 * returns early with a message and an empty file list.
 */
#include "processor/TrimmedExport.h"

#include "engine/ControlRanges.h"
#include "engine/Gate.h"
#include "platform/FileBeside.h"
#include "platform/FileNameText.h"
#include "platform/ReplaceFile.h"
#include "processor/Dither.h"
#include "processor/WavWriter.h"
#include "processor/WriterThread.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

namespace vorn
{

namespace
{

constexpr int chunkFrames = 16384;

// Keeps the overlap of each segment with [start, end), still in source samples. For 200 to 400, a
// segment 100 to 300 becomes 200 to 300, while one ending at 200 has no length left and is
// dropped.
std::vector<Segment> clipTo(const std::vector<Segment>& segments, long long start, long long end)
{
    std::vector<Segment> clipped;
    for (const auto& s : segments)
    {
        const auto from = std::max<long long>(s.start, start);
        const auto to = std::min<long long>(s.end, end);
        if (to > from)
            clipped.push_back({from, to});
    }
    return clipped;
}

} // namespace

// A name from a file need not be UTF-8: such a name is cleaned byte by byte and keeps its bytes.
juce::String exportFileName(const juce::String& clipName)
{
    const auto* raw = clipName.toRawUTF8();
    if (juce::CharPointer_UTF8::isValidString(raw, static_cast<int>(std::strlen(raw))))
    {
        auto base = clipName.removeCharacters("/\\:*?\"<>|").trim();
        return (base.isEmpty() ? juce::String("vorn") : base) + " vorn.wav";
    }
    std::string base;
    for (const char* c = clipName.toRawUTF8(); *c != 0; ++c)
        if (std::strchr("/\\:*?\"<>|", *c) == nullptr)
            base += *c;
    // Compares plain chars because std::isspace is undefined for the negative values that bytes
    // above 127 have where char is signed.
    const auto isSpace = [](char c) { return c == ' ' || (c >= '\t' && c <= '\r'); };
    while (!base.empty() && isSpace(base.back()))
        base.pop_back();
    const auto first = std::find_if_not(base.begin(), base.end(), isSpace);
    base.erase(base.begin(), first);
    if (base.empty())
        base = "vorn";
    base += " vorn.wav";
    return juce::String(juce::CharPointer_UTF8(base.data()),
                        juce::CharPointer_UTF8(base.data() + base.size()));
}

ExportResult exportVorns(const ExportInput& input)
{
    ExportResult result;
    // Written as !(rate > 0) so that a rate that is not a number is refused too.
    if (!input.read || input.numChannels < 1 || !(input.sampleRate > 0.0))
    {
        result.error = "There is no audio to export yet.";
        return result;
    }

    const auto kept = clipTo(input.segments, input.regionStart, input.regionEnd);
    // Also catches an empty or reversed region, so the length is positive from here on. It comes
    // before the folder is created, so a refused export leaves nothing on disk.
    if (kept.empty())
    {
        result.error = "Nothing is above the threshold, so there is nothing to export.";
        return result;
    }

    if (!input.folder.createDirectory())
    {
        result.error = "Could not create " + input.folder.getFullPathName();
        return result;
    }

    // 5 ms at 48000 Hz gives 240 samples.
    const auto fadeSamples =
        std::llround(static_cast<double>(input.fadeMs) * 0.001 * input.sampleRate);
    CutSound cut{cutGain(input.depthDb, input.roomTone), false};
    // An empty tone counts as none, so the code below has just one case to test. The scratch
    // buffer is then left empty as well.
    const auto* roomTone =
        input.roomTone && input.roomToneSamples != nullptr && !input.roomToneSamples->empty()
            ? input.roomToneSamples.get()
            : nullptr;
    std::vector<float> fill(roomTone != nullptr ? static_cast<size_t>(chunkFrames) : 0);
    const auto file = vornplatform::childFile(input.folder, exportFileName(input.name));
    const auto writeFailed = "Could not write " + vornplatform::fileNameOf(file);

    // Written beside the target and moved over it only when complete and checked, so a failed
    // export, a full disk among them, never destroys the file an earlier export left.
    juce::TemporaryFile temporary(file, vornplatform::temporaryFileBeside(file));
    // The order of declaration in this block matters: on an early return the thread is destroyed
    // first, while the writer and stream it uses still exist. Leaving the block also closes the
    // file before it is measured and moved.
    long long expectedSize = -1;
    {
        juce::FileOutputStream stream(temporary.getFile(), 32768);
        const auto length = input.regionEnd - input.regionStart;
        WavWriter writer(stream, input.sampleRate, input.numChannels, input.format, length);
        if (!stream.openedOk() || !writer.writeHeader())
        {
            result.error = writeFailed;
            return result;
        }

        WriterThread writing(input.numChannels, WriterThread::fileSlotFrames,
                             [&writer](const float* const* channels, int numFrames)
                             { return writer.write(channels, numFrames); });
        juce::AudioBuffer<float> buffer(input.numChannels, chunkFrames);
        for (auto p = input.regionStart; p < input.regionEnd; p += chunkFrames)
        {
            // The last chunk is usually shorter: 40000 samples go as 16384, 16384 and 7232.
            const auto n = static_cast<int>(std::min<long long>(input.regionEnd - p, chunkFrames));
            if (input.stop && input.stop())
            {
                result.error = "The export was stopped.";
                return result;
            }
            if (!input.read(buffer.getArrayOfWritePointers(), p, n))
            {
                result.error = writeFailed;
                return result;
            }
            const bool dithers = input.dither && input.format == SampleFormat::int16;
            // A chunk that is kept whole needs no tone, so rendering it is skipped and the gate
            // gets a null fill.
            const bool fills = roomTone != nullptr && !keepsWhole(p, n, kept, fadeSamples);
            cut.fill = fills ? fill.data() : nullptr;
            for (int c = 0; c < input.numChannels; ++c)
            {
                // One fill buffer serves all channels in turn, so each channel's tone must be
                // rendered just before its gate runs. Dither comes last, on the values that will
                // be rounded; its position counts from the file's first frame, while tone and gate
                // use source positions.
                if (fills)
                    renderRoomTone(*roomTone, c, fill.data(), n, p);
                applyGate(buffer.getWritePointer(c), n, p, kept, fadeSamples, cut);
                if (dithers)
                    ditherTo16Bits(buffer.getWritePointer(c), n, p - input.regionStart, c);
            }
            // False may concern an earlier chunk, since the blocks are queued and written later.
            if (!writing.write(buffer.getArrayOfReadPointers(), n))
            {
                result.error = writeFailed;
                return result;
            }
        }
        // Waits for the queued blocks. Only after this may the writer be used from this thread.
        if (!writing.finish())
        {
            result.error = writeFailed;
            return result;
        }
        stream.flush();
        if (!writer.finish() || stream.getStatus().failed() ||
            stream.getPosition() != writer.getFileSize())
        {
            result.error = writeFailed;
            return result;
        }
        result.clippedSamples = writer.getClippedSamples();
        expectedSize = writer.getFileSize();
    }

    // finish() may add a padding byte after the flush, as for 24-bit mono with an odd number of
    // frames, and it can reach the disk as late as the stream's closing. The size is therefore
    // checked again on the closed file.
    if (temporary.getFile().getSize() != expectedSize ||
        !vornplatform::replaceFile(temporary.getFile(), file))
    {
        result.error = writeFailed;
        return result;
    }

    // Filled in only after the move has succeeded, so a listed file is a complete one.
    result.files.add(file.getFullPathName());
    result.playbackStart = input.playbackStart;
    result.seconds = static_cast<double>(input.regionEnd - input.regionStart) / input.sampleRate;
    return result;
}

} // namespace vorn
