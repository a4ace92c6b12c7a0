/*
 * Decodes FLAC through libFLAC into a moving window of float samples and copies reads out of it.
 * open() takes the stream info with a short-lived decoder; the first read makes the lasting one in
 * start(). From then on read() drives: it seeks or calls decodeNext(), and libFLAC calls back into
 * frameDecoded() before that call returns, which extends the window. Messages pass through note()
 * and wait for takeProblems().
 */
#include "platform/ara/host/FlacFileReader.h"

#include <FLAC/stream_decoder.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

namespace arahost
{

namespace
{

// Beyond this many, one message says that more followed.
constexpr int mostProblems = 20;

// A decoder whose stream info goes into `info`, for open(); nothing else.
struct StreamInfo
{
    bool found = false;
    FLAC__StreamMetadata_StreamInfo values{};
};

// The client must be a FlacFileReader. open() passes a StreamInfo instead, which works only
// because it stops after the metadata, before a frame is decoded.
FLAC__StreamDecoderWriteStatus writeFrame(const FLAC__StreamDecoder*, const FLAC__Frame* frame,
                                          const FLAC__int32* const buffer[], void* client)
{
    if (client != nullptr)
        static_cast<FlacFileReader*>(client)->frameDecoded(
            static_cast<juce::int64>(frame->header.number.sample_number),
            static_cast<int>(frame->header.blocksize), static_cast<int>(frame->header.channels),
            buffer);
    return FLAC__STREAM_DECODER_WRITE_STATUS_CONTINUE;
}

void metadata(const FLAC__StreamDecoder*, const FLAC__StreamMetadata* block, void* client)
{
    auto* info = static_cast<StreamInfo*>(client);
    if (info != nullptr && block->type == FLAC__METADATA_TYPE_STREAMINFO)
    {
        info->found = true;
        info->values = block->data.stream_info;
    }
}

void error(const FLAC__StreamDecoder*, FLAC__StreamDecoderErrorStatus status, void* client)
{
    if (client != nullptr)
        static_cast<FlacFileReader*>(client)->decoderError(
            FLAC__StreamDecoderErrorStatusString[status]);
}

// open() needs its own error callback, since its client is a StreamInfo, which error() would cast
// to a reader.
void ignoreError(const FLAC__StreamDecoder*, FLAC__StreamDecoderErrorStatus, void*) {}

FLAC__StreamDecoder* as(void* decoder)
{
    return static_cast<FLAC__StreamDecoder*>(decoder);
}

} // namespace

std::unique_ptr<FlacFileReader> FlacFileReader::open(const juce::File& file, juce::String& why)
{
    auto* decoder = FLAC__stream_decoder_new();
    if (decoder == nullptr)
    {
        why = "out of memory";
        return nullptr;
    }
    StreamInfo info;
    const auto path = file.getFullPathName();
    const bool read =
        FLAC__stream_decoder_init_file(decoder, path.toRawUTF8(), writeFrame, metadata, ignoreError,
                                       &info) == FLAC__STREAM_DECODER_INIT_STATUS_OK &&
        FLAC__stream_decoder_process_until_end_of_metadata(decoder) && info.found;
    FLAC__stream_decoder_delete(decoder);
    if (!read)
    {
        why = "its FLAC header cannot be read";
        return nullptr;
    }
    const auto& v = info.values;
    // Later code leans on these checks: at() divides by the sample rate, and frameDecoded() takes
    // window.front(), which needs a channel.
    if (v.channels < 1 || v.sample_rate == 0 || v.bits_per_sample < 4 || v.bits_per_sample > 32)
    {
        why = "its FLAC header is damaged";
        return nullptr;
    }
    std::unique_ptr<FlacFileReader> reader(new FlacFileReader(file));
    reader->numChannels = static_cast<int>(v.channels);
    reader->bitsPerSample = static_cast<int>(v.bits_per_sample);
    reader->sampleRate = static_cast<double>(v.sample_rate);
    reader->numSamples = static_cast<juce::int64>(v.total_samples);
    // The window has one list per channel, so it can be set up only once numChannels is known.
    reader->dropWindow(0);
    return reader;
}

FlacFileReader::FlacFileReader(const juce::File& f) : file(f) {}

FlacFileReader::~FlacFileReader()
{
    close();
}

// Keeps canSeek and the noted problems, so that a file opened again neither retries a failed seek
// nor reports the same damage twice.
void FlacFileReader::close()
{
    if (decoder != nullptr)
        FLAC__stream_decoder_delete(as(decoder));
    decoder = nullptr;
    dropWindow(0);
    ended = false;
}

// Leaves a new decoder before the first frame and an empty window at sample 0. Without a metadata
// callback, the values open() read stay in force.
bool FlacFileReader::start()
{
    close();
    decoder = FLAC__stream_decoder_new();
    if (decoder == nullptr)
        return false;
    if (FLAC__stream_decoder_init_file(as(decoder), file.getFullPathName().toRawUTF8(), writeFrame,
                                       nullptr, error,
                                       this) != FLAC__STREAM_DECODER_INIT_STATUS_OK ||
        !FLAC__stream_decoder_process_until_end_of_metadata(as(decoder)))
    {
        close();
        return false;
    }
    return true;
}

// Sample 66150 at 44100 Hz gives "1.500 s (sample 66150)".
juce::String FlacFileReader::at(juce::int64 position) const
{
    return juce::String(static_cast<double>(position) / sampleRate, 3) + " s (sample " +
           juce::String(position) + ")";
}

void FlacFileReader::note(const juce::String& problem)
{
    // Reading again meets the same damage again.
    if (!noted.insert(problem.toStdString()).second)
        return;
    // The count is not reset by takeProblems(): messages 1 to 20 are listed, the 21st becomes the
    // closing line, and later ones are dropped.
    if (++problemsNoted <= mostProblems)
        problems.add(problem);
    else if (problemsNoted == mostProblems + 1)
        problems.add("more errors follow, not listed");
}

juce::StringArray FlacFileReader::takeProblems()
{
    auto taken = problems;
    problems.clear();
    return taken;
}

// The callback brings no position, so the end of the decoded audio stands in for it. The status
// name is cut to its tail: FLAC__STREAM_DECODER_ERROR_STATUS_LOST_SYNC reads "lost sync".
void FlacFileReader::decoderError(const char* what)
{
    note("decoding error at " + at(windowEnd()) + ": " +
         juce::String(what)
             .fromFirstOccurrenceOf("FLAC__STREAM_DECODER_ERROR_STATUS_", false, false)
             .toLowerCase()
             .replaceCharacter('_', ' '));
}

void FlacFileReader::frameDecoded(juce::int64 startSample, int length, int channels,
                                  const juce::int32* const* data)
{
    if (startSample < 0 || startSample + length > numSamples)
        return; // a damaged header: its frame cannot be placed
    if (startSample < windowStart || window.empty())
        dropWindow(startSample);
    const auto windowEnd = windowStart + static_cast<juce::int64>(window.front().size());
    if (startSample > windowEnd)
        note("missing audio from " + at(windowEnd) + " to " + at(startSample) +
             ", read as silence");
    // For 16 bits the factor is 2^-15, so -32768 becomes -1.0 and 16384 becomes 0.5.
    const float scale = std::ldexp(1.0f, 1 - bitsPerSample);
    for (int c = 0; c < numChannels; ++c)
    {
        auto& samples = window[static_cast<size_t>(c)];
        // Fills a gap with zeros or cuts off an overlap. With windowStart 1000 and 200 samples
        // held, a frame at 1300 first adds 100 zeros, and one at 1100 replaces the last 100
        // samples.
        samples.resize(static_cast<size_t>(startSample - windowStart), 0.0f);
        for (int i = 0; i < length; ++i)
            samples.push_back(c < channels ? static_cast<float>(data[c][i]) * scale : 0.0f);
    }
}

void FlacFileReader::dropWindow(juce::int64 newStart)
{
    window.assign(static_cast<size_t>(numChannels), {});
    windowStart = newStart;
}

juce::int64 FlacFileReader::windowEnd() const
{
    // The channels are kept equally long, so the first speaks for all.
    return windowStart + static_cast<juce::int64>(window.empty() ? 0 : window.front().size());
}

// Either moves the end of the window on or sets ended, which keeps read() from looping for good.
// The window decides, not libFLAC's return value, since a call can succeed without a frame that
// could be placed.
void FlacFileReader::decodeNext()
{
    const auto before = windowEnd();
    // Metadata and damaged stretches can come before the next frame.
    for (int attempt = 0; attempt < 256 && windowEnd() == before; ++attempt)
        if (!FLAC__stream_decoder_process_single(as(decoder)) ||
            FLAC__stream_decoder_get_state(as(decoder)) == FLAC__STREAM_DECODER_END_OF_STREAM)
            break;
    if (windowEnd() > before)
        return;
    ended = true;
    if (before < numSamples && !endNoted)
    {
        // note() compares whole texts, so an end met at another position would count as new; the
        // flag holds it to one report.
        endNoted = true;
        note("the audio ends at " + at(before) + " of the " + at(numSamples) +
             " the header states; the rest reads as silence");
    }
}

// A good seek delivers the target through frameDecoded() before it returns, leaving a window that
// starts at position and is not empty. Otherwise true means only that decoding can go on from
// sample 0.
bool FlacFileReader::seek(juce::int64 position)
{
    dropWindow(position);
    if (canSeek &&
        FLAC__stream_decoder_seek_absolute(as(decoder), static_cast<FLAC__uint64>(position)) &&
        windowStart == position && windowEnd() > position)
        return true;
    // A damaged file may not seek: decode it from the start instead.
    canSeek = false;
    return start();
}

bool FlacFileReader::read(float* const* channels, juce::int64 position, int numFrames)
{
    if (position < 0 || numFrames < 0 || position + numFrames > numSamples)
        return false;
    if (decoder == nullptr && !start())
        return false;
    for (int done = 0; done < numFrames;)
    {
        const auto p = position + done;
        const auto end = windowEnd();
        if (p >= windowStart && (p < end || ended))
        {
            // Past the last decoded sample, the rest up to numSamples is one stretch of silence.
            const auto until = p < end ? end : numSamples;
            const auto count = static_cast<int>(std::min<juce::int64>(until - p, numFrames - done));
            for (int c = 0; c < numChannels; ++c)
            {
                if (channels[c] == nullptr)
                    continue;
                if (p < end)
                    std::memcpy(channels[c] + done,
                                window[static_cast<size_t>(c)].data() + (p - windowStart),
                                sizeof(float) * static_cast<size_t>(count));
                else
                    std::fill(channels[c] + done, channels[c] + done + count, 0.0f);
            }
            done += count;
            continue;
        }
        // Far behind or ahead: seek (or, where that fails, decode from the start); just
        // ahead: decode on.
        if (canSeek && (p < windowStart || p - end > (1 << 20)))
        {
            if (!seek(p))
                return false;
        }
        else if (p < windowStart)
        {
            if (!start())
                return false;
        }
        else
        {
            // Dropping what lies before p first keeps a long decode from holding all the audio it
            // passes.
            forgetBefore(p);
            decodeNext();
        }
    }
    forgetBefore(position + numFrames);
    return true;
}

void FlacFileReader::forgetBefore(juce::int64 position)
{
    // Clamped so that windowStart cannot pass the decoded audio: with samples 1000 to 5096 held,
    // position 9000 drops 4096 and leaves an empty window at 5096.
    const auto count = std::min(position, windowEnd()) - windowStart;
    if (count <= 0)
        return;
    for (auto& samples : window)
        samples.erase(samples.begin(), samples.begin() + count);
    windowStart += count;
}

} // namespace arahost
