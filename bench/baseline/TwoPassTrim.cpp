// The floor zr-tarrow is measured against: a plain two-pass trim of one 16- or 24-bit PCM WAV,
// without the framework or the plug-in. The first pass reads the file in large blocks and
// builds the 1 ms peak envelope, the engine finds the segments, the second pass reads the file
// again, gates it with the engine's raised-cosine fades and writes 24-bit WAV.
//   two_pass_trim [--threshold DB] [--all] IN.wav OUT.wav [IN.wav OUT.wav...]
//   two_pass_trim [--threshold DB] [--all] --first-pass-only IN.wav...
// Without the options the controls are those of a new clip. Prints the time of each part.
#include "engine/Envelope.h"
#include "engine/FindSegments.h"
#include "engine/Gate.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace
{

// A block is 65536 frames, which for stereo 24-bit input is 393216 bytes a read. The read, channel
// and encode buffers are all sized from it, so whatever next() returns fits the output buffer too.
constexpr int blockFrames = 1 << 16;

using Clock = std::chrono::steady_clock;

double since(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// Built byte by byte, so the result does not depend on the machine's byte order. The top byte is
// made unsigned before its shift because 0x80 or more, moved up 24 bits, does not fit a signed
// int.
uint32_t le32(const unsigned char* p)
{
    return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

uint16_t le16(const unsigned char* p)
{
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
}

struct WavInput
{
    std::FILE* file = nullptr;
    // Stays 0 until a fmt chunk has been read, which is how openWav notices a data chunk that
    // comes too early.
    int channels = 0;
    int bytesPerSample = 0;
    double sampleRate = 0.0;
    long dataStart = 0;
    // Counts sample frames, one sample of every channel each, not single samples.
    long long frames = 0;
};

// Walks the chunks to fmt and data; false for anything but 16- or 24-bit PCM.
bool openWav(const char* path, WavInput& wav)
{
    wav.file = std::fopen(path, "rb");
    unsigned char header[12];
    if (wav.file == nullptr || std::fread(header, 1, 12, wav.file) != 12 ||
        std::memcmp(header, "RIFF", 4) != 0 || std::memcmp(header + 8, "WAVE", 4) != 0)
        return false;
    // Each pass starts at a chunk header, so every branch that does not return must leave the file
    // exactly at the next one. The walk ends at data, or with false when no whole header is left.
    for (;;)
    {
        unsigned char chunk[8];
        if (std::fread(chunk, 1, 8, wav.file) != 8)
            return false;
        const uint32_t size = le32(chunk + 4);
        if (std::memcmp(chunk, "fmt ", 4) == 0)
        {
            unsigned char fmt[16];
            if (size < 16 || std::fread(fmt, 1, 16, wav.file) != 16)
                return false;
            const int tag = le16(fmt);
            wav.channels = le16(fmt + 2);
            wav.sampleRate = le32(fmt + 4);
            wav.bytesPerSample = le16(fmt + 14) / 8;
            // Tag 1 is plain PCM and 0xfffe the extensible format, whose longer fmt chunk is
            // judged here by its first 16 bytes alone.
            if ((tag != 1 && tag != 0xfffe) || wav.channels < 1 ||
                (wav.bytesPerSample != 2 && wav.bytesPerSample != 3))
                return false;
            // RIFF pads chunks to an even length without counting the pad byte in the size. An
            // 18-byte fmt has 2 bytes left to skip; a 17-byte one has 1 and its pad, also 2.
            std::fseek(wav.file, static_cast<long>(size - 16 + (size & 1)), SEEK_CUR);
        }
        else if (std::memcmp(chunk, "data", 4) == 0)
        {
            if (wav.channels == 0)
                return false;
            wav.dataStart = std::ftell(wav.file);
            // The division drops an incomplete last frame: 1000 bytes of stereo 24-bit audio hold
            // 166 frames, and the remaining 4 bytes are not read.
            wav.frames = size / (wav.channels * wav.bytesPerSample);
            return true;
        }
        else
        {
            std::fseek(wav.file, static_cast<long>(size + (size & 1)), SEEK_CUR);
        }
    }
}

// Reads the data chunk block by block, decoded into one float buffer per channel.
class BlockReader
{
public:
    // Needs an input that openWav has accepted, since the buffers are sized from its format. The
    // seek lets a second reader on the same input start over, which is how trim begins its second
    // pass.
    explicit BlockReader(WavInput& input)
        : wav(input),
          bytes(static_cast<size_t>(blockFrames * input.channels * input.bytesPerSample)),
          planar(static_cast<size_t>(input.channels), std::vector<float>(blockFrames))
    {
        std::fseek(wav.file, wav.dataStart, SEEK_SET);
    }

    // Frames decoded, 0 at the end.
    int next(double& readSeconds, double& decodeSeconds)
    {
        // The last block is usually shorter than the buffers, and what lies beyond it in planar is
        // left from the block before, so callers must go by the returned count.
        const auto left = wav.frames - position;
        const int frames = static_cast<int>(std::min<long long>(blockFrames, left));
        if (frames <= 0)
            return 0;
        auto start = Clock::now();
        const size_t wanted = static_cast<size_t>(frames) * wav.channels * wav.bytesPerSample;
        // A short read returns 0 just as the end does, but leaves position behind wav.frames; trim
        // compares the two after the second pass to tell them apart.
        if (std::fread(bytes.data(), 1, wanted, wav.file) != wanted)
            return 0;
        readSeconds += since(start);

        start = Clock::now();
        const unsigned char* p = bytes.data();
        for (int i = 0; i < frames; ++i)
            for (int c = 0; c < wav.channels; ++c)
            {
                int32_t v;
                if (wav.bytesPerSample == 3)
                {
                    // The three bytes go into the top of a 32-bit word so that the shift back down
                    // copies the sign bit: 00 00 80 becomes 0x80000000, then -8388608, which
                    // scales to -1.0.
                    v = static_cast<int32_t>((p[0] << 8) | (p[1] << 16) |
                                             (static_cast<uint32_t>(p[2]) << 24)) >>
                        8;
                    planar[static_cast<size_t>(c)][static_cast<size_t>(i)] =
                        static_cast<float>(v) * (1.0f / 8388608.0f);
                }
                else
                {
                    // The cast to a signed type restores the sign: 0x8000 turns into -32768 and
                    // scales to -1.0.
                    v = static_cast<int16_t>(le16(p));
                    planar[static_cast<size_t>(c)][static_cast<size_t>(i)] =
                        static_cast<float>(v) * (1.0f / 32768.0f);
                }
                p += wav.bytesPerSample;
            }
        decodeSeconds += since(start);
        position += frames;
        return frames;
    }

    // The index of the next frame to read, and so, before a call of next(), that of the first
    // frame it will deliver.
    long long position = 0;
    // Refers to the caller's input and moves its one file position, so the input must outlive the
    // reader and two readers must not take turns on it.
    WavInput& wav;
    std::vector<unsigned char> bytes;
    std::vector<std::vector<float>> planar;
};

void put32(std::FILE* out, uint32_t v)
{
    const unsigned char b[4] = {static_cast<unsigned char>(v), static_cast<unsigned char>(v >> 8),
                                static_cast<unsigned char>(v >> 16),
                                static_cast<unsigned char>(v >> 24)};
    std::fwrite(b, 1, 4, out);
}

void put16(std::FILE* out, uint16_t v)
{
    const unsigned char b[2] = {static_cast<unsigned char>(v), static_cast<unsigned char>(v >> 8)};
    std::fwrite(b, 1, 2, out);
}

// Writes the 44 bytes before the samples. The sizes follow from wav.frames, so nothing has to be
// patched afterwards, but exactly that many frames must then be written, at 3 bytes a sample
// whatever the input's depth.
void writeHeader(std::FILE* out, const WavInput& wav)
{
    const auto dataBytes = static_cast<uint32_t>(wav.frames * wav.channels * 3);
    std::fwrite("RIFF", 1, 4, out);
    // The RIFF size leaves out its own first 8 bytes, hence 36, and counts the pad byte, while the
    // data size does not: 1001 mono frames give 3003 data bytes and a RIFF size of 3040.
    put32(out, 36 + dataBytes + (dataBytes & 1));
    std::fwrite("WAVEfmt ", 1, 8, out);
    put32(out, 16);
    put16(out, 1);
    put16(out, static_cast<uint16_t>(wav.channels));
    put32(out, static_cast<uint32_t>(wav.sampleRate));
    put32(out, static_cast<uint32_t>(wav.sampleRate) * wav.channels * 3);
    put16(out, static_cast<uint16_t>(wav.channels * 3));
    put16(out, 24);
    std::fwrite("data", 1, 4, out);
    put32(out, dataBytes);
}

// One file through both passes (or the first only when out is null). False with a message
// on standard error when it cannot be read or written.
bool trim(const char* in, const char* out, const vorn::Settings& settings, bool verbose)
{
    WavInput wav;
    if (!openWav(in, wav))
    {
        std::fprintf(stderr, "not a 16- or 24-bit PCM WAV: %s\n", in);
        return false;
    }

    double readSeconds = 0.0, decodeSeconds = 0.0, envelopeSeconds = 0.0;
    vorn::Envelope envelope;
    envelope.sampleRate = wav.sampleRate;
    envelope.samplesPerStep = vorn::samplesPerStepFor(wav.sampleRate);
    envelope.numSamples = wav.frames;
    // The extra one is room for a last step that the file's end cuts short.
    envelope.levels.reserve(static_cast<size_t>(wav.frames / envelope.samplesPerStep + 1));
    {
        BlockReader reader(wav);
        // The running peak and its sample count outlive a block because steps straddle blocks:
        // with 48 samples a step, 65536 frames make 1365 steps and leave 16 samples, and the next
        // block adds the missing 32.
        float level = 0.0f;
        int counted = 0;
        while (const int frames = reader.next(readSeconds, decodeSeconds))
        {
            const auto start = Clock::now();
            for (int i = 0; i < frames;)
            {
                const int n = std::min(frames - i, envelope.samplesPerStep - counted);
                // The peak is taken over all channels, so a sound in a single channel counts, and
                // one list of segments serves them all.
                for (const auto& channel : reader.planar)
                    for (int k = i; k < i + n; ++k)
                        level = std::max(level, std::abs(channel[static_cast<size_t>(k)]));
                i += n;
                counted += n;
                if (counted == envelope.samplesPerStep)
                {
                    envelope.levels.push_back(level);
                    level = 0.0f;
                    counted = 0;
                }
            }
            envelopeSeconds += since(start);
        }
        if (counted > 0)
            envelope.levels.push_back(level);
    }
    auto start = Clock::now();
    const auto segments = vorn::findSegments(envelope, settings);
    const double findSeconds = since(start);
    if (verbose)
        std::fprintf(stderr,
                     "first pass: read %.2f s, decode %.2f s, envelope %.2f s, find %.3f s; "
                     "%zu segments\n",
                     readSeconds, decodeSeconds, envelopeSeconds, findSeconds, segments.size());
    if (out == nullptr)
    {
        std::fclose(wav.file);
        return true;
    }

    std::FILE* file = std::fopen(out, "wb");
    if (file == nullptr)
    {
        std::fprintf(stderr, "cannot write %s\n", out);
        return false;
    }
    writeHeader(file, wav);
    const auto fade = std::llround(settings.fadeMs * 0.001 * wav.sampleRate);
    double gateSeconds = 0.0, writeSeconds = 0.0;
    // Cleared so that the second report does not include the first pass's times.
    readSeconds = decodeSeconds = 0.0;
    BlockReader reader(wav);
    std::vector<unsigned char> encoded(static_cast<size_t>(blockFrames * wav.channels * 3));
    bool written = true;
    for (;;)
    {
        // Taken before next() moves it on, because the gate needs the block's own start to place
        // segments that run across blocks.
        const auto position = reader.position;
        const int frames = reader.next(readSeconds, decodeSeconds);
        if (frames == 0)
            break;
        start = Clock::now();
        for (auto& channel : reader.planar)
            vorn::applyGate(channel.data(), frames, position, segments, fade);
        unsigned char* p = encoded.data();
        for (int i = 0; i < frames; ++i)
            for (const auto& channel : reader.planar)
            {
                const float v = channel[static_cast<size_t>(i)];
                // Full scale, 1.0, would give 8388608, one more than 24 bits can hold, so the
                // value is limited before rounding. The factor mirrors the decoder's: an ungated
                // 24-bit sample comes back unchanged, and a 16-bit 100 becomes 25600.
                const auto s = static_cast<int32_t>(
                    std::lrint(std::clamp(v * 8388608.0f, -8388608.0f, 8388607.0f)));
                p[0] = static_cast<unsigned char>(s);
                p[1] = static_cast<unsigned char>(s >> 8);
                p[2] = static_cast<unsigned char>(s >> 16);
                p += 3;
            }
        gateSeconds += since(start);
        start = Clock::now();
        const auto size = static_cast<size_t>(p - encoded.data());
        // Once a write fails, written stays false and later blocks are no longer written, though
        // the loop still reads to the end.
        written = written && std::fwrite(encoded.data(), 1, size, file) == size;
        writeSeconds += since(start);
    }
    // The pad byte that writeHeader has already counted in the RIFF size.
    if ((wav.frames * wav.channels * 3) & 1)
        std::fputc(0, file);
    std::fclose(wav.file);
    // Closing comes first in the condition so that it happens whatever the other tests say. It
    // also flushes buffered data, so a full disk may show only here.
    if (std::fclose(file) != 0 || !written || reader.position != wav.frames)
    {
        std::fprintf(stderr, "could not read or write every sample of %s\n", in);
        return false;
    }
    if (verbose)
        std::fprintf(stderr,
                     "second pass: read %.2f s, decode %.2f s, gate and encode %.2f s, "
                     "write %.2f s\n",
                     readSeconds, decodeSeconds, gateSeconds, writeSeconds);
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    vorn::Settings settings; // a new clip's controls
    bool firstPassOnly = false;
    std::vector<const char*> paths;
    for (int i = 1; i < argc; ++i)
    {
        const std::string arg = argv[i];
        if (arg == "--threshold" && i + 1 < argc)
            settings.thresholdDb = std::strtof(argv[++i], nullptr);
        else if (arg == "--all")
            settings.allSilences = true;
        else if (arg == "--first-pass-only")
            firstPassOnly = true;
        else
            paths.push_back(argv[i]);
    }
    if (paths.empty() || (!firstPassOnly && paths.size() % 2 != 0))
    {
        std::fprintf(stderr, "usage: two_pass_trim [--threshold DB] [--all] IN.wav OUT.wav...\n"
                             "       two_pass_trim [--threshold DB] [--all] --first-pass-only "
                             "IN.wav...\n");
        return 2;
    }
    // The times are printed for a single pair, or for one or two inputs with the first pass only.
    const bool verbose = paths.size() <= 2;
    const size_t step = firstPassOnly ? 1 : 2;
    // The check above has made the number of paths even when outputs are expected, so paths[i + 1]
    // exists. The first file that fails ends the run.
    for (size_t i = 0; i < paths.size(); i += step)
        if (!trim(paths[i], firstPassOnly ? nullptr : paths[i + 1], settings, verbose))
            return 1;
    return 0;
}
