/*
 * Tests room tone end to end on synthetic clips: stretches of bare noise are found in a clip's
 * pauses, their samples make a tone, and the fill rendered from it is compared with the noise it
 * came from. All but the last test take rows of one shared table and turn them into clips,
 * envelopes, stretches and tones with one helper. The fill is measured by level, octave bands,
 * exact repeats, steps between neighbouring samples and the steadiness of a hum. Two further tests
 * cover rendering in blocks of different sizes and the reasons given when there is no tone.
 */
#include "engine/RoomTone.h"
#include "engine/FindSegments.h"
#include "engine/Gate.h"
#include "engine/ThresholdSuggestion.h"
#include "tests/engine/OctaveBands.h"
#include "tests/engine/ThresholdCorpus.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <unordered_map>
#include <vector>

namespace
{

using corpus::Noise;
using vorn::Segment;
using Segments = std::vector<Segment>;

struct Case
{
    Noise noise;
    float floorDb;
    int channels;
    double sampleRate;
};

// Tests pick rows by index: 4 and 5 have to stay the hums, and 1 and 5 are the two-channel rows of
// the block size test. New rows belong at the end.
const Case cases[] = {
    {Noise::white, -60, 1, 48000},
    {Noise::white, -40, 2, 44100},
    {Noise::pink, -70, 2, 48000},
    {Noise::pink, -50, 1, 44100},
    {Noise::hum50, -60, 1, 48000},
    {Noise::hum60, -45, 2, 44100},
    {Noise::roomWithBreaths, -60, 2, 48000},
    {Noise::roomWithBreaths, -50, 1, 44100},
};

std::string nameOf(const Case& c)
{
    char text[80];
    std::snprintf(text, sizeof text, "%s %.0f dB %d ch %.1f kHz", corpus::nameOf(c.noise),
                  static_cast<double>(c.floorDb), c.channels, c.sampleRate / 1000);
    return text;
}

// A corpus clip with its room tone read out, as the caller does.
struct Prepared
{
    corpus::Clip clip;
    vorn::Envelope envelope;
    vorn::RoomToneStretches found;
    vorn::RoomTone tone;
    Segments floor; // the pauses, away from the sound: the noise alone
    long long length = 0;
};

// Makes a 20 second clip from the case and takes it through the steps in the order they depend on
// each other: envelope from samples, stretches from envelope, tone from the stretches and the
// samples under them.
Prepared prepare(const Case& c, uint32_t seed)
{
    corpus::ClipRecipe recipe;
    recipe.noise = c.noise;
    recipe.floorDb = c.floorDb;
    recipe.channels = c.channels;
    recipe.sampleRate = c.sampleRate;
    recipe.seconds = 20;
    recipe.seed = seed;

    Prepared p;
    p.clip = corpus::makeClip(recipe);
    p.length = static_cast<long long>(p.clip.channels[0].size());
    p.envelope = corpus::envelopeOf(p.clip.channels, c.sampleRate);
    p.found = vorn::findRoomToneStretches(p.envelope, 0, p.length);

    // One buffer per channel, with the stretches laid end to end in the order found, so its length
    // is the sum of theirs. A tone whose samples do not match its stretches comes out empty.
    std::vector<std::vector<float>> samples(p.clip.channels.size());
    for (std::size_t ch = 0; ch < samples.size(); ++ch)
        for (const auto& s : p.found.stretches)
            samples[ch].insert(samples[ch].end(), p.clip.channels[ch].begin() + s.start,
                               p.clip.channels[ch].begin() + s.end);
    p.tone = vorn::RoomTone(c.sampleRate, p.found.stretches, std::move(samples));

    // 0.2 s is trimmed off both ends of a pause, so one of 0.4 s or less adds nothing. At 48 kHz a
    // pause of 48000 samples leaves 28800.
    const auto margin = static_cast<long long>(0.2 * c.sampleRate);
    for (const auto& g : p.clip.gaps)
        if (g.end - g.start > 2 * margin)
            p.floor.push_back({g.start + margin, g.end - margin});
    return p;
}

// start is a position on the fill's own timeline, so calls for overlapping ranges have to agree on
// the samples they share. n has to fit an int.
std::vector<float> render(const vorn::RoomTone& tone, int channel, long long start, long long n)
{
    std::vector<float> out(static_cast<std::size_t>(n));
    vorn::renderRoomTone(tone, channel, out.data(), static_cast<int>(n), start);
    return out;
}

// Takes a power or a ratio of powers, not an amplitude: twice the power is 3 dB. Zero gives minus
// infinity.
double toDb(double power)
{
    return 10.0 * std::log10(power);
}

// Steps are counted from the sample before each segment, so a jump right at its first sample is
// seen too; only sample 0 has nothing before it to compare with.
float largestStep(const std::vector<float>& x, const Segments& within)
{
    float largest = 0.0f;
    for (const auto& s : within)
        for (long long i = std::max(1LL, s.start); i < s.end; ++i)
            largest = std::max(largest, std::abs(x[static_cast<std::size_t>(i)] -
                                                 x[static_cast<std::size_t>(i - 1)]));
    return largest;
}

// The longest stretch that occurs twice in x, bit for bit. Any repeat of two blocks or more holds
// a whole block that starts at a multiple of the block in its first place: those blocks are
// looked up at every position, and each repeat is measured once, from its first such block.
long long longestRepeat(const std::vector<float>& x, std::size_t block)
{
    // A sample's bit pattern as a hash digit, plus one so that 0.0f is not a zero digit.
    const auto bits = [&x](std::size_t i)
    {
        uint32_t b = 0;
        std::memcpy(&b, &x[i], sizeof b);
        return static_cast<uint64_t>(b) + 1;
    };
    // A polynomial hash in unsigned 64-bit arithmetic, where overflow simply wraps. top ends as
    // base to the power block - 1, the weight of a window's oldest sample.
    const uint64_t base = 1000003;
    uint64_t top = 1;
    for (std::size_t i = 1; i < block; ++i)
        top *= base;
    // One hash for each place a block can start. x must hold at least one block, or the unsigned
    // subtraction wraps.
    std::vector<uint64_t> hashes(x.size() - block + 1);
    uint64_t h = 0;
    for (std::size_t i = 0; i < block; ++i)
        h = h * base + bits(i);
    for (std::size_t b = 0;; ++b)
    {
        hashes[b] = h;
        if (b + block >= x.size())
            break;
        // Slides the window one sample on without summing it again: with a block of 3, b0*B*B +
        // b1*B + b2 loses its first term, is multiplied by B and gains b3.
        h = (h - bits(b) * top) * base + bits(b + block);
    }
    // Storing only the aligned starts keeps the table small: a minute at 48 kHz has 2.88 million
    // samples but 2400 blocks of 1200.
    std::unordered_map<uint64_t, std::vector<std::size_t>> aligned;
    for (std::size_t a = 0; a < hashes.size(); a += block)
        aligned[hashes[a]].push_back(a);

    const auto same = [&x](std::size_t a, std::size_t b, std::size_t n)
    { return std::memcmp(&x[a], &x[b], n * sizeof(float)) == 0; };
    long long longest = 0;
    for (std::size_t b = 0; b < hashes.size(); ++b)
    {
        const auto found = aligned.find(hashes[b]);
        if (found == aligned.end())
            continue;
        for (const std::size_t a : found->second)
        {
            // An aligned block also finds itself, and different blocks may share a hash, so only a
            // comparison of the samples settles a match.
            if (a == b || !same(a, b, block))
                continue;
            if (a >= block && b >= block && same(a - block, b - block, block))
                continue; // measured from an earlier block
            // Grows the match both ways sample by sample, as its ends need not fall on block
            // edges. The two places may overlap: with a block of 2, ten samples of period 2 count
            // as a repeat of 8.
            std::size_t from = 0;
            while (from < std::min(a, b) && x[a - from - 1] == x[b - from - 1])
                ++from;
            std::size_t to = block;
            while (std::max(a, b) + to < x.size() && x[a + to] == x[b + to])
                ++to;
            longest = std::max(longest, static_cast<long long>(from + to));
        }
    }
    return longest;
}

// A minute of fill: at the clip's floor within 1 dB, within 3 dB of it in every octave band,
// with no exact repeat longer than half a second (or than the recording's own).
TEST(RoomTone, FillSoundsLikeTheFloorItCameFrom)
{
    std::printf("%-28s %8s %7s %9s %9s %8s\n", "case", "seconds", "level", "worstBand", "repeat s",
                "own s");
    uint32_t seed = 11;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(nameOf(c));
        const Prepared p = prepare(c, seed++);
        ASSERT_TRUE(p.found.found()) << vorn::describe(p.found.missing);
        ASSERT_FALSE(p.tone.empty());
        EXPECT_LE(p.found.totalSamples(), std::llround(4.0 * c.sampleRate));
        for (const auto& s : p.found.stretches)
        {
            EXPECT_GE(s.end - s.start, std::llround(0.4 * c.sampleRate));
            EXPECT_TRUE(std::any_of(p.clip.gaps.begin(), p.clip.gaps.end(),
                                    [&s](const Segment& g)
                                    { return g.start <= s.start && s.end <= g.end; }))
                << "a stretch takes in sound at " << s.start;
        }
        // The middle half of the clip, to show that the search keeps to the range it is given and
        // not to the whole envelope.
        const long long from = p.length / 4;
        const long long to = 3 * p.length / 4;
        for (const auto& s : vorn::findRoomToneStretches(p.envelope, from, to).stretches)
            EXPECT_TRUE(s.start >= from && s.end <= to) << "outside the clip at " << s.start;

        const auto minute = static_cast<long long>(60 * c.sampleRate);
        double worstLevel = 0;
        double worstBand = 0;
        for (int ch = 0; ch < c.channels; ++ch)
        {
            const auto fill = render(p.tone, ch, 0, minute);
            double power = 0;
            for (const float s : fill)
                power += static_cast<double>(s) * s;
            power /= static_cast<double>(fill.size());
            const auto& source = p.clip.channels[static_cast<std::size_t>(ch)];
            // 0 dB means equal level. The fill counts in full, while the floor's mean square
            // leaves out its loud frames.
            const double level = toDb(power / spectrum::meanSquare(source, p.floor));
            const auto fillBands = spectrum::octaveBands(fill, {{0, minute}}, c.sampleRate);
            const auto floorBands = spectrum::octaveBands(source, p.floor, c.sampleRate);
            for (std::size_t b = 0; b < fillBands.size(); ++b)
            {
                // Both spectra come from the same function at the same rate, so they have the same
                // number of bands and their missing scaling cancels. 3 dB is a factor of two in
                // power.
                const double error = toDb(fillBands[b] / floorBands[b]);
                EXPECT_LE(std::abs(error), 3.0) << "band " << b << " channel " << ch;
                worstBand = std::max(worstBand, std::abs(error));
            }
            EXPECT_LE(std::abs(level), 1.0) << "channel " << ch;
            // Keeps the sign of the largest deviation, so the table tells too loud from too quiet.
            worstLevel = std::abs(level) > std::abs(worstLevel) ? level : worstLevel;
        }

        // Blocks of 25 ms catch any repeat of 50 ms or more, well under the half second allowed; a
        // shorter one may go unseen.
        const auto block = static_cast<std::size_t>(0.025 * c.sampleRate);
        const double repeat =
            static_cast<double>(longestRepeat(render(p.tone, 0, 0, minute), block)) / c.sampleRate;
        const double own =
            static_cast<double>(longestRepeat(p.clip.channels[0], block)) / c.sampleRate;
        EXPECT_LE(repeat, std::max(0.5, own));
        std::printf("%-28s %8.2f %+7.2f %9.2f %9.3f %8.3f\n", nameOf(c).c_str(),
                    static_cast<double>(p.found.totalSamples()) / c.sampleRate, worstLevel,
                    worstBand, repeat, own);
    }
}

// No step between two samples, at a grain's seam or at a cut's edge after the gate, is larger
// than the recording's noise takes on its own. Grains of noise that cross with equal power step
// as the noise does, so the largest of many seams may pass the noise's largest by the spread of a
// maximum, a few percent; a click in a hum passes it many times over.
TEST(RoomTone, SeamsAndCutEdgesStepNoFurtherThanTheNoise)
{
    std::printf("%-28s %10s %10s\n", "case", "fill/noise", "gate/noise");
    uint32_t seed = 31;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(nameOf(c));
        const Prepared p = prepare(c, seed++);
        ASSERT_FALSE(p.tone.empty()) << vorn::describe(p.found.missing);

        vorn::Settings settings;
        settings.allSilences = true;
        settings.thresholdDb = vorn::suggestThreshold(p.envelope, 0, p.length).thresholdDb;
        const Segments kept = vorn::findSegments(p.envelope, settings);
        const auto fade = std::llround(settings.fadeMs * 0.001 * c.sampleRate);
        // Everything but the kept middles: the cuts with their fades.
        Segments cuts;
        long long cursor = 0;
        for (const auto& s : kept)
        {
            // Each cut reaches one sample past the fade into the kept sound on either side. With a
            // fade of 480, a kept 10000 to 50000 in 96000 samples gives cuts 0 to 10481 and 49519
            // to 96000.
            cuts.push_back({cursor, std::min(p.length, s.start + fade + 1)});
            cursor = std::max(cursor, s.end - fade - 1);
        }
        cuts.push_back({cursor, p.length});

        double worstFill = 0;
        double worstGate = 0;
        for (int ch = 0; ch < c.channels; ++ch)
        {
            const auto& source = p.clip.channels[static_cast<std::size_t>(ch)];
            // Measured per channel and in the pauses alone: the larger steps of the sound would
            // raise the yardstick and hide a click.
            const float noiseStep = largestStep(source, p.floor);
            // Rendered from position 0 over the clip's whole length, so that an index means the
            // same moment in both buffers handed to the gate.
            const auto fill = render(p.tone, ch, 0, p.length);
            // The gate works in place, so it gets a copy and the clip stays as it was.
            auto gated = source;
            vorn::applyGate(gated.data(), static_cast<int>(p.length), 0, kept, fade,
                            {0.0f, false, fill.data()});
            const double fillRatio = largestStep(fill, {{0, p.length}}) / noiseStep;
            const double gateRatio = largestStep(gated, cuts) / noiseStep;
            EXPECT_LE(fillRatio, 1.1) << "channel " << ch;
            EXPECT_LE(gateRatio, 1.1) << "channel " << ch;
            worstFill = std::max(worstFill, fillRatio);
            worstGate = std::max(worstGate, gateRatio);
        }
        std::printf("%-28s %10.3f %10.3f\n", nameOf(c).c_str(), worstFill, worstGate);
    }
}

// Two grains of a hum out of phase would cancel at their seam: the hum's level, over windows of
// whole periods, holds as steady as in the recording.
TEST(RoomTone, HumHoldsItsLevelAcrossSeams)
{
    for (const Case& c : {cases[4], cases[5]})
    {
        SCOPED_TRACE(nameOf(c));
        const Prepared p = prepare(c, 3);
        // Over whole periods a steady hum has the same power at whatever phase the window starts,
        // so a change in level is the signal's own and not the window's.
        const auto window = static_cast<std::size_t>(0.1 * c.sampleRate); // 5 or 6 periods
        const auto hop = window / 10;
        // The ratio in dB of the strongest window to the weakest. No window crosses from one
        // segment to the next, and a segment shorter than a window adds none. One window at half
        // the power of the rest is enough for a result of 3 dB.
        const auto range = [&](const std::vector<float>& x, const Segments& within)
        {
            double lowest = 1e30;
            double highest = 0;
            for (const auto& s : within)
                for (auto w = static_cast<std::size_t>(s.start);
                     w + window <= static_cast<std::size_t>(s.end); w += hop)
                {
                    double power = 0;
                    for (std::size_t i = w; i < w + window; ++i)
                        power += static_cast<double>(x[i]) * x[i];
                    lowest = std::min(lowest, power);
                    highest = std::max(highest, power);
                }
            return toDb(highest / lowest);
        };
        const auto fill = render(p.tone, 0, 0, static_cast<long long>(10 * c.sampleRate));
        // Read from the very stretches the tone was made of, so the recording's own wavering is
        // allowed for before the extra 0.5 dB.
        const double own = range(p.clip.channels[0], p.found.stretches);
        const double filled = range(fill, {{0, static_cast<long long>(fill.size())}});
        std::printf("%-28s level range %.2f dB, the recording's %.2f dB\n", nameOf(c).c_str(),
                    filled, own);
        EXPECT_LE(filled, own + 0.5);
    }
}

// Renders the same range once whole and once in blocks: a sample may depend only on its channel
// and position, not on the size of the calls or on what was rendered before.
TEST(RoomTone, BlockSizeNeverChangesTheFill)
{
    for (const Case& c : {cases[1], cases[5]})
    {
        SCOPED_TRACE(nameOf(c));
        const Prepared p = prepare(c, 7);
        const long long start = 12345;
        const auto length = static_cast<long long>(3 * c.sampleRate);
        // Both rows have two channels, so channel 2 is one past the tone's own and has to equal
        // channel 0.
        for (const int ch : {0, 1, 2})
        {
            const auto whole = render(p.tone, ch, start, length);
            for (const int size : {1, 7, 512, 4096})
            {
                std::vector<float> pieces(whole.size());
                for (long long pos = 0; pos < length; pos += size)
                {
                    // The last block may be short: 132300 samples in blocks of 4096 end with one
                    // of 1228.
                    const auto n = static_cast<int>(std::min<long long>(size, length - pos));
                    vorn::renderRoomTone(p.tone, ch, pieces.data() + pos, n, start + pos);
                }
                // Compares bits and not values, so even 0.0 against -0.0 would fail.
                ASSERT_EQ(0, std::memcmp(whole.data(), pieces.data(), whole.size() * 4))
                    << "blocks of " << size << " channel " << ch;
            }
            // Beyond the tone's channels the channels repeat.
            EXPECT_EQ(whole, render(p.tone, ch % c.channels, start, length)) << ch;
        }
    }
}

// Noise at -60 dBFS with bursts of sound between pauses of the given length.
std::vector<float> burstsBetweenPauses(double pauseSeconds, double rate)
{
    std::vector<float> x(static_cast<std::size_t>(10 * rate));
    uint32_t state = 1;
    for (std::size_t i = 0; i < x.size(); ++i)
    {
        // Unsigned arithmetic wraps modulo 2 to the 32nd, which the generator relies on. Its upper
        // 24 bits, which a float holds exactly, become noise between -0.001 and 0.001.
        state = state * 1664525u + 1013904223u;
        const float noise = (static_cast<float>(state >> 8) / 16777216.0f - 0.5f) * 0.002f;
        const auto at = static_cast<double>(i);
        // Each cycle is a pause followed by 0.3 s of sound: with pauses of 0.5 s, sound runs from
        // 0.5 to 0.8 s, then from 1.3 to 1.6 s.
        const bool sound = std::fmod(at / rate, pauseSeconds + 0.3) >= pauseSeconds;
        x[i] = noise + (sound ? 0.3f * static_cast<float>(std::sin(0.1 * at)) : 0.0f);
    }
    return x;
}

// Each input lacks room tone for a different reason; the search has to name that reason, return no
// stretches and have a text for it. The checks after the loop cover the other side: a clip that
// does have room tone, and a tone that cannot be built.
TEST(RoomTone, SaysWhyThereIsNone)
{
    const double rate = 48000;
    // A tone whose amplitude swings between 0.1 and 0.2, so its level varies but no pause ever
    // opens.
    std::vector<float> speech(static_cast<std::size_t>(10 * rate));
    for (std::size_t i = 0; i < speech.size(); ++i)
    {
        const auto at = static_cast<double>(i);
        speech[i] =
            static_cast<float>(0.2 * std::sin(0.07 * at) * (0.75 + 0.25 * std::cos(2e-4 * at)));
    }
    struct Silent
    {
        std::string name;
        std::vector<float> samples;
        vorn::NoRoomTone expected;
    };
    const Silent silent[] = {
        {"no samples", {}, vorn::NoRoomTone::empty},
        {"digital silence", std::vector<float>(static_cast<std::size_t>(rate)),
         vorn::NoRoomTone::digitalSilence},
        {"sound throughout", speech, vorn::NoRoomTone::noQuietStretch},
        {"pauses of 0.5 s", burstsBetweenPauses(0.5, rate), vorn::NoRoomTone::tooShort},
    };
    for (const auto& s : silent)
    {
        // With no samples the envelope stays as constructed, and envelopeOf is not called.
        vorn::Envelope envelope;
        if (!s.samples.empty())
            envelope = corpus::envelopeOf({s.samples}, rate);
        const auto found = vorn::findRoomToneStretches(envelope, 0, envelope.numSamples);
        EXPECT_EQ(found.missing, s.expected) << s.name;
        EXPECT_TRUE(found.stretches.empty()) << s.name;
        EXPECT_STRNE(vorn::describe(found.missing), "") << s.name;
    }
    // Pauses long enough for the margins and a grain have room tone.
    const auto longer = burstsBetweenPauses(0.9, rate);
    // 0.9 s has to pass where 0.5 s was too short, which holds the shortest usable pause between
    // the two.
    const auto envelope = corpus::envelopeOf({longer}, rate);
    EXPECT_TRUE(vorn::findRoomToneStretches(envelope, 0, envelope.numSamples).found());
    EXPECT_STREQ(vorn::describe(vorn::NoRoomTone::none), "");

    // Samples that do not match the stretches make no tone, and no tone renders silence.
    const vorn::RoomTone mismatched(rate, {{0, 48000}}, {std::vector<float>(100, 0.5f)});
    // The stretch spans 48000 samples but only 100 are given. They are all 0.5, so any that
    // reached the render would show against the expected zeros.
    EXPECT_TRUE(mismatched.empty());
    EXPECT_EQ(render(mismatched, 0, 0, 64), std::vector<float>(64, 0.0f));
}

} // namespace
