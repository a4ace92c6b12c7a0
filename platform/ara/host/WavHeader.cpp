/*
 * Walks a WAV file's chunks up to the samples and reports where they lie and how they are stored.
 * The container kinds, told apart by the first 40 bytes, share one loop and differ in head size,
 * in how sizes are stated and in padding. The format chunk fills the layout and must come before
 * the data chunk, whose size is turned into frames with it. A file that is not recognised gives
 * the default header; a recognised one that cannot be used carries the reason in refusal.
 */
#include "platform/ara/host/WavHeader.h"

#include <cstring>

namespace arahost
{

namespace
{

constexpr int tagPcm = 1;
constexpr int tagFloat = 3;
constexpr int tagALaw = 6;
constexpr int tagMuLaw = 7;
// Says that the real tag is found further on, in the sub-format.
constexpr int tagExtensible = 0xfffe;

// Wave64 names its chunks by GUIDs that share these last twelve bytes (its "riff" differs).
constexpr unsigned char w64Tail[12] = {0xf3, 0xac, 0xd3, 0x11, 0x8c, 0xd1,
                                       0x00, 0xc0, 0x4f, 0x8e, 0xdb, 0x8a};
constexpr unsigned char w64RiffTail[12] = {0x2e, 0x91, 0xcf, 0x11, 0xa5, 0xd6,
                                           0x28, 0xdb, 0x04, 0xc1, 0x00, 0x00};

struct Format
{
    int tag = 0, channels = 0, bits = 0;
    double rate = 0.0;
};

// The encoding a format's fields describe, or a refusal.
juce::String encodingOf(const Format& f, SampleEncoding& encoding)
{
    const auto bits = juce::String(f.bits);
    if (f.tag == tagFloat)
    {
        if (f.bits != 32 && f.bits != 64)
            return "it holds " + bits + "-bit floating-point samples, which are not read";
        encoding = f.bits == 32 ? SampleEncoding::float32 : SampleEncoding::float64;
        return {};
    }
    if (f.tag == tagALaw || f.tag == tagMuLaw)
    {
        if (f.bits != 8)
            return "it holds " + bits + "-bit G.711 samples; G.711 has 8";
        encoding = f.tag == tagALaw ? SampleEncoding::aLaw : SampleEncoding::muLaw;
        return {};
    }
    if (f.tag != tagPcm)
        return "it is compressed (WAV format " + juce::String(f.tag) +
               "); PCM, floating point, A-law and mu-law are read";
    if (f.bits < 1 || f.bits > 32)
        return "its header states " + bits + " bits per sample; 1 to 32 are read";
    // The valid bits are the top ones of the next whole number of bytes.
    static const SampleEncoding byBytes[] = {SampleEncoding::unsigned8, SampleEncoding::int16,
                                             SampleEncoding::int24, SampleEncoding::int32};
    // 12 bits take (12 + 7) / 8 = 2 bytes and so int16, 20 bits take 3 and so int24, 8 bits take
    // 1, the unsigned kind. The range check above keeps the index from 0 to 3.
    encoding = byBytes[(f.bits + 7) / 8 - 1];
    return {};
}

// The fmt chunk's body.
bool parseFormat(const juce::MemoryBlock& body, Format& f)
{
    // The bits, at bytes 14 and 15, are the last field that a plain format needs.
    if (body.getSize() < 16)
        return false;
    const auto* b = static_cast<const unsigned char*>(body.getData());
    const auto u16 = [b](int at) { return static_cast<int>(b[at] | (b[at + 1] << 8)); };
    f.tag = u16(0);
    f.channels = u16(2);
    f.rate = static_cast<double>(juce::ByteOrder::littleEndianInt(b + 4));
    f.bits = u16(14);
    if (f.tag == tagExtensible)
    {
        if (body.getSize() < 26)
            return false;
        f.tag = u16(24); // the sub-format GUID starts with the format's own tag
    }
    return true;
}

} // namespace

WavHeader readWavHeader(const juce::File& file)
{
    WavHeader header;
    juce::FileInputStream in(file);
    // Wave64's opening is the longest: a 16-byte GUID, an 8-byte size and another GUID. A shorter
    // file of any kind is not recognised.
    unsigned char start[40] = {};
    if (!in.openedOk() || in.read(start, sizeof(start)) != sizeof(start))
        return header;
    const bool riff = std::memcmp(start, "RIFF", 4) == 0 && std::memcmp(start + 8, "WAVE", 4) == 0;
    const bool rf64 = (std::memcmp(start, "RF64", 4) == 0 || std::memcmp(start, "BW64", 4) == 0) &&
                      std::memcmp(start + 8, "WAVE", 4) == 0;
    const bool w64 =
        std::memcmp(start, "riff", 4) == 0 && std::memcmp(start + 4, w64RiffTail, 12) == 0 &&
        std::memcmp(start + 24, "wave", 4) == 0 && std::memcmp(start + 28, w64Tail, 12) == 0;
    if (!riff && !rf64 && !w64)
        return header;
    header.isWav = true;

    const auto total = in.getTotalLength();
    const int idBytes = w64 ? 16 : 4;
    const int headBytes = w64 ? 24 : 8;
    // The first chunk follows the opening: 16 + 8 + 16 bytes in Wave64, 4 + 4 + 4 otherwise.
    juce::int64 position = w64 ? 40 : 12;
    juce::int64 rf64DataSize = -1;
    Format format;
    bool haveFormat = false;
    for (;;)
    {
        unsigned char head[24] = {};
        // Running out of file ends the walk; a data chunk would have returned below.
        if (!in.setPosition(position) || in.read(head, headBytes) != headBytes)
        {
            header.refusal = haveFormat ? "it holds no data chunk" : "it has no format chunk";
            return header;
        }
        if (w64 && std::memcmp(head + 4, w64Tail, 12) != 0)
        {
            header.refusal = "its header is damaged";
            return header;
        }
        // Wave64 counts the 24-byte head in the size, so 40 means a body of 16. The 32-bit size of
        // the others is read unsigned and cannot turn negative.
        juce::int64 size =
            w64 ? static_cast<juce::int64>(juce::ByteOrder::littleEndianInt64(head + idBytes)) -
                      headBytes
                : static_cast<juce::int64>(juce::ByteOrder::littleEndianInt(head + idBytes));
        const auto bodyStart = position + headBytes;
        // Handled before the size check, so that a recording cut short is read as far as it goes.
        if (std::memcmp(head, "data", 4) == 0)
        {
            if (!haveFormat)
            {
                header.refusal = "its samples come before their format";
                return header;
            }
            // The ds64 chunk holds the real size. Without one the value is still -1, which becomes
            // 0 frames below.
            if (rf64 && size == 0xffffffff)
                size = rf64DataSize;
            // A stream's writer cannot know its length, and says so with the largest size.
            const bool open = riff && size == 0xffffffff;
            const auto frameBytes =
                juce::int64{header.layout.numChannels} * bytesOf(header.layout.encoding);
            // Whole frames only: 1003 bytes of 4-byte frames hold 250.
            const auto held = std::max<juce::int64>(0, total - bodyStart) / frameBytes;
            header.layout.dataStart = bodyStart;
            header.claimedFrames = open ? -1 : std::max<juce::int64>(0, size) / frameBytes;
            // A chunk that claims 1000 frames where the file holds 600 gives 600 here, while
            // claimedFrames keeps the 1000.
            header.layout.numFrames = open ? held : std::min(held, header.claimedFrames);
            return header;
        }
        // A Wave64 size smaller than its own head comes out negative. Refusing it keeps the
        // position moving forward, so the loop ends.
        if (size < 0 || size > total - bodyStart)
        {
            header.refusal = "its header is damaged: a chunk claims more than the file holds";
            return header;
        }
        if (std::memcmp(head, "fmt ", 4) == 0 || std::memcmp(head, "ds64", 4) == 0)
        {
            juce::MemoryBlock body;
            // The fields used lie within the first 26 bytes, so a large chunk need not be loaded
            // whole.
            in.readIntoMemoryBlock(body, std::min<juce::int64>(size, 64));
            if (head[0] == 'd')
            {
                if (body.getSize() >= 16)
                    rf64DataSize = static_cast<juce::int64>(juce::ByteOrder::littleEndianInt64(
                        static_cast<const char*>(body.getData()) + 8));
            }
            else if (!parseFormat(body, format))
            {
                header.refusal = "its format chunk is damaged";
                return header;
            }
            else
            {
                haveFormat = true;
                if (format.channels < 1 || !(format.rate > 0.0))
                {
                    header.refusal = "its header states " + juce::String(format.channels) +
                                     " channels at " + juce::String(format.rate) + " Hz";
                    return header;
                }
                // Sets the encoding as well; an empty text means that it can be read.
                header.refusal = encodingOf(format, header.layout.encoding);
                if (header.refusal.isNotEmpty())
                    return header;
                header.layout.numChannels = format.channels;
                header.sampleRate = format.rate;
            }
        }
        // Bodies are padded to 8 bytes in Wave64 (18 is followed by 6) and to 2 otherwise (17 by
        // 1).
        position = bodyStart + size + (w64 ? (8 - size % 8) % 8 : size & 1);
    }
}

} // namespace arahost
