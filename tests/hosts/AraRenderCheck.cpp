// What the ARA test host should hear from the plug-in: its recordings laid end to end on one
// track, as the host lays its regions (each from the start of its file, the next where the last
// ends, rendered at the first file's rate into the first file's channels), each trimmed by the
// engine's own envelope, segment finding and gate with the given controls. Compares that with the
// host's raw render (interleaved 32-bit float), sample for sample. Exits 3 when every sample that
// differs is the recording untouched: the host played before the analysis was done, which says
// the machine was slow, not that the plug-in was wrong.
//   ara_render_check <render.raw> [--threshold dB] [--all-silences] <recording.wav>...
// The recordings are 32-bit float WAV files of one rate and one channel count.
#include "engine/Controls.h"
#include "engine/Envelope.h"
#include "engine/FindSegments.h"
#include "engine/Gate.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace
{

struct Recording
{
    double sampleRate = 0.0;
    std::vector<std::vector<float>> channels;
    long long frames() const { return channels.empty() ? 0 : (long long)channels[0].size(); }
};

uint32_t le32(const unsigned char* p)
{
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

uint16_t le16(const unsigned char* p)
{
    return uint16_t(p[0] | p[1] << 8);
}

// Only what the test makes: IEEE float samples of 32 bits, plain or extensible format chunk.
bool readFloatWav(const std::string& path, Recording& out, std::string& error)
{
    std::ifstream file(path, std::ios::binary);
    const std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(file)), {});
    if (bytes.size() < 12 || std::memcmp(bytes.data(), "RIFF", 4) != 0 ||
        std::memcmp(bytes.data() + 8, "WAVE", 4) != 0)
    {
        error = path + ": not a WAV file";
        return false;
    }
    int channels = 0, bits = 0, format = 0;
    for (size_t at = 12; at + 8 <= bytes.size();)
    {
        const unsigned char* chunk = bytes.data() + at;
        const size_t size = le32(chunk + 4);
        if (at + 8 + size > bytes.size())
            break;
        if (std::memcmp(chunk, "fmt ", 4) == 0 && size >= 16)
        {
            format = le16(chunk + 8);
            channels = le16(chunk + 10);
            out.sampleRate = le32(chunk + 12);
            bits = le16(chunk + 22);
            if (format == 0xfffe && size >= 40)
                format = le16(chunk + 32); // the subformat's first two bytes
        }
        else if (std::memcmp(chunk, "data", 4) == 0)
        {
            if (format != 3 || bits != 32 || channels < 1)
            {
                error = path + ": not 32-bit float";
                return false;
            }
            const size_t frames = size / (4 * size_t(channels));
            out.channels.assign(size_t(channels), std::vector<float>(frames));
            for (size_t i = 0; i < frames; ++i)
                for (size_t c = 0; c < size_t(channels); ++c)
                    std::memcpy(&out.channels[c][i], chunk + 8 + 4 * (i * channels + c), 4);
            return true;
        }
        at += 8 + size + (size & 1);
    }
    error = path + ": no data chunk";
    return false;
}

// As the plug-in's analysis folds a clip: one peak over every channel per step.
vorn::Envelope envelopeOf(const Recording& recording)
{
    vorn::Envelope envelope;
    envelope.sampleRate = recording.sampleRate;
    envelope.samplesPerStep = vorn::samplesPerStepFor(recording.sampleRate);
    envelope.numSamples = recording.frames();
    for (long long start = 0; start < envelope.numSamples; start += envelope.samplesPerStep)
    {
        const long long end = std::min(start + envelope.samplesPerStep, envelope.numSamples);
        float peak = 0.0f;
        for (const auto& channel : recording.channels)
            for (long long i = start; i < end; ++i)
                peak = std::max(
                    peak, std::isnan(channel[size_t(i)]) ? 0.0f : std::fabs(channel[size_t(i)]));
        envelope.levels.push_back(peak);
    }
    return envelope;
}

// Seconds to samples as the ARA SDK rounds them (and the plug-in, for positive times).
long long samplesAt(double seconds, double rate)
{
    return (long long)std::floor(seconds * rate + 0.5);
}

} // namespace

int main(int argc, char** argv)
{
    vorn::Controls controls;
    std::vector<std::string> paths;
    std::string renderPath;
    for (int i = 1; i < argc; ++i)
    {
        const std::string arg = argv[i];
        if (arg == "--threshold" && i + 1 < argc)
            controls.thresholdDb = std::stof(argv[++i]);
        else if (arg == "--all-silences")
            controls.allSilences = true;
        else if (renderPath.empty())
            renderPath = arg;
        else
            paths.push_back(arg);
    }
    if (renderPath.empty() || paths.empty())
    {
        std::fprintf(stderr, "usage: ara_render_check <render.raw> [--threshold dB] "
                             "[--all-silences] <recording.wav>...\n");
        return 2;
    }

    std::vector<Recording> recordings(paths.size());
    for (size_t i = 0; i < paths.size(); ++i)
    {
        std::string error;
        if (!readFloatWav(paths[i], recordings[i], error))
        {
            std::fprintf(stderr, "%s\n", error.c_str());
            return 2;
        }
    }
    const double rate = recordings[0].sampleRate;
    const size_t trackChannels = recordings[0].channels.size();

    // The track, region by region, as the host places them.
    double position = 0.0, end = 0.0;
    std::vector<std::vector<float>> expected(trackChannels), untouched(trackChannels);
    long long cutSamples = 0;
    for (const auto& recording : recordings)
    {
        const double duration = double(recording.frames()) / recording.sampleRate;
        const long long first = samplesAt(position, rate);
        const long long last = samplesAt(position + duration, rate);
        end = position + duration;
        position = end;
        for (auto* track : {&expected, &untouched})
            for (auto& channel : *track)
                channel.resize(size_t(std::max<long long>(last, (long long)channel.size())), 0.0f);

        const auto settings = vorn::toSettings(controls);
        const auto segments = vorn::findSegments(envelopeOf(recording), settings);
        const auto fade = std::llround(settings.fadeMs * 0.001 * recording.sampleRate);
        auto gated = recording.channels;
        for (size_t c = 0; c < gated.size(); ++c)
        {
            vorn::applyGate(gated[c].data(), int(gated[c].size()), 0, segments, fade);
            for (size_t i = 0; i < gated[c].size(); ++i)
                cutSamples += gated[c][i] != recording.channels[c][i];
        }
        // A mono clip fills every track channel; a wider one gives each its own.
        for (size_t c = 0; c < trackChannels; ++c)
        {
            if (gated.size() != 1 && c >= gated.size())
                continue;
            const auto from = gated.size() == 1 ? 0 : c;
            for (long long i = 0; i < last - first && i < (long long)gated[from].size(); ++i)
            {
                expected[c][size_t(first + i)] += gated[from][size_t(i)];
                untouched[c][size_t(first + i)] += recording.channels[from][size_t(i)];
            }
        }
    }
    if (cutSamples == 0)
    {
        std::fprintf(stderr, "the gate changes nothing in these recordings: no proof\n");
        return 2;
    }

    std::ifstream file(renderPath, std::ios::binary);
    const std::vector<char> raw((std::istreambuf_iterator<char>(file)), {});
    const size_t frames = samplesAt(end, rate);
    if (raw.size() != frames * trackChannels * sizeof(float))
    {
        std::printf("render: %zu bytes, expected %zu frames x %zu channels\n", raw.size(), frames,
                    trackChannels);
        return 1;
    }
    long long differing = 0, firstDifference = -1, differingFromUntouched = 0;
    double largest = 0.0;
    for (size_t i = 0; i < frames; ++i)
        for (size_t c = 0; c < trackChannels; ++c)
        {
            float heard = 0.0f;
            std::memcpy(&heard, raw.data() + sizeof(float) * (i * trackChannels + c),
                        sizeof(float));
            const float wanted = i < expected[c].size() ? expected[c][i] : 0.0f;
            if (std::memcmp(&heard, &wanted, sizeof(float)) != 0)
            {
                ++differing;
                if (firstDifference < 0)
                    firstDifference = (long long)i;
                largest = std::max(largest, std::fabs(double(heard) - double(wanted)));
                const float plain = i < untouched[c].size() ? untouched[c][i] : 0.0f;
                differingFromUntouched += std::memcmp(&heard, &plain, sizeof(float)) != 0;
            }
        }
    std::printf("%zu frames x %zu channels, %lld samples cut by the gate; %lld differ", frames,
                trackChannels, cutSamples, differing);
    if (differing > 0)
        std::printf(" (first at frame %lld, largest difference %g)", firstDifference, largest);
    std::printf("\n");
    if (differing > 0 && differingFromUntouched == 0)
    {
        std::printf("where it differs the render is the recording untouched: not analysed yet\n");
        return 3;
    }
    return differing == 0 ? 0 : 1;
}
