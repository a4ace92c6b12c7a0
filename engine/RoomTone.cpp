#include "engine/RoomTone.h"

#include "engine/ThresholdSuggestion.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace vorn
{
namespace
{

constexpr double pi = 3.14159265358979323846;

// The stretches: 50 ms windows, as the noise floor is measured, that stay near it.
constexpr double windowMs = 50.0;
constexpr float aboveFloorDb = 3.0f;   // a breath or a decay lifts a window further
constexpr float belowFloorDb = 6.0f;   // a dropout or a fade to silence is no room either
constexpr double marginSeconds = 0.15; // decays and onsets lie just under the floor's span
constexpr double minStretchSeconds = 0.4;
constexpr double maxStretchSeconds = 2.0; // more places of the clip, fewer of one pause
constexpr double totalSeconds = 4.0;

// The grains: short enough that no stretch is heard as a stretch, with crossfades long enough
// that a seam is no click and short enough that the two grains' sum seldom beats.
constexpr double grainSeconds = 0.18;
constexpr double jitterSeconds = 0.05;
constexpr double crossfadeSeconds = 0.03;

// A hum: a period from 2.5 to 25 ms that the tone repeats closely.
constexpr double highestHumHz = 400.0;
constexpr double lowestHumHz = 40.0;
constexpr double humWindowSeconds = 0.5;
constexpr double minHumCorrelation = 0.7;
constexpr double coarseHumRate = 8000.0;

float fromDb(float db)
{
    return std::pow(10.0f, db / 20.0f);
}

struct Grain
{
    long long begin = 0;  // source position where it takes over
    long long source = 0; // index into the tone of the sample it plays at begin
};

struct Candidate
{
    Segment stretch;
    float score = 0.0f; // lower is better
};

long long lengthOf(const Segment& s)
{
    return s.end - s.start;
}

// The middle of s, at most length long.
Segment middleOf(const Segment& s, long long length)
{
    const long long start = s.start + (lengthOf(s) - length) / 2;
    return {start, start + length};
}

// splitmix64: grains at neighbouring indices get unrelated choices.
uint64_t hashOf(long long index, uint64_t salt)
{
    uint64_t z = static_cast<uint64_t>(index) * 0x9E3779B97F4A7C15ULL + salt;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    return z ^ (z >> 31);
}

long long floorDiv(long long a, long long b)
{
    const long long q = a / b;
    return (a % b != 0 && a < 0) ? q - 1 : q;
}

double positiveMod(double x, double m)
{
    const double r = std::fmod(x, m);
    return r < 0.0 ? r + m : r;
}

struct Hum
{
    double period = 0.0;      // in samples; 0 when the tone is noise
    double correlation = 0.0; // of the tone with itself a period later
};

// The normalised autocorrelation of x[0, window) with x[lag, lag + window), for each lag of
// [firstLag, lastLag]; x holds lastLag + window samples.
std::vector<double> autocorrelation(const float* x, long long window, long long firstLag,
                                    long long lastLag)
{
    double head = 0.0;
    for (long long i = 0; i < window; ++i)
        head += static_cast<double>(x[i]) * x[i];
    double lagged = 0.0;
    for (long long i = firstLag; i < firstLag + window; ++i)
        lagged += static_cast<double>(x[i]) * x[i];

    std::vector<double> r;
    r.reserve(static_cast<std::size_t>(lastLag - firstLag + 1));
    for (long long lag = firstLag; lag <= lastLag; ++lag)
    {
        // Four sums, so that the products need not wait for each other.
        double sums[4] = {0.0, 0.0, 0.0, 0.0};
        long long i = 0;
        for (; i + 4 <= window; i += 4)
            for (int k = 0; k < 4; ++k)
                sums[k] += static_cast<double>(x[i + k]) * x[i + k + lag];
        for (; i < window; ++i)
            sums[0] += static_cast<double>(x[i]) * x[i + lag];
        const double energy = std::sqrt(head * lagged);
        const double sum = (sums[0] + sums[1]) + (sums[2] + sums[3]);
        r.push_back(energy > 0.0 ? sum / energy : 0.0);
        lagged += static_cast<double>(x[lag + window]) * x[lag + window] -
                  static_cast<double>(x[lag]) * x[lag];
    }
    return r;
}

// The first clear peak of r, as an index of r; -1 when there is none. Noise correlates most at the
// shortest lag and falls from there; a hum first dips, then comes back near one a period later.
long long firstHumPeak(const std::vector<double>& r)
{
    double lowest = r[1];
    for (std::size_t k = 1; k + 1 < r.size(); ++k)
    {
        lowest = std::min(lowest, r[k]);
        const bool peak = r[k] >= r[k - 1] && r[k] >= r[k + 1];
        if (peak && r[k] >= minHumCorrelation && lowest <= r[k] - minHumCorrelation)
            return static_cast<long long>(k);
    }
    return -1;
}

// A hum shows as the first clear peak of the autocorrelation of mono[0, length). It is looked
// for at about 8 kHz, which keeps every hum's fundamental and costs a fraction of every lag at the
// full rate (this runs for every recording analysed), then placed at the full rate around it.
Hum humOf(const float* mono, long long length, double sampleRate)
{
    const auto minLag = std::max<long long>(2, std::lround(sampleRate / highestHumHz));
    const auto maxLag = std::lround(sampleRate / lowestHumHz);
    const long long window =
        std::min<long long>(std::lround(humWindowSeconds * sampleRate), length - maxLag - 2);
    if (window < 2 * maxLag)
        return {};

    const long long step = std::max<long long>(1, std::lround(sampleRate / coarseHumRate));
    const long long coarseFirst = std::max<long long>(1, minLag / step - 1);
    const long long coarseLast = maxLag / step + 1;
    const long long coarseWindow = std::min(window / step, length / step - coarseLast - 1);
    if (coarseWindow < 2 * (coarseLast - coarseFirst))
        return {};
    std::vector<float> coarse(static_cast<std::size_t>(coarseWindow + coarseLast + 1), 0.0f);
    for (std::size_t j = 0; j < coarse.size(); ++j)
        for (long long i = 0; i < step; ++i)
            coarse[j] += mono[static_cast<long long>(j) * step + i];
    const auto coarsePeak =
        firstHumPeak(autocorrelation(coarse.data(), coarseWindow, coarseFirst, coarseLast));
    if (coarsePeak < 0)
        return {};

    const long long around = (coarseFirst + coarsePeak) * step;
    const long long first = std::max<long long>(minLag - 1, around - step - 1);
    const long long last = std::min<long long>(maxLag + 1, around + step + 1);
    const auto r = autocorrelation(mono, window, first, last);
    if (r.size() < 3)
        return {};
    std::size_t k = 1;
    for (std::size_t i = 2; i + 1 < r.size(); ++i)
        if (r[i] > r[k])
            k = i;
    if (r[k] < minHumCorrelation)
        return {};
    const double curve = r[k - 1] - 2.0 * r[k] + r[k + 1];
    const double shift = curve < 0.0 ? 0.5 * (r[k - 1] - r[k + 1]) / curve : 0.0;
    return {static_cast<double>(first + static_cast<long long>(k)) + shift, std::min(1.0, r[k])};
}

// Where a period of the hum begins in mono[0, length), in samples from its start. The
// fundamental's phasor turns by one step per sample, renewed from the exact angle now and then
// so that rounding never builds up.
double humPhase(const float* mono, long long length, double period)
{
    const double omega = 2.0 * pi / period;
    const double turnCos = std::cos(omega);
    const double turnSin = std::sin(omega);
    double c = 0.0;
    double s = 0.0;
    double phasorCos = 1.0;
    double phasorSin = 0.0;
    for (long long u = 0; u < length; ++u)
    {
        if (u % 4096 == 0)
        {
            phasorCos = std::cos(omega * static_cast<double>(u));
            phasorSin = std::sin(omega * static_cast<double>(u));
        }
        c += mono[u] * phasorCos;
        s += mono[u] * phasorSin;
        const double nextCos = phasorCos * turnCos - phasorSin * turnSin;
        phasorSin = phasorSin * turnCos + phasorCos * turnSin;
        phasorCos = nextCos;
    }
    // The fundamental is cos(omega * u + theta) with theta = atan2(-s, c).
    return positiveMod(-std::atan2(-s, c) / omega, period);
}

} // namespace

long long RoomToneStretches::totalSamples() const
{
    long long total = 0;
    for (const auto& s : stretches)
        total += lengthOf(s);
    return total;
}

RoomToneStretches findRoomToneStretches(const Envelope& envelope, long long startSample,
                                        long long endSample)
{
    RoomToneStretches result;
    const ThresholdSuggestion suggestion = suggestThreshold(envelope, startSample, endSample);
    switch (suggestion.missing)
    {
    case NoSuggestion::empty:
        return result;
    case NoSuggestion::digitalSilence:
        result.missing = NoRoomTone::digitalSilence;
        return result;
    case NoSuggestion::noQuietStretch:
        result.missing = NoRoomTone::noQuietStretch;
        return result;
    case NoSuggestion::none:
    case NoSuggestion::noSound:
    case NoSuggestion::tooNoisy:
        break;
    }

    const double rate = envelope.sampleRate;
    const long long step = envelope.samplesPerStep;
    const long long first = std::clamp<long long>(startSample, 0, envelope.numSamples);
    const long long end = std::clamp<long long>(endSample, first, envelope.numSamples);
    const auto steps = static_cast<long long>(envelope.levels.size());
    const long long firstStep = std::min(steps, first / step);
    const long long endStep = std::min(steps, (end + step - 1) / step);
    const long long stepsPerWindow =
        std::max(1L, std::lround(windowMs / (1000.0 * static_cast<double>(step) / rate)));

    const float highest = fromDb(suggestion.noiseFloorDb + aboveFloorDb);
    const float lowest = fromDb(suggestion.noiseFloorDb - belowFloorDb);
    const auto margin = std::llround(marginSeconds * rate);
    const auto shortest = std::llround(minStretchSeconds * rate);
    const auto longest = std::llround(maxStretchSeconds * rate);

    // A run of quiet windows becomes pieces of at most the longest stretch, all scored alike:
    // quieter, steadier and longer is better.
    std::vector<Candidate> candidates;
    long long runStart = firstStep;
    double sumDb = 0.0;
    float minDb = 0.0f;
    float maxDb = 0.0f;
    int windows = 0;
    const auto endRun = [&](long long runEnd)
    {
        const long long a = std::max(first, runStart * step) + margin;
        const long long b = std::min(end, runEnd * step) - margin;
        if (windows > 0 && b - a >= shortest)
        {
            const long long count = (b - a + longest - 1) / longest;
            const long long length = (b - a) / count;
            const float meanDb = static_cast<float>(sumDb / windows);
            const auto seconds = static_cast<double>(length) / rate;
            const float score = meanDb + 0.5f * (maxDb - minDb) -
                                static_cast<float>(std::log2(seconds / minStretchSeconds));
            for (long long k = 0; k < count; ++k)
                candidates.push_back({{a + k * length, a + (k + 1) * length}, score});
        }
        windows = 0;
        sumDb = 0.0;
    };
    for (long long w = firstStep; w < endStep; w += stepsPerWindow)
    {
        const long long wEnd = std::min(endStep, w + stepsPerWindow);
        float peak = 0.0f;
        for (long long k = w; k < wEnd; ++k)
            peak = std::max(peak, envelope.levels[static_cast<std::size_t>(k)]);
        if (peak < lowest || peak > highest)
        {
            endRun(w);
            runStart = wEnd;
            continue;
        }
        const float db = 20.0f * std::log10(peak);
        minDb = windows == 0 ? db : std::min(minDb, db);
        maxDb = windows == 0 ? db : std::max(maxDb, db);
        sumDb += db;
        ++windows;
    }
    endRun(endStep);

    std::stable_sort(candidates.begin(), candidates.end(),
                     [](const Candidate& x, const Candidate& y) { return x.score < y.score; });
    long long budget = std::llround(totalSeconds * rate);
    for (const auto& c : candidates)
    {
        if (budget < shortest)
            break;
        const long long length = std::min(lengthOf(c.stretch), budget);
        result.stretches.push_back(middleOf(c.stretch, length));
        budget -= length;
    }
    std::sort(result.stretches.begin(), result.stretches.end(),
              [](const Segment& x, const Segment& y) { return x.start < y.start; });
    result.missing = result.stretches.empty() ? NoRoomTone::tooShort : NoRoomTone::none;
    return result;
}

const char* describe(NoRoomTone missing)
{
    switch (missing)
    {
    case NoRoomTone::none:
        return "";
    case NoRoomTone::empty:
        return "the clip is empty";
    case NoRoomTone::digitalSilence:
        return "the clip is digital silence";
    case NoRoomTone::noQuietStretch:
        return "no quiet stretch stands apart from the sound";
    case NoRoomTone::tooShort:
        return "no pause is long and steady enough to take room tone from";
    }
    return "";
}

RoomTone::RoomTone(double sampleRate, std::vector<Segment> from,
                   std::vector<std::vector<float>> samples)
{
    if (!(sampleRate > 0.0) || samples.empty())
        return;
    long long total = 0;
    for (const auto& s : from)
    {
        if (lengthOf(s) <= 0)
            return;
        total += lengthOf(s);
    }
    for (const auto& channel : samples)
        if (static_cast<long long>(channel.size()) != total)
            return;

    const long long fade = std::max(1LL, std::llround(crossfadeSeconds * sampleRate));
    jitterSamples = std::llround(jitterSeconds * sampleRate);
    grainSamples = std::max(std::llround(grainSeconds * sampleRate), fade + 2 * jitterSamples + 1);

    std::vector<float> mono(static_cast<std::size_t>(total), 0.0f);
    for (const auto& channel : samples)
        for (std::size_t i = 0; i < mono.size(); ++i)
            mono[i] += channel[i];

    long long start = 0;
    long long longestStart = 0;
    long long longest = 0;
    for (const auto& s : from)
    {
        if (lengthOf(s) > longest)
        {
            longest = lengthOf(s);
            longestStart = start;
        }
        start += lengthOf(s);
    }
    const Hum hum = humOf(mono.data() + longestStart, longest, sampleRate);
    period = hum.period;

    // A grain spans its own length, the jitter of both of its ends, the crossfade into the next
    // and the shift that keeps a hum in phase.
    const long long span = grainSamples + 2 * jitterSamples + fade +
                           (period > 0.0 ? static_cast<long long>(std::ceil(period)) + 1 : 0);
    start = 0;
    for (const auto& s : from)
    {
        if (lengthOf(s) > span)
        {
            Piece piece;
            piece.start = start;
            piece.usable = lengthOf(s) - span;
            piece.usableStart = totalUsable;
            if (period > 0.0)
                piece.phase = humPhase(mono.data() + start, lengthOf(s), period);
            pieces.push_back(piece);
            totalUsable += piece.usable;
        }
        start += lengthOf(s);
    }
    if (pieces.empty())
        return;

    // Equal power for grains that do not correlate; grains of a hum in phase correlate as much
    // as the hum dominates the tone, and their gains are lowered to keep the power all the same.
    fadeIn.resize(static_cast<std::size_t>(fade));
    for (long long i = 0; i < fade; ++i)
    {
        const double angle = 0.5 * pi * (static_cast<double>(i) + 0.5) / static_cast<double>(fade);
        fadeIn[static_cast<std::size_t>(i)] = static_cast<float>(
            std::sin(angle) / std::sqrt(1.0 + hum.correlation * std::sin(2.0 * angle)));
    }
    stretches = std::move(from);
    channels = std::move(samples);
}

void renderRoomTone(const RoomTone& tone, int channel, float* destination, int numSamples,
                    long long startSample)
{
    if (numSamples <= 0)
        return;
    if (tone.empty())
    {
        std::memset(destination, 0, static_cast<std::size_t>(numSamples) * sizeof(float));
        return;
    }

    const auto count = static_cast<int>(tone.channels.size());
    const float* samples =
        tone.channels[static_cast<std::size_t>(std::abs(channel % count))].data();
    const float* fadeIn = tone.fadeIn.data();
    const auto fade = static_cast<long long>(tone.fadeIn.size());

    // Every channel makes the same choices, so the stereo image holds.
    const auto grainAt = [&tone](long long k)
    {
        const auto jitter = static_cast<long long>(
            hashOf(k, 1) % static_cast<uint64_t>(2 * tone.jitterSamples + 1));
        Grain g;
        g.begin = k * tone.grainSamples + jitter - tone.jitterSamples;
        const auto u =
            static_cast<long long>(hashOf(k, 2) % static_cast<uint64_t>(tone.totalUsable));
        std::size_t p = 0;
        while (u >= tone.pieces[p].usableStart + tone.pieces[p].usable)
            ++p;
        const auto& piece = tone.pieces[p];
        long long offset = u - piece.usableStart;
        if (tone.period > 0.0)
            offset += std::llround(
                positiveMod(static_cast<double>(g.begin - offset) + piece.phase, tone.period));
        g.source = piece.start + offset;
        return g;
    };

    const long long end = startSample + numSamples;
    long long k = floorDiv(startSample, tone.grainSamples);
    Grain current = grainAt(k);
    while (current.begin > startSample)
        current = grainAt(--k);
    Grain next = grainAt(k + 1);
    while (next.begin <= startSample)
    {
        current = next;
        next = grainAt(++k + 1);
    }
    Grain previous = grainAt(k - 1);

    for (long long t = startSample; t < end;)
    {
        const long long stop = std::min(end, next.begin);
        for (const long long to = std::min(stop, current.begin + fade); t < to; ++t)
        {
            const long long i = t - current.begin;
            destination[t - startSample] =
                samples[previous.source + (t - previous.begin)] * fadeIn[fade - 1 - i] +
                samples[current.source + i] * fadeIn[i];
        }
        if (t < stop)
        {
            std::memcpy(destination + (t - startSample),
                        samples + current.source + (t - current.begin),
                        static_cast<std::size_t>(stop - t) * sizeof(float));
            t = stop;
        }
        if (t == next.begin)
        {
            previous = current;
            current = next;
            next = grainAt(++k + 1);
        }
    }
}

} // namespace vorn
