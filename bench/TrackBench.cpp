// The app's track painted with 100 clips of an hour each, fitted into the widest view or zoomed
// in, beside the waveform view's own paint of one hour into the same pixels, in the same run.
// Targets: a paint as the playhead moves within 2x of the view's; a paint that draws every clip
// afresh (after a change of the track) within 8x of it.
#include "app/zr-tarrow/edit/TrackTimeline.h"
#include "engine/FindSegments.h"
#include "waveview/VornWaveView.h"

#include "bench/RatioReporter.h"
#include "bench/SnapshotHost.h"

#include <benchmark/benchmark.h>

#include <random>

namespace
{

constexpr double rate = 48000.0;
constexpr long long hourSamples = static_cast<long long>(rate) * 3600;
constexpr int clips = 100;
constexpr int width = 2320;
constexpr int height = 110;

// One hour of speech-like levels: sounds of 0.1 to 1.5 s between pauses of 0.05 to 0.8 s.
std::shared_ptr<const vorn::Envelope> speechHour(unsigned seed)
{
    auto e = std::make_shared<vorn::Envelope>();
    e->sampleRate = rate;
    e->samplesPerStep = vorn::samplesPerStepFor(rate);
    e->numSamples = hourSamples;
    const auto steps = static_cast<size_t>(hourSamples / e->samplesPerStep);
    e->levels.resize(steps);
    std::mt19937 random(seed);
    std::uniform_int_distribution<size_t> sound(100, 1500), pause(50, 800);
    std::uniform_real_distribution<float> loud(0.05f, 0.9f), quiet(0.0f, 0.003f);
    for (size_t k = 0; k < steps;)
    {
        for (size_t end = std::min(steps, k + sound(random)); k < end; ++k)
            e->levels[k] = loud(random);
        for (size_t end = std::min(steps, k + pause(random)); k < end; ++k)
            e->levels[k] = quiet(random);
    }
    return e;
}

std::shared_ptr<const std::vector<vorn::Segment>> cutEverySilence(const vorn::Envelope& envelope)
{
    vorn::Settings settings;
    settings.allSilences = true;
    return std::make_shared<const std::vector<vorn::Segment>>(
        vorn::findSegments(envelope, settings));
}

// A track of hour-long clips, each analysed, every silence cut; the clips share a handful of
// envelopes, which the view cannot tell apart from a hundred of its own.
class HoursTrack : public zrtarrow::TrackSource
{
public:
    HoursTrack()
    {
        for (unsigned e = 0; e < 4; ++e)
        {
            envelopes.push_back(speechHour(2026 + e));
            segments.push_back(cutEverySilence(*envelopes.back()));
        }
        for (int i = 0; i < clips; ++i)
        {
            zrtarrow::EditClip clip;
            clip.name = "hour " + juce::String(i + 1);
            clip.start = static_cast<long long>(i) * hourSamples;
            clip.numSamples = hourSamples;
            trackClips.push_back(clip);
        }
    }

    const std::vector<zrtarrow::EditClip>& getClips() const override { return trackClips; }
    const std::vector<zrtarrow::MissingClip>& getMissing() const override { return missing; }
    long long getLength() const override { return clips * hourSamples; }
    double getSampleRate() const override { return rate; }
    int getSelected() const override { return selected; }
    std::shared_ptr<const vorn::Envelope> getEnvelope(int index) const override
    {
        return envelopes[static_cast<size_t>(index) % envelopes.size()];
    }
    int getEnvelopeVersion(int) const override { return 1; }
    std::shared_ptr<const std::vector<vorn::Segment>> getSegments(int index) const override
    {
        return segments[static_cast<size_t>(index) % segments.size()];
    }
    bool isTrimmed(int) const override { return true; }

private:
    std::vector<std::shared_ptr<const vorn::Envelope>> envelopes;
    std::vector<std::shared_ptr<const std::vector<vorn::Segment>>> segments;
    std::vector<zrtarrow::EditClip> trackClips;
    std::vector<zrtarrow::MissingClip> missing;

public:
    int selected = 1;
};

// range(0): 0 fitted to the whole track, 1 zoomed in on the tenth clip; range(1): 1 when every
// paint draws the clips afresh (another clip selected each time), as after any change.
void paintTheTrack(benchmark::State& state)
{
    HoursTrack track;
    zrtarrow::TrackTimeline timeline(track);
    timeline.setSize(width, height);
    if (state.range(0) != 0)
        timeline.zoomBy(100.0, timeline.xOf(9 * hourSamples + hourSamples / 2));
    juce::Image image(juce::Image::ARGB, width, height, true, juce::SoftwareImageType());
    {
        juce::Graphics g(image); // the peaks, made once per envelope
        timeline.paint(g);
    }
    for (auto _ : state)
    {
        if (state.range(1) != 0)
            track.selected = track.selected == 1 ? 2 : 1;
        juce::Graphics g(image);
        timeline.paint(g);
    }
}

// The waveform view of one of those hours, every silence cut, in the same pixels.
void paintTheWaveView(benchmark::State& state)
{
    SnapshotHost host;
    host.display.hasRegion = true;
    host.display.name = "hour";
    host.display.envelope = speechHour(2026);
    host.display.segments = cutEverySilence(*host.display.envelope);
    host.display.regionEnd = hourSamples;
    host.display.sampleRate = rate;
    VornWaveView view(host);
    view.stopTimer();
    view.setSize(width, height);
    view.setDisplay(host.getDisplay(), true);
    juce::Image image(juce::Image::ARGB, width, height, true, juce::SoftwareImageType());
    for (int warm = 0; warm < 2; ++warm) // its column caches, then its kept picture
    {
        juce::Graphics g(image);
        view.paint(g);
    }
    for (auto _ : state)
    {
        juce::Graphics g(image);
        view.paint(g);
    }
}

BENCHMARK(paintTheTrack)
    ->Args({0, 0})
    ->Args({1, 0})
    ->Args({0, 1})
    ->Args({1, 1})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(paintTheWaveView)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    const juce::ScopedJuceInitialiser_GUI juce;
    return runWithRatios(argc, argv,
                         {{"paintTheTrack/0/0", "paintTheWaveView", 2.0},
                          {"paintTheTrack/1/0", "paintTheWaveView", 2.0},
                          {"paintTheTrack/0/1", "paintTheWaveView", 8.0},
                          {"paintTheTrack/1/1", "paintTheWaveView", 8.0}});
}
