// One tick of the editor's 66 ms poll plus a full repaint of the window at 700 x 666, with an
// hour-long analysed clip on display. Its CPU time is reported against the 66 ms tick, which a
// busy machine cannot stretch; the wall-clock time is printed beside it. Target: under 5 % of
// the tick.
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

BENCHMARK(editorTickAndRepaint)->Unit(benchmark::kMillisecond);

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
        result = runWithRatios(argc, argv, {}, {{"editorTickAndRepaint", 0.066, 0.05}});
        session().editor.reset();
    }
    return result;
}
