/*
 * Builds test audio whose sound and pauses are known, and scores a threshold's result against that
 * truth. makeClip scales noise to the wanted floor and adds bursts on top; joinWithGaps lays out
 * real pieces and adds the noise last. Both note sound and gaps as [start, end) sample ranges, the
 * same form judge gets for the kept segments. envelopeOf turns the audio into the peaks that the
 * analysis works on. Random values come from one generator per clip, so changing the order or
 * number of draws changes the clip a seed stands for.
 */
#include "tests/engine/ThresholdCorpus.h"

#include <algorithm>
#include <cmath>
#include <random>

namespace corpus
{
namespace
{

constexpr double pi = 3.14159265358979323846;

// Amplitude, not power: -20 dB is 0.1 and -60 dB is 0.001.
float fromDb(float db)
{
    return std::pow(10.0f, db / 20.0f);
}

// Paul Kellet's economy filter: pink enough for room tone.
struct PinkFilter
{
    // Running state carried from sample to sample, so each separate stretch of noise needs its own
    // filter.
    float b0 = 0, b1 = 0, b2 = 0;
    float next(float white)
    {
        // Three leaky sums with different memories: the closer the factor is to 1, the slower the
        // sum and the lower the frequencies it favours. Together they approximate pink noise's
        // fall towards high frequencies.
        b0 = 0.99765f * b0 + white * 0.0990460f;
        b1 = 0.96300f * b1 + white * 0.2965164f;
        b2 = 0.57000f * b2 + white * 1.0526913f;
        return (b0 + b1 + b2 + white * 0.1848f) * 0.2f;
    }
};

// The level differs between kinds of noise and is not normalised; callers measure it with
// typicalWindowPeak and scale. The generator moves on with each call, so two channels get
// independent noise. For roomWithBreaths this gives the pink room alone, and makeClip adds the
// breaths.
std::vector<float> unitNoise(Noise noise, std::size_t n, double rate, std::mt19937& rng)
{
    std::normal_distribution<float> gauss(0.0f, 1.0f);
    std::uniform_real_distribution<double> phase(0.0, 2.0 * pi);
    std::vector<float> out(n);
    switch (noise)
    {
    case Noise::white:
        for (auto& s : out)
            s = gauss(rng);
        break;
    case Noise::pink:
    case Noise::roomWithBreaths:
    {
        PinkFilter pink;
        for (auto& s : out)
            s = pink.next(gauss(rng));
        break;
    }
    case Noise::hum50:
    case Noise::hum60:
    {
        // Mains hum with its harmonics and a little hiss under it.
        const double f = noise == Noise::hum50 ? 50.0 : 60.0;
        // The harmonics use 2p and 3p, so a different phase only shifts the hum in time and leaves
        // its wave shape as it was.
        const double p = phase(rng);
        for (std::size_t i = 0; i < n; ++i)
        {
            const double t = static_cast<double>(i) / rate;
            out[i] = static_cast<float>(std::sin(2 * pi * f * t + p) +
                                        0.3 * std::sin(4 * pi * f * t + 2 * p) +
                                        0.15 * std::sin(6 * pi * f * t + 3 * p)) +
                     0.01f * gauss(rng);
        }
        break;
    }
    }
    return out;
}

// The typical 50 ms peak over all channels: the level a peak meter shows for this noise.
float typicalWindowPeak(const std::vector<std::vector<float>>& channels, double rate)
{
    // 2400 samples at 48 kHz. An incomplete window at the end is ignored, so the input needs at
    // least one full window, and its channels must be equally long.
    const auto window = static_cast<std::size_t>(rate * 0.05);
    std::vector<float> peaks;
    for (std::size_t start = 0; start + window <= channels[0].size(); start += window)
    {
        float peak = 0.0f;
        for (const auto& channel : channels)
            for (std::size_t i = start; i < start + window; ++i)
                peak = std::max(peak, std::abs(channel[i]));
        peaks.push_back(peak);
    }
    // The median, so a few unusual windows do not move the level. For an even count it is the
    // upper of the middle two: index 120 of the 240 windows in 12 s.
    std::nth_element(peaks.begin(), peaks.begin() + static_cast<std::ptrdiff_t>(peaks.size() / 2),
                     peaks.end());
    return peaks[peaks.size() / 2];
}

double raisedCosine(double x) // 0 at x = 0, 1 at x = 1
{
    // Clamped, so times past the end of a fade stay at 1 instead of following the cosine back
    // down.
    return 0.5 - 0.5 * std::cos(pi * std::clamp(x, 0.0, 1.0));
}

// One burst's amplitude over time; starts at the top of a syllable.
struct Burst
{
    long long start = 0;
    long long length = 0;
    // Attack and decay are in seconds.
    double attack = 0.01, decay = 0.05, syllableHz = 4.0;
    double carrier[3] = {500, 1200, 2500};
    double phase[3] = {0, 0, 0};

    double amplitude(long long i, double rate) const
    {
        const double t = static_cast<double>(i - start) / rate;
        const double end = static_cast<double>(length) / rate;
        // The smaller of the two fades wins, so a burst too short for both still starts and ends
        // at zero.
        const double shape = std::min(raisedCosine(t / attack), raisedCosine((end - t) / decay));
        // Swings between 1 and 0.45 and repeats syllableHz times a second. At 4 Hz it is 1 at t =
        // 0, 0.45 at 125 ms and 1 again at 250 ms.
        const double syllable = 0.45 + 0.55 * std::abs(std::cos(pi * syllableHz * t));
        return shape * syllable;
    }
    double carrierAt(long long i, double rate) const
    {
        // Time counts from the start of the clip here, not of the burst as in amplitude(); the
        // random phases make the difference harmless.
        const double t = static_cast<double>(i) / rate;
        double sum = 0;
        for (int k = 0; k < 3; ++k)
            sum += std::sin(2 * pi * carrier[k] * t + phase[k]);
        // Dividing by the number of sines keeps the sum within -1 to 1, so the amplitude is an
        // upper bound for the burst.
        return sum / 3.0;
    }
};

void addStretch(Stretches& list, long long start, long long end)
{
    // Empty stretches are left out, so sound that begins at sample 0 has no gap before it.
    if (end > start)
        list.push_back({start, end});
}

} // namespace

// Gives string literals, so the pointer stays valid; a value outside the enum gives an empty
// string.
const char* nameOf(Noise noise)
{
    switch (noise)
    {
    case Noise::white:
        return "white";
    case Noise::pink:
        return "pink";
    case Noise::hum50:
        return "hum 50";
    case Noise::hum60:
        return "hum 60";
    case Noise::roomWithBreaths:
        return "room+breath";
    }
    return "";
}

Clip makeClip(const ClipRecipe& recipe)
{
    std::mt19937 rng(recipe.seed);
    const double rate = recipe.sampleRate;
    const auto n = static_cast<std::size_t>(recipe.seconds * rate);

    Clip clip;
    for (int c = 0; c < recipe.channels; ++c)
        clip.channels.push_back(unitNoise(recipe.noise, n, rate, rng));
    // One factor for all channels, taken from their common peak. It has to be measured before any
    // burst is added, or the sound would raise the measured floor.
    const float scale = fromDb(recipe.floorDb) / typicalWindowPeak(clip.channels, rate);
    for (auto& channel : clip.channels)
        for (auto& s : channel)
            s *= scale;

    std::uniform_real_distribution<double> gapSeconds(0.6, 2.5), burstSeconds(0.15, 1.2),
        attack(0.005, 0.04), decay(0.03, 0.3), syllable(3.0, 6.0), carrier(400.0, 3000.0),
        phase(0.0, 2.0 * pi), breathSeconds(0.25, 0.45), breathAbove(8.0, 14.0);
    std::normal_distribution<float> gauss(0.0f, 1.0f);

    const float soundPeak = fromDb(recipe.soundDb);
    const float floor = fromDb(recipe.floorDb);
    // The first burst starts 0.4 to 1.0 s in, so the clip opens with noise alone.
    long long cursor =
        static_cast<long long>(rate * std::uniform_real_distribution<double>(0.4, 1.0)(rng));
    long long lastSoundEnd = 0;
    const auto total = static_cast<long long>(n);
    while (true)
    {
        Burst b;
        b.start = cursor;
        b.length = static_cast<long long>(burstSeconds(rng) * rate);
        // Leaves at least 0.6 s of noise after the last burst. At 12 s and 48 kHz, a burst that
        // would end after sample 547200 of 576000 ends the loop.
        if (b.start + b.length + static_cast<long long>(0.6 * rate) > total)
            break;
        b.attack = attack(rng);
        b.decay = decay(rng);
        b.syllableHz = syllable(rng);
        for (int k = 0; k < 3; ++k)
        {
            b.carrier[k] = carrier(rng);
            b.phase[k] = phase(rng);
        }

        long long soundStart = -1, soundEnd = -1;
        for (long long i = b.start; i < b.start + b.length; ++i)
        {
            const double a = b.amplitude(i, rate) * soundPeak;
            // The burst's amplitude is compared, not the wave itself, which crosses zero all the
            // time. The sound runs from the first to the last such sample, so dips between
            // syllables belong to it, while the faint ends of the fades count as pause.
            if (a >= floor)
            {
                if (soundStart < 0)
                    soundStart = i;
                soundEnd = i + 1;
            }
            const auto s = static_cast<float>(a * b.carrierAt(i, rate));
            // The first channel gets the full burst and the others 80% of it, about 2 dB less.
            for (std::size_t c = 0; c < clip.channels.size(); ++c)
                clip.channels[c][static_cast<std::size_t>(i)] += c == 0 ? s : 0.8f * s;
        }
        // A burst that never reaches the floor is not recorded, and the pauses on both sides of it
        // join into one gap.
        if (soundStart >= 0)
        {
            addStretch(clip.gaps, lastSoundEnd, soundStart);
            clip.sound.push_back({soundStart, soundEnd});
            lastSoundEnd = soundEnd;
        }

        const auto gap = static_cast<long long>(gapSeconds(rng) * rate);
        if (recipe.noise == Noise::roomWithBreaths && gap > static_cast<long long>(1.4 * rate))
        {
            // A breath in the middle of the pause: louder than the room, still not speech.
            const auto length = static_cast<long long>(breathSeconds(rng) * rate);
            // Centred in the pause: with a gap of 96000 samples and a breath of 14400, it starts
            // 40800 after the burst. The breath is not recorded as sound, so the pause remains one
            // gap.
            const long long start = b.start + b.length + (gap - length) / 2;
            const float level = fromDb(recipe.floorDb + static_cast<float>(breathAbove(rng)));
            PinkFilter pink;
            // The last pause may run past the clip, hence the check against total.
            for (long long i = start; i < start + length && i < total; ++i)
            {
                const double x = static_cast<double>(i - start) / static_cast<double>(length);
                // Half a sine wave fades the breath in and out, so it has no hard edges.
                const auto s =
                    static_cast<float>(std::sin(pi * x)) * level * 0.4f * pink.next(gauss(rng));
                for (auto& channel : clip.channels)
                    channel[static_cast<std::size_t>(i)] += s;
            }
        }
        cursor = b.start + b.length + gap;
    }
    // The last gap runs to the end of the clip; without any recorded sound it is the whole clip.
    addStretch(clip.gaps, lastSoundEnd, total);
    return clip;
}

vorn::Envelope envelopeOf(const std::vector<std::vector<float>>& channels, double sampleRate)
{
    vorn::Envelope e;
    e.sampleRate = sampleRate;
    e.samplesPerStep = vorn::samplesPerStepFor(sampleRate);
    e.numSamples = static_cast<long long>(channels[0].size());
    const auto step = static_cast<std::size_t>(e.samplesPerStep);
    for (std::size_t start = 0; start < channels[0].size(); start += step)
    {
        // The last step may be shorter than the others and still gets a level.
        const std::size_t end = std::min(channels[0].size(), start + step);
        float peak = 0.0f;
        for (const auto& channel : channels)
            for (std::size_t i = start; i < end; ++i)
                peak = std::max(peak, std::abs(channel[i]));
        e.levels.push_back(peak);
    }
    return e;
}

Clip joinWithGaps(const std::vector<std::vector<float>>& pieces, double sampleRate,
                  double gapSeconds, float floorDb, uint32_t seed)
{
    std::mt19937 rng(seed);
    const auto gap = static_cast<long long>(gapSeconds * sampleRate);
    const float floor = fromDb(floorDb);

    // A piece's own sound: from its first to its last sample above the noise floor to come.
    Clip clip;
    std::vector<float> mono;
    long long lastSoundEnd = 0;
    for (const auto& piece : pieces)
    {
        // A gap goes before each piece and one more follows the last: 72000 samples each for 1.5 s
        // at 48 kHz.
        mono.insert(mono.end(), static_cast<std::size_t>(gap), 0.0f);
        const auto offset = static_cast<long long>(mono.size());
        mono.insert(mono.end(), piece.begin(), piece.end());
        long long first = -1, last = -1;
        // Quiet samples at a piece's start and end count as pause, so a recorded gap can be longer
        // than the one inserted. A piece that stays below the floor adds no sound at all.
        for (std::size_t i = 0; i < piece.size(); ++i)
            if (std::abs(piece[i]) >= floor)
            {
                if (first < 0)
                    first = static_cast<long long>(i);
                last = static_cast<long long>(i) + 1;
            }
        if (first >= 0)
        {
            addStretch(clip.gaps, lastSoundEnd, offset + first);
            clip.sound.push_back({offset + first, offset + last});
            lastSoundEnd = offset + last;
        }
    }
    mono.insert(mono.end(), static_cast<std::size_t>(gap), 0.0f);
    addStretch(clip.gaps, lastSoundEnd, static_cast<long long>(mono.size()));

    std::vector<std::vector<float>> noise{unitNoise(Noise::pink, mono.size(), sampleRate, rng)};
    const float scale = floor / typicalWindowPeak(noise, sampleRate);
    // The noise lies under the pieces as well as the gaps, so the floor does not jump where a
    // piece begins.
    for (std::size_t i = 0; i < mono.size(); ++i)
        mono[i] += noise[0][i] * scale;
    clip.channels.push_back(std::move(mono));
    return clip;
}

Outcome judge(const Clip& clip, const std::vector<vorn::Segment>& kept, long long shortestCuttable,
              long long shortestCut)
{
    // Adds up the overlap with each segment: for [100, 200) and a kept [150, 300) it is 50.
    // Overlapping kept segments would be counted twice.
    auto keptWithin = [&](long long start, long long end)
    {
        long long inside = 0;
        for (const auto& s : kept)
            inside += std::max<long long>(0, std::min(end, s.end) - std::max(start, s.start));
        return inside;
    };
    // The longest stretch of [start, end) that no kept segment covers.
    auto longestCut = [&](long long start, long long end)
    {
        // Walks the kept segments in order, so they must be sorted by start; cursor is the end of
        // what has been covered so far. For [0, 100) with [20, 30) and [60, 70) kept, the open
        // stretches are 20, 30 and 30, and the result is 30.
        long long longest = 0, cursor = start;
        for (const auto& s : kept)
        {
            if (s.end <= cursor)
                continue;
            if (s.start >= end)
                break;
            // Negative when the segment began before the cursor; the maximum then keeps the
            // earlier value.
            longest = std::max(longest, std::min(s.start, end) - cursor);
            cursor = std::max(cursor, s.end);
        }
        return std::max(longest, end - cursor);
    };

    Outcome o;
    long long sound = 0, soundKept = 0;
    for (const auto& s : clip.sound)
    {
        sound += s.end - s.start;
        soundKept += keptWithin(s.start, s.end);
    }
    // Counted in samples over the whole clip, so long bursts weigh more than short ones. A clip
    // without sound scores 1.
    o.soundKept = sound > 0 ? static_cast<double>(soundKept) / static_cast<double>(sound) : 1.0;

    int cut = 0;
    for (const auto& g : clip.gaps)
        if (g.end - g.start >= shortestCuttable)
        {
            ++o.gapsCounted;
            // Kept slivers do not spoil a gap: one uncovered stretch of shortestCut samples is
            // enough.
            cut += longestCut(g.start, g.end) >= shortestCut ? 1 : 0;
        }
    // No countable gap also scores 1, and gapsCounted is what tells that apart from a perfect
    // result.
    o.gapsCut = o.gapsCounted > 0 ? static_cast<double>(cut) / o.gapsCounted : 1.0;
    return o;
}

} // namespace corpus
