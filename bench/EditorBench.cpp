// One tick of the editor's 66 ms poll plus a full repaint of the window at 700 x 666, with an
// hour-long analysed clip on display. Its CPU time is reported against the 66 ms tick, which a
// busy machine cannot stretch; the wall-clock time is printed beside it. Target: under 5 % of
// the tick. Then a second of the same editor left idle, against one whole repaint measured in
// the same run: under a tenth of it.
#include "ara/ObjectsByRef.h"
#include "ara/VornAudioSource.h"
#include "ara/VornDocumentController.h"
#include "editor/VornEditor.h"
#include "platform/ara/host/Document.h"
#include "processor/InProcessEntry.h"
#include "processor/PluginProcessor.h"

#include "bench/RatioReporter.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <thread>

namespace
{

constexpr double rate = 48000.0;
constexpr double hour = 3600.0;

// Speech-like: two seconds of sound, then a pause of one to three seconds, over a quiet hiss.
class HourOfSpeech : public arahost::AudioProvider
{
public:
    int getNumChannels() const override { return 1; }
    double getSampleRate() const override { return rate; }
    juce::int64 getNumSamples() const override { return static_cast<juce::int64>(hour * rate); }
    bool read(float* const* channels, juce::int64 position, int count) override
    {
        for (int i = 0; i < count; ++i)
        {
            const auto p = position + i;
            const auto second = p / static_cast<juce::int64>(rate);
            const auto phrase = second % (3 + (second / 5) % 3);
            const bool sound = phrase < 2;
            channels[0][i] = (sound ? 0.3f : 0.002f) * ((p % 96) < 48 ? 1.0f : -1.0f);
        }
        return true;
    }
};

// A host document with the hour on one instance's track, analysed, and that instance's editor.
struct Session
{
    Session()
    {
        controller()->setClock([this] { return now; });
        arahost::SourceOptions options;
        options.name = juce::String("An hour");
        options.audio = std::make_shared<HourOfSpeech>();
        const auto source = document.createSource(options);
        document.enableSampleAccess(source, true);
        const auto modification = document.createModification(source);
        arahost::RegionOptions where;
        where.durationInPlaybackTime = where.durationInModificationTime = hour;
        const auto region = document.createRegion(modification, where);
        document.bind(vornentry::binding(processor), {true, false, true})
            ->addToPlaybackRenderer(region);

        auto* plugInSource = vornara::objectOf(document.plugInRef(source));
        now += vornara::VornDocumentController::quietPeriodMs;
        for (int tick = 0; tick < 5; ++tick)
            controller()->timerCallback();
        while (*plugInSource->reading)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        controller()->timerCallback(); // segments

        editor.reset(dynamic_cast<VornEditor*>(processor.createEditor()));
        editor->setSize(700, 666);
        editor->getContent().timerCallback();
    }

    vornara::VornDocumentController* controller()
    {
        return vornara::controllerOf(document.getControllerRef());
    }

    juce::uint32 now = 1000;
    arahost::Document document{createARAFactory()};
    VornProcessor processor; // goes before the document
    std::unique_ptr<VornEditor> editor;
};

Session& session()
{
    static Session s;
    return s;
}

void editorTickAndRepaint(benchmark::State& state)
{
    auto& editor = *session().editor;
    if (!editor.getContent().getDisplay().hasRegion ||
        editor.getContent().getDisplay().segments == nullptr)
        state.SkipWithError("the hour was not analysed");
    juce::Image image(juce::Image::ARGB, 700, 666, true, juce::SoftwareImageType());
    for (auto _ : state)
    {
        editor.getContent().timerCallback();
        juce::Graphics g(image);
        editor.paintEntireComponent(g, true);
        benchmark::DoNotOptimize(image.getPixelAt(350, 200));
    }
}

// Collects what the editor asks to have repainted, as a window would before its next paint.
struct DirtyRegion : juce::CachedComponentImage
{
    void paint(juce::Graphics&) override {}
    bool invalidateAll() override
    {
        areas.add(component->getLocalBounds());
        return false;
    }
    bool invalidate(const juce::Rectangle<int>& area) override
    {
        areas.add(area);
        return false;
    }
    void releaseResources() override {}

    juce::Component* component = nullptr;
    juce::RectangleList<int> areas;
};

// The baseline of the idle editor: one repaint of the whole window.
void editorWholeRepaint(benchmark::State& state)
{
    auto& editor = *session().editor;
    juce::Image image(juce::Image::ARGB, 700, 666, true, juce::SoftwareImageType());
    for (auto _ : state)
    {
        juce::Graphics g(image);
        editor.paintEntireComponent(g, true);
        benchmark::DoNotOptimize(image.getPixelAt(350, 200));
    }
}

// One second of an open editor with nothing playing and nothing touched: its 15 ticks, the
// waveform view's frames while its timer runs, and after each tick the paint of what it asked
// to repaint.
void idleEditorSecond(benchmark::State& state)
{
    auto& editor = *session().editor;
    auto& content = editor.getContent();
    auto* dirty = new DirtyRegion;
    dirty->component = &editor;
    editor.setVisible(true);
    editor.setCachedComponentImage(dirty);
    juce::Image image(juce::Image::ARGB, 700, 666, true, juce::SoftwareImageType());
    const auto paintDirty = [&]
    {
        if (dirty->areas.isEmpty())
            return;
        juce::Graphics g(image);
        g.reduceClipRegion(dirty->areas);
        dirty->areas.clear();
        editor.paintEntireComponent(g, true);
    };
    content.timerCallback();
    paintDirty();
    for (auto _ : state)
        for (int tick = 0; tick < 15; ++tick)
        {
            content.timerCallback();
            for (int frame = 0; frame < 4 && content.wave.isTimerRunning(); ++frame)
                content.wave.timerCallback();
            paintDirty();
        }
    editor.setCachedComponentImage(nullptr);
}

BENCHMARK(editorTickAndRepaint)->Unit(benchmark::kMillisecond);
BENCHMARK(editorWholeRepaint)->Unit(benchmark::kMillisecond);
BENCHMARK(idleEditorSecond)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    // Settings and the log go to a scratch folder, never the user's.
    const juce::TemporaryFile home(juce::File(), juce::TemporaryFile::useHiddenFile);
    home.getFile().createDirectory();
    for (const auto* variable : {"HOME", "XDG_CONFIG_HOME", "XDG_STATE_HOME", "XDG_MUSIC_DIR"})
        setenv(variable, home.getFile().getFullPathName().toRawUTF8(), 1);
    int result = 0;
    {
        const juce::ScopedJuceInitialiser_GUI juce;
        // An idle second must cost less than a tenth of one whole repaint, and under 1 % of
        // the second.
        result =
            runWithRatios(argc, argv, {{"idleEditorSecond", "editorWholeRepaint", 0.1}},
                          {{"editorTickAndRepaint", 0.066, 0.05}, {"idleEditorSecond", 1.0, 0.01}});
        session().editor.reset();
    }
    return result;
}
