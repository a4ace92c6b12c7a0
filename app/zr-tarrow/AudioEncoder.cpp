/*
 * Writes float audio to a caller's stream as WAV or FLAC behind one interface, with 16-bit dither
 * as an optional wrapper around either. chooseFormat and dithers work out the format and the flag
 * that create takes. An encoder then gets writeHeader, its blocks in file order, and finish. The
 * stream is only borrowed, so it has to outlive the encoder.
 */
#include "AudioEncoder.h"

#include "processor/Dither.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <algorithm>
#include <cmath>

namespace zrtarrow
{

namespace
{

class WavEncoder : public AudioEncoder
{
public:
    WavEncoder(juce::OutputStream& out, double rate, int channels, vorn::SampleFormat format,
               long long frames)
        : writer(out, rate, channels, format, frames)
    {
    }
    bool writeHeader() override { return writer.writeHeader(); }
    bool write(const float* const* channels, int numFrames) override
    {
        return writer.write(channels, numFrames);
    }
    bool finish() override { return writer.finish(); }
    long long getFileSize() const override { return writer.getFileSize(); }
    long long getClippedSamples() const override { return writer.getClippedSamples(); }

private:
    vorn::WavWriter writer;
};

// Hands the framework's writer, which owns the stream it is given, the caller's stream, and
// remembers how far the file reaches.
class BorrowedStream : public juce::OutputStream
{
public:
    BorrowedStream(juce::OutputStream& target, juce::int64& reach) : out(target), extent(reach) {}
    void flush() override { out.flush(); }
    bool setPosition(juce::int64 position) override { return out.setPosition(position); }
    juce::int64 getPosition() override { return out.getPosition(); }
    bool write(const void* data, size_t numBytes) override
    {
        const bool written = out.write(data, numBytes);
        // Keeps the furthest position, not the latest, because the header is rewritten at the end:
        // after 5000 bytes, a rewrite that stops at byte 50 still leaves 5000.
        extent = std::max(extent, out.getPosition());
        return written;
    }

private:
    juce::OutputStream& out;
    juce::int64& extent;
};

class FlacEncoder : public AudioEncoder
{
public:
    // Any format other than int16 is written with 24 bits, float32 included.
    FlacEncoder(juce::OutputStream& out, double rate, int channels, vorn::SampleFormat format,
                long long frames)
        : numChannels(channels), bits(format == vorn::SampleFormat::int16 ? 16 : 24),
          numFrames(frames)
    {
        auto* stream = new BorrowedStream(out, extent);
        juce::FlacAudioFormat flac;
        writer.reset(
            flac.createWriterFor(stream, rate, static_cast<unsigned int>(channels), bits, {}, 5));
        // The framework takes over the stream only when it returns a writer, so on failure it is
        // still ours to delete. writeHeader, write and finish then all return false.
        if (writer == nullptr)
            delete stream;
    }
    // Writes nothing itself; it reports whether the constructor got a writer.
    bool writeHeader() override { return writer != nullptr; }
    bool write(const float* const* channels, int count) override
    {
        // One failed write is final: later blocks are refused, and finish returns false.
        if (writer == nullptr || failed)
            return false;
        // The same rounding and scale as the WAV files, so a recording comes back bit for bit.
        const double scale = bits == 16 ? 32768.0 : 8388608.0;
        samples.resize(static_cast<size_t>(numChannels));
        pointers.resize(static_cast<size_t>(numChannels));
        for (int c = 0; c < numChannels; ++c)
        {
            auto& channel = samples[static_cast<size_t>(c)];
            channel.resize(static_cast<size_t>(count));
            for (int i = 0; i < count; ++i)
            {
                double v = std::nearbyint(static_cast<double>(channels[c][i]) * scale);
                // NaN passes every comparison below as false and has no integer value, so it
                // becomes silence first.
                if (std::isnan(v))
                    v = 0.0;
                // The range reaches one step further down than up: at 16 bits, 1.0 becomes 32768,
                // is counted and limited to 32767, while -1.0 becomes -32768 and fits. Each
                // channel's sample counts separately.
                if (v > scale - 1.0 || v < -scale)
                    ++clippedSamples;
                // The framework takes samples at the top of 32 bits.
                const auto sample = static_cast<juce::int32>(juce::jlimit(-scale, scale - 1.0, v));
                // Shifted as unsigned, because shifting a negative signed number left is not
                // defined in every C++ standard. At 16 bits, -1 moves up 16 places and becomes
                // -65536.
                channel[static_cast<size_t>(i)] =
                    static_cast<int>(static_cast<juce::uint32>(sample) << (32 - bits));
            }
            // Taken after the resize, which may have moved the channel's memory.
            pointers[static_cast<size_t>(c)] = channel.data();
        }
        framesWritten += count;
        failed = !writer->write(pointers.data(), count);
        return !failed;
    }
    bool finish() override
    {
        // Also the answer to a second finish, since the first one lets the writer go.
        if (writer == nullptr)
            return false;
        writer.reset(); // writes the stream's length into its header
        // A file with fewer or more frames than the constructor was told counts as failed, even if
        // every write succeeded.
        return !failed && framesWritten == numFrames;
    }
    long long getFileSize() const override { return extent; }
    long long getClippedSamples() const override { return clippedSamples; }

private:
    // Declared before writer and so destroyed after it: a writer dropped without finish still
    // updates this through its BorrowedStream.
    juce::int64 extent = 0;
    std::unique_ptr<juce::AudioFormatWriter> writer;
    const int numChannels;
    const int bits;
    const long long numFrames;
    long long framesWritten = 0;
    long long clippedSamples = 0;
    bool failed = false;
    // Kept between calls, so blocks of the same size reuse the memory.
    std::vector<std::vector<int>> samples;
    std::vector<const int*> pointers;
};

// Dithers a copy of the samples on their way to the encoder, by their place in the file.
class DitheringEncoder : public AudioEncoder
{
public:
    DitheringEncoder(std::unique_ptr<AudioEncoder> encoder, int channels)
        : inner(std::move(encoder)), copies(static_cast<size_t>(channels)),
          pointers(static_cast<size_t>(channels))
    {
    }
    bool writeHeader() override { return inner->writeHeader(); }
    bool write(const float* const* channels, int numFrames) override
    {
        // channels has to hold as many pointers as the constructor was told. The caller's samples
        // are const, hence the copies.
        for (size_t c = 0; c < copies.size(); ++c)
        {
            copies[c].assign(channels[c], channels[c] + numFrames);
            vorn::ditherTo16Bits(copies[c].data(), numFrames, framesWritten, static_cast<int>(c));
            pointers[c] = copies[c].data();
        }
        // Moves on only once all channels are done, so they share one starting frame: after a
        // first block of 512, the next starts at 512 in each.
        framesWritten += numFrames;
        return inner->write(pointers.data(), numFrames);
    }
    bool finish() override { return inner->finish(); }
    long long getFileSize() const override { return inner->getFileSize(); }
    // Counted by the inner encoder, so on the samples after dithering.
    long long getClippedSamples() const override { return inner->getClippedSamples(); }

private:
    const std::unique_ptr<AudioEncoder> inner;
    std::vector<std::vector<float>> copies;
    std::vector<const float*> pointers;
    long long framesWritten = 0;
};

} // namespace

bool isFlacName(const juce::String& name)
{
    return name.endsWithIgnoreCase(".flac");
}

// An empty text means the choice can be written. Only an explicit 32f is refused; float inputs
// without --bits are lowered to 24 bits by chooseFormat.
juce::String refuseFormat(const Options& options, bool flac)
{
    if (flac && options.bits == "32f")
        return "FLAC holds 16- or 24-bit samples; give --bits 16 or 24, or write a WAV";
    return {};
}

// An explicit --bits wins. Otherwise the format shared by all inputs is kept, and 24 bits serve
// for the rest: two int16 inputs give int16, int16 with float32 gives int24, and float32 alone
// gives int24 for FLAC but float32 for WAV.
vorn::SampleFormat chooseFormat(const Options& options,
                                const std::vector<std::optional<vorn::SampleFormat>>& storedFormats,
                                bool flac)
{
    if (options.bits == "16")
        return vorn::SampleFormat::int16;
    if (options.bits == "24")
        return vorn::SampleFormat::int24;
    if (options.bits == "32f")
        return vorn::SampleFormat::float32;
    // has_value is tested before the comparison, so a first input of unknown format never counts
    // as shared, and a later unknown one differs from the first.
    const bool oneFormat =
        !storedFormats.empty() && storedFormats.front().has_value() &&
        std::all_of(storedFormats.begin(), storedFormats.end(),
                    [&](const auto& format) { return format == storedFormats.front(); });
    if (!oneFormat || (flac && *storedFormats.front() == vorn::SampleFormat::float32))
        return vorn::SampleFormat::int24;
    return *storedFormats.front();
}

// True only when 16-bit output would lose detail from some input. An unknown format compares
// unequal to int16 and so asks for dither; inputs that are all int16 pass through without it.
bool dithers(const Options& options,
             const std::vector<std::optional<vorn::SampleFormat>>& storedFormats,
             vorn::SampleFormat format)
{
    return options.dither && format == vorn::SampleFormat::int16 &&
           std::any_of(storedFormats.begin(), storedFormats.end(),
                       [](const auto& stored) { return stored != vorn::SampleFormat::int16; });
}

std::unique_ptr<AudioEncoder> AudioEncoder::create(juce::OutputStream& out, bool flac,
                                                   double sampleRate, int numChannels,
                                                   vorn::SampleFormat format, long long numFrames,
                                                   bool dither)
{
    std::unique_ptr<AudioEncoder> encoder;
    if (flac)
        encoder = std::make_unique<FlacEncoder>(out, sampleRate, numChannels, format, numFrames);
    else
        encoder = std::make_unique<WavEncoder>(out, sampleRate, numChannels, format, numFrames);
    // The flag is ignored for other formats. The wrapper owns the encoder it is given, so the
    // caller holds a single object either way.
    if (dither && format == vorn::SampleFormat::int16)
        return std::make_unique<DitheringEncoder>(std::move(encoder), numChannels);
    return encoder;
}

} // namespace zrtarrow
