// The waveform view's costs over a one-hour clip at the widest view, 2320 pixels. Targets:
// computing the columns within 1.5x of a plain max-scan over the same envelope, measured in the
// same run; a whole paint with warm caches under a quarter of the view's 16 ms frame, in CPU
// time, as the message thread spends it. Then a change of a control with a day-long clip in
// the editor's view: under 5 ms of CPU time, and under a tenth of computing the day's columns
// anew, measured in the same run.
#include "engine/FindSegments.h"
#include "waveview/VornWaveView.h"

#include "bench/RatioReporter.h"
#include "bench/SnapshotHost.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <random>

namespace
{

constexpr double rate = 48000.0;
constexpr int64_t hourSamples = static_cast<int64_t>(rate) * 3600;
constexpr int widestView = 2320;
constexpr int tallestView = 1208;

// One hour of speech-like levels: sounds of 0.1 to 1.5 s between pauses of 0.05 to 0.8 s.
std::shared_ptr<const vorn::Envelope> speechHour()
{
    static const auto envelope = []
    {
        auto e = std::make_shared<vorn::Envelope>();
        e->sampleRate = rate;
        e->samplesPerStep = vorn::samplesPerStepFor(rate);
        e->numSamples = hourSamples;
        const auto steps = static_cast<size_t>(hourSamples / e->samplesPerStep);
        e->levels.resize(steps);
        std::mt19937 random(2026);
        std::uniform_int_distribution<size_t> sound(100, 1500), pause(50, 800);
        std::uniform_real_distribution<float> loud(0.05f, 0.9f), quiet(0.0f, 0.003f);
        for (size_t k = 0; k < steps;)
        {
            for (size_t end = std::min(steps, k + sound(random)); k < end; ++k)
                e->levels[k] = loud(random);
            for (size_t end = std::min(steps, k + pause(random)); k < end; ++k)
                e->levels[k] = quiet(random);
        }
        return std::shared_ptr<const vorn::Envelope>(std::move(e));
    }();
    return envelope;
}

// What the editor puts beneath the view: an opaque background with a card on it.
struct EditorBackground : juce::Component
{
    EditorBackground() { setOpaque(true); }
    void paint(juce::Graphics& g) override
    {
        g.setGradientFill(juce::ColourGradient(juce::Colours::whitesmoke, 0.0f, 0.0f,
                                               juce::Colours::lightgrey, 0.0f,
                                               static_cast<float>(getHeight()), false));
        g.fillAll();
        g.setColour(juce::Colours::white.withAlpha(0.55f));
        g.fillRoundedRectangle(getLocalBounds().reduced(24).toFloat(), 10.0f);
    }
};

// A view of the hour, every silence cut, the playhead playing in the middle; in the editor's
// place over an opaque background, or on its own (then what lies beneath is unknown).
struct HourView
{
    explicit HourView(bool inEditor)
    {
        if (inEditor)
        {
            background.setSize(widestView + 80, tallestView + 120);
            background.addAndMakeVisible(view);
            view.setTopLeftPosition(40, 94);
        }
        vorn::Settings settings;
        settings.allSilences = true;
        host.display.hasRegion = true;
        host.display.name = "hour";
        host.display.envelope = speechHour();
        host.display.segments = std::make_shared<const std::vector<vorn::Segment>>(
            vorn::findSegments(*host.display.envelope, settings));
        host.display.regionEnd = hourSamples;
        host.display.sampleRate = rate;
        host.display.playhead = {true, true, 1800.0, true};
        view.stopTimer();
        view.setSize(widestView, tallestView);
        view.setDisplay(host.getDisplay(), true);
    }

    SnapshotHost host;
    EditorBackground background;
    VornWaveView view{host};
};

constexpr int64_t daySamples = hourSamples * 24;
constexpr int editorViewWidth = 620; // the view in the editor at its default size
constexpr int editorViewHeight = 274;

// A day of the same speech-like levels, with its segment lists for two Pre-roll settings.
struct Day
{
    Day()
    {
        auto e = std::make_shared<vorn::Envelope>();
        e->sampleRate = rate;
        e->samplesPerStep = vorn::samplesPerStepFor(rate);
        e->numSamples = daySamples;
        const auto& hour = speechHour()->levels;
        e->levels.reserve(hour.size() * 24);
        for (int h = 0; h < 24; ++h)
            e->levels.insert(e->levels.end(), hour.begin(), hour.end());
        envelope = std::move(e);
        vorn::Settings settings;
        settings.allSilences = true;
        for (auto& list : lists)
        {
            list = std::make_shared<const std::vector<vorn::Segment>>(
                vorn::findSegments(*envelope, settings));
            settings.preRollMs += 20.0f;
        }
    }

    std::shared_ptr<const vorn::Envelope> envelope;
    std::shared_ptr<const std::vector<vorn::Segment>> lists[2];
};

Day& day()
{
    static Day d;
    return d;
}

// A change of a trim control with a day-long clip in the editor's view, as the message thread
// meets it: the new segment list arrives, the view takes it and paints it (twice, the second
// keeping its picture).
void controlChangeOnADay(benchmark::State& state)
{
    SnapshotHost host;
    VornWaveView view{host};
    view.stopTimer();
    view.setSize(editorViewWidth, editorViewHeight);
    auto display = host.display;
    display.hasRegion = true;
    display.name = "day";
    display.envelope = day().envelope;
    display.regionEnd = daySamples;
    display.sampleRate = rate;
    display.segments = day().lists[0];
    view.setDisplay(display, true);
    juce::Image image(juce::Image::ARGB, editorViewWidth, editorViewHeight, true,
                      juce::SoftwareImageType());
    int change = 0;
    for (auto _ : state)
    {
        display.segments = day().lists[++change % 2];
        view.setDisplay(display, true);
        for (int paint = 0; paint < 2; ++paint)
        {
            juce::Graphics g(image);
            view.paint(g);
        }
    }
}

// The columns of the whole day for the view and its overview, computed from nothing: what a
// change cost before the levels were kept.
void columnsForADay(benchmark::State& state)
{
    SnapshotHost host;
    VornWaveView view{host};
    view.stopTimer();
    auto display = host.display;
    display.hasRegion = true;
    display.envelope = day().envelope;
    display.segments = day().lists[0];
    display.regionEnd = daySamples;
    display.sampleRate = rate;
    view.setDisplay(display, true);
    for (auto _ : state)
    {
        VornWaveView::Cache wave, overview;
        benchmark::DoNotOptimize(view.columnsFor(wave, 0.0, 86400.0, editorViewWidth).data());
        benchmark::DoNotOptimize(view.columnsFor(overview, 0.0, 86400.0, editorViewWidth).data());
    }
}

void columnsForAnHour(benchmark::State& state)
{
    HourView hour{false};
    for (auto _ : state)
    {
        VornWaveView::Cache cold;
        benchmark::DoNotOptimize(hour.view.columnsFor(cold, 0.0, 3600.0, widestView).data());
    }
}

void maxScanOverAnHour(benchmark::State& state)
{
    const auto& levels = speechHour()->levels;
    for (auto _ : state)
        benchmark::DoNotOptimize(*std::max_element(levels.begin(), levels.end()));
}

// range(0): the hovered control; range(1): 1 in the editor's place, 0 on its own.
void paintWithWarmCaches(benchmark::State& state)
{
    HourView hour{state.range(1) != 0};
    hour.view.setHover(static_cast<int>(state.range(0)), state.range(0) != 0 ? "Min silence" : "");
    juce::Image image(juce::Image::ARGB, widestView, tallestView, true, juce::SoftwareImageType());
    for (int warm = 0; warm < 2; ++warm) // the column caches, then the kept picture
    {
        juce::Graphics g(image);
        hour.view.paint(g);
    }
    for (auto _ : state)
    {
        juce::Graphics g(image);
        hour.view.paint(g);
    }
}

// The floor of any paint of the view: every pixel of it blended once with a translucent colour.
void blendEveryPixelOnce(benchmark::State& state)
{
    juce::Image image(juce::Image::ARGB, widestView, tallestView, true, juce::SoftwareImageType());
    for (auto _ : state)
    {
        juce::Graphics g(image);
        g.setColour(juce::Colours::grey.withAlpha(0.4f));
        g.fillRect(0, 0, widestView, tallestView);
    }
}

BENCHMARK(columnsForAnHour)->Unit(benchmark::kMillisecond);
BENCHMARK(maxScanOverAnHour)->Unit(benchmark::kMillisecond);
// 0: during playback; 4: with Min silence hovered, a mark on every gap of the hour. Then 1: in
// the editor's place, the target; 0: on its own, for comparison.
BENCHMARK(paintWithWarmCaches)
    ->Args({0, 1})
    ->Args({4, 1})
    ->Args({0, 0})
    ->Args({4, 0})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(blendEveryPixelOnce)->Unit(benchmark::kMillisecond);
BENCHMARK(columnsForADay)->Unit(benchmark::kMillisecond);
BENCHMARK(controlChangeOnADay)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    const juce::ScopedJuceInitialiser_GUI juce;
    return runWithRatios(argc, argv,
                         {{"columnsForAnHour", "maxScanOverAnHour", 1.5},
                          {"controlChangeOnADay", "columnsForADay", 0.1}},
                         {{"paintWithWarmCaches/0/1", 0.016, 0.25},
                          {"paintWithWarmCaches/4/1", 0.016, 0.25},
                          {"controlChangeOnADay", 0.005, 1.0}});
}
