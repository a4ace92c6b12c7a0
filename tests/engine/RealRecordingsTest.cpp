#include "engine/FindSegments.h"
#include "engine/ThresholdSuggestion.h"
#include "tests/engine/ThresholdCorpus.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace
{

// The 16-bit mono WAV files the test script converts the recordings into.
std::vector<float> readMono16(const std::string& path)
{
    // A file that cannot be opened gives no bytes, so the loop is not entered and the result is
    // empty. The format chunk is not looked at: the caller has to supply 16-bit mono at the rate
    // it assumes.
    std::ifstream in(path, std::ios::binary);
    const std::vector<char> bytes{std::istreambuf_iterator<char>(in), {}};
    // The first chunk follows the 12-byte RIFF header. A chunk is a 4-byte name, a 4-byte size and
    // then its content.
    for (std::size_t at = 12; at + 8 <= bytes.size();)
    {
        uint32_t size = 0;
        std::memcpy(&size, &bytes[at + 4], 4);
        if (std::memcmp(&bytes[at], "data", 4) == 0)
        {
            // The size is limited to what the file really holds, so a header that claims more
            // cannot lead to a read past the end. An odd last byte is dropped: 5 bytes give 2
            // samples.
            const std::size_t count = std::min<std::size_t>(size, bytes.size() - at - 8) / 2;
            std::vector<float> samples(count);
            for (std::size_t i = 0; i < count; ++i)
            {
                int16_t s = 0;
                std::memcpy(&s, &bytes[at + 8 + 2 * i], 2);
                // Maps -32768 to exactly -1 and 32767 to just under 1.
                samples[i] = static_cast<float>(s) / 32768.0f;
            }
            return samples;
        }
        // Chunks are padded to an even length and the size leaves the padding out, so a chunk of 5
        // bytes takes 6.
        at += 8 + size + (size & 1);
    }
    return {};
}

struct Recording
{
    const char* kind;
    // Chooses the check on kept sound at the end of the loop: no worse than -45 dB if true, at
    // least 99.9% if false.
    bool decays;
    std::vector<const char*> files;
};

// Recordings from Debian's alsa-utils and sound-theme-freedesktop, joined with pauses of a known
// length over pink noise of a known level, so the truth of the pauses is known.
TEST(RealRecordings, SuggestionKeepsTheRecordingsAndCutsThePauses)
{
    const char* folder = std::getenv("VORN_RECORDINGS");
    if (folder == nullptr)
        GTEST_SKIP() << "VORN_RECORDINGS is not set: run through tests/engine/real_recordings.sh";

    const Recording recordings[] = {
        {"spoken word", false, {"Front_Center", "Rear_Left", "audio-channel-front-left"}},
        {"music with a long decay",
         true,
         {"complete", "alarm-clock-elapsed", "phone-incoming-call"}},
    };
    const float floors[] = {-70.0f, -60.0f, -50.0f, -44.0f, -35.0f, -30.0f};
    const double rate = 48000.0;

    std::printf("%-24s %6s | %7s %7s %8s %8s | %8s %8s\n", "recording", "floor", "floor~", "thresh",
                "kept%", "gapsCut%", "kept-45", "cut-45");
    uint32_t seed = 7;
    for (const auto& recording : recordings)
        for (const float floorDb : floors)
        {
            std::vector<std::vector<float>> pieces;
            for (const char* name : recording.files)
            {
                pieces.push_back(readMono16(std::string(folder) + "/" + name + ".wav"));
                ASSERT_FALSE(pieces.back().empty()) << name;
            }
            const corpus::Clip clip = corpus::joinWithGaps(pieces, rate, 1.5, floorDb, seed++);
            const vorn::Envelope e = corpus::envelopeOf(clip.channels, rate);
            const auto s = vorn::suggestThreshold(e, 0, e.numSamples);
            // Down to -44 dB a threshold must be found; closer to the speech, the recording may
            // instead be called too noisy, never given a threshold that loses speech.
            if (!s.hasSuggestion())
            {
                std::printf("%-24s %6.0f | %7.1f %7s (margin %.1f dB: %s)\n", recording.kind,
                            floorDb, s.noiseFloorDb, "none", s.marginDb(),
                            vorn::describe(s.missing));
                EXPECT_GT(floorDb, -44.0f) << recording.kind << ": " << vorn::describe(s.missing);
                EXPECT_EQ(s.missing, vorn::NoSuggestion::tooNoisy) << recording.kind;
                continue;
            }

            auto outcome = [&](float thresholdDb)
            {
                vorn::Settings settings;
                settings.thresholdDb = thresholdDb;
                settings.allSilences = true;
                const auto cuttable = std::llround(
                    (settings.gapMs + settings.tailMs + settings.preRollMs) * 0.001 * rate);
                return corpus::judge(clip, vorn::findSegments(e, settings), cuttable,
                                     std::llround(0.02 * rate));
            };
            const auto suggested = outcome(s.thresholdDb);
            const auto fixed = outcome(-45.0f);
            std::printf("%-24s %6.0f | %7.1f %7.1f %8.2f %8.1f | %8.2f %8.1f\n", recording.kind,
                        floorDb, s.noiseFloorDb, s.thresholdDb, 100 * suggested.soundKept,
                        100 * suggested.gapsCut, 100 * fixed.soundKept, 100 * fixed.gapsCut);
            EXPECT_NEAR(s.noiseFloorDb, floorDb, 3.0f) << recording.kind;
            EXPECT_GE(suggested.gapsCut, 0.9) << recording.kind << " over " << floorDb;
            // A chime's decay that stays within a few dB of the noise for longer than the tail
            // is lost to any threshold above the noise; there it must do no worse than -45 dB
            // where that trims at all (inside the noise it keeps everything and cuts nothing),
            // give or take the odd millisecond of a neighbouring threshold.
            if (!recording.decays)
            {
                EXPECT_GE(suggested.soundKept, 0.999) << recording.kind << " over " << floorDb;
            }
            else if (fixed.gapsCut >= 0.9)
            {
                EXPECT_GE(suggested.soundKept, fixed.soundKept - 0.001)
                    << recording.kind << " over " << floorDb;
            }
        }
}

} // namespace
