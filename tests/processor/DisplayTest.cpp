/*
 * Checks which clip a processor shows in its editor and where control changes and seeks made there
 * end up. The fixture's document gets one source of 10000 samples, ten seconds at 1 kHz; each test
 * binds an instance with three role flags (playback renderer, editor renderer, editor view) and
 * hands regions to its renderers or its selection. findDisplayedRegion picks one region from
 * these, and getDisplay, setControls, seekTo and playheadNow work from that pick. changeControl
 * goes by a clip's id instead, so it does not depend on what is shown.
 */
#include "common/VornDefaults.h"
#include "tests/processor/BoundProcessorFixture.h"
#include "tests/support/LockHolder.h"

namespace
{

class Display : public vorntest::BoundProcessorFixture
{
protected:
    arahost::Source source;
    void SetUp() override
    {
        BoundProcessorFixture::SetUp();
        source = addSource(memoryAudio({std::vector<float>(10000, 0.5f)}), juce::String("Source"));
    }
};

TEST_F(Display, TheHostsSelectionComesFirst)
{
    auto& instance = bind({true, true, true});
    const auto own = addRegion(source, 0.0, 1.0, juce::String("Own"));
    const auto picked = addRegion(source, 2.0, 1.0, juce::String("Picked"));
    instance.addToPlaybackRenderer(own);
    // The playback renderer already holds a region that would be shown without a selection, so the
    // test fails if the renderer is asked first.
    instance.setSelection({picked});
    EXPECT_EQ(processor->findDisplayedRegion(), plugIn(picked));
    EXPECT_EQ(processor->getDisplay().name, "Picked");
}

TEST_F(Display, WithoutASelectionThePlaybackRenderersFirstRegionThenTheEditorRenderers)
{
    auto& instance = bind({true, true, false});
    const auto played = addRegion(source, 0.0, 1.0);
    const auto edited = addRegion(source, 2.0, 1.0);
    // The editor renderer's region goes in first and is shown while it is alone; adding one to the
    // playback renderer afterwards must displace it. The order of preference therefore goes by
    // role and not by which region came first.
    instance.addToEditorRenderer(edited);
    EXPECT_EQ(processor->findDisplayedRegion(), plugIn(edited));
    EXPECT_EQ(processor->allRegions(), std::vector<juce::ARAPlaybackRegion*>{plugIn(edited)});
    instance.addToPlaybackRenderer(played);
    EXPECT_EQ(processor->findDisplayedRegion(), plugIn(played));
}

TEST_F(Display, AnEditorOfNoClipsShowsTheClipTheDocumentPlays)
{
    // With neither renderer role the instance can hold no regions of its own, so what is shown has
    // to come from the document: the region last reported as playing, or else the document's
    // first.
    bind({false, false, true});
    EXPECT_EQ(processor->findDisplayedRegion(), nullptr);
    const auto first = addRegion(source, 0.0, 1.0);
    EXPECT_EQ(processor->findDisplayedRegion(), plugIn(first)) << "the only region";
    const auto second = addRegion(source, 1.0, 1.0);
    const auto third = addRegion(source, 2.0, 1.0);
    EXPECT_EQ(processor->findDisplayedRegion(), plugIn(first)) << "none reported: the first";
    controller()->reportRegion(plugIn(third));
    EXPECT_EQ(processor->findDisplayedRegion(), plugIn(third));
    int elsewhere = 0;
    // The address of an int stands for a region that is not in this document. The report must be
    // matched against the document's own regions; one that matches none falls back to the first
    // and does not keep the third on show.
    controller()->reportRegion(&elsewhere);
    EXPECT_EQ(processor->findDisplayedRegion(), plugIn(first));
    juce::ignoreUnused(second);
}

TEST_F(Display, NothingIsShownUnboundOrWithoutAnEditorViewOrRegions)
{
    processor = std::make_unique<VornProcessor>();
    EXPECT_FALSE(processor->getDisplay().hasRegion);
    // The document now has a region, but the instance below is no editor view and its renderer is
    // empty, so the fallback to the document's first region must not apply.
    addRegion(source, 0.0, 1.0);
    bind({true, false, false});
    const auto display = processor->getDisplay();
    EXPECT_FALSE(display.hasRegion);
    EXPECT_EQ(display.envelope, nullptr);
    EXPECT_FALSE(display.playhead.known);
}

TEST_F(Display, NamesComeFromTheRegionElseTheSourceAndStayAsWritten)
{
    auto& instance = bind({true, false, false});
    // A region without a name and one with an empty name both take the source's name. The last row
    // holds letters outside ASCII, which must be read with fromUTF8 and come back unchanged.
    const std::vector<std::pair<std::optional<juce::String>, juce::String>> table{
        {std::nullopt, "Source"},
        {juce::String(), "Source"},
        {juce::String::fromUTF8("Gesang – Strophe 2 ä"),
         juce::String::fromUTF8("Gesang – Strophe 2 ä")},
    };
    for (const auto& [name, shown] : table)
    {
        const auto region = addRegion(source, 0.0, 1.0, name);
        instance.addToPlaybackRenderer(region);
        EXPECT_EQ(processor->getDisplay().name, shown);
        // The playback renderer's first region is the one shown, so each row's region has to go
        // before the next is added; otherwise every later row would still see the first name.
        document->destroyRegion(region);
    }
}

TEST_F(Display, SnapshotCarriesTheClipsRangeAnalysisAndControls)
{
    auto& instance = bind({true, false, false});
    // The last argument is where the clip starts in its source: 0.0015 s is sample 1.5 at 1 kHz,
    // and 0.004 s more ends it at 5.5. Both ends fall on a half, so the expected 2 and 6 pin down
    // that halves round up. The place on the timeline, 5.0 s, must not enter into it.
    const auto region = addRegion(source, 5.0, 0.004, juce::String("Clip"), 0.0015);
    instance.addToPlaybackRenderer(region);
    auto display = processor->getDisplay();
    EXPECT_TRUE(display.hasRegion);
    EXPECT_EQ(display.sampleRate, 1000.0);
    EXPECT_EQ(display.regionStart, 2); // floor(1.5 + 0.5)
    EXPECT_EQ(display.regionEnd, 6);   // floor(5.5 + 0.5)
    EXPECT_EQ(display.envelope, nullptr);
    EXPECT_EQ(display.segments, nullptr);

    analyse(source);
    display = processor->getDisplay();
    EXPECT_EQ(display.envelope, plugIn(source)->copyEnvelope());
    EXPECT_NE(display.segments, nullptr);
}

// A renderer only tries a clip's data lock: an editor refreshing its picture of a clip it shows
// already must not take it, and must still take a new analysis.
TEST_F(Display, TheClipsAnalysisIsTakenOnlyWhenItIsNew)
{
    auto& instance = bind({true, false, false});
    const auto region = addRegion(source, 0.0, 1.0);
    instance.addToPlaybackRenderer(region);
    analyse(source);
    // This first call may take the data lock to fetch the analysis. Only the refreshes after it,
    // with the same analysis, have to do without.
    const auto shown = processor->getDisplay().envelope;
    ASSERT_NE(shown, nullptr);
    {
        vorntest::LockHolder holder(plugIn(source)->dataLock);
        EXPECT_EQ(processor->getDisplay().envelope, shown);
        EXPECT_FALSE(holder.release()) << "the refresh waited for the clip's data lock";
    }

    document->notifyContentChanged(source, ARA::ContentUpdateScopes::samplesAreAffected());
    analyse(source);
    const auto fresh = plugIn(source)->copyEnvelope();
    // If the second analysis had left the same envelope in place, the check below would pass
    // without proving that a new one is picked up.
    ASSERT_NE(fresh, shown);
    EXPECT_EQ(processor->getDisplay().envelope, fresh);
}

TEST_F(Display, ControlsGoToTheClipTheInstanceAndTheDefaults)
{
    vorn::Controls c;
    c.thresholdDb = -33.0f;
    c.fadeMs = 12.5f;
    c.trimOn = false;

    // No region is in the renderer yet, so the controls have no clip to go to: they are kept by
    // the instance and saved as defaults.
    bind({true, false, false});
    processor->setControls(c);
    EXPECT_EQ(vorndefaults::load().thresholdDb, -33.0f) << "saved with nothing displayed";
    EXPECT_EQ(processor->getDisplay().controls.thresholdDb, -33.0f);

    auto& instance = bind({true, false, false});
    const auto region = addRegion(source, 0.0, 1.0);
    instance.addToPlaybackRenderer(region);
    // Controls belong to the audio modification, not to the region, so the test looks there for
    // what setControls wrote.
    auto* modification = plugIn(region)->getAudioModification<VornAudioModification>();
    const int version = modification->controlsVersion;
    c.thresholdDb = -20.0f;
    processor->setControls(c);
    EXPECT_EQ(processor->getControls().thresholdDb, -20.0f);
    EXPECT_FALSE(processor->getControls().trimOn);
    EXPECT_EQ(modification->fadeMs, 12.5f);
    // One call to setControls counts as one change, however many controls differ.
    EXPECT_EQ(modification->controlsVersion, version + 1);
    EXPECT_EQ(vorndefaults::load().thresholdDb, -20.0f);
}

// A change names its clip: it reaches that clip whichever the host shows by now, leaves the
// clip's other controls alone, and is dropped when the clip has left the document.
TEST_F(Display, AChangeGoesToTheClipItNamesAndOnlyToItsControl)
{
    auto& instance = bind({true, true, true});
    const auto a = addRegion(source, 0.0, 1.0, juce::String("A"));
    const auto b = addRegion(source, 2.0, 1.0, juce::String("B"));
    const auto controlsOf = [this](arahost::Region region)
    { return plugIn(region)->getAudioModification<VornAudioModification>()->getControls(); };
    instance.setSelection({a});
    // The id is taken while A is shown and used again after the selection has moved to B, as an
    // editor would do whose drag outlasts the host's change of selection.
    const auto clipA = processor->getDisplay().clipId;
    processor->changeControl(clipA, [](vorn::Controls& c) { c.thresholdDb = -33.0f; });

    instance.setSelection({b});
    const auto clipB = processor->getDisplay().clipId;
    EXPECT_NE(clipB, clipA);
    processor->changeControl(clipA, [](vorn::Controls& c) { c.tailMs = 321.0f; });
    EXPECT_EQ(controlsOf(a).tailMs, 321.0f);
    // The threshold came from the earlier change. It survives because changeControl edits the
    // clip's current controls and does not write back a whole older set.
    EXPECT_EQ(controlsOf(a).thresholdDb, -33.0f);
    EXPECT_EQ(controlsOf(b).tailMs, vorn::Controls().tailMs);
    EXPECT_EQ(controlsOf(b).thresholdDb, vorn::Controls().thresholdDb);
    EXPECT_EQ(vorndefaults::load().tailMs, 321.0f);

    const auto before = controlsOf(b);
    // An id that matches no clip must not fall back to the clip on show, which is B here.
    processor->changeControl("no such clip", [](vorn::Controls& c) { c.fadeMs = 40.0f; });
    EXPECT_EQ(controlsOf(b).fadeMs, before.fadeMs);
    EXPECT_EQ(processor->getDisplay().controls.fadeMs, before.fadeMs);
}

TEST_F(Display, SeekAsksTheHostForThePositionFromTheClipStart)
{
    auto& instance = bind({true, false, false});
    const auto region = addRegion(source, 7.25, 1.0);
    // The region exists but is not in the renderer, so there is no clip start to count from and no
    // request may go out.
    processor->seekTo(0.0);
    EXPECT_TRUE(document->getPositionRequests().empty()) << "nothing displayed";
    instance.addToPlaybackRenderer(region);
    processor->seekTo(0.0);
    // Half a second into a clip that starts at 7.25 s is 7.75 s on the host's timeline.
    processor->seekTo(0.5);
    EXPECT_EQ(document->getPositionRequests(), (std::vector<double>{7.25, 7.75}));
}

TEST_F(Display, PlayheadAgesWithReportsAndNeverRunsFarAhead)
{
    auto& instance = bind({true, false, false});
    instance.addToPlaybackRenderer(addRegion(source, 2.0, 5.0));
    juce::uint32 nowMs = 100000;
    processor->setClock([&] { return nowMs; });

    EXPECT_FALSE(processor->playheadNow().known);
    // Before any report the playhead counts from 0 s on the timeline, which is 2 s ahead of this
    // clip's start.
    EXPECT_EQ(processor->playheadNow().seconds, -2.0);

    struct Row
    {
        juce::uint32 ageMs;
        bool playing;
        bool recent;
        double seconds;
    };
    // While playing, the position runs on from the last report by its age, but by 0.1 s at most:
    // 50 ms gives 1.05, and 699 ms still gives 1.1. From 700 ms the report is no longer recent, so
    // the position returns to the reported 1.0 and counts as not playing. When stopped, the age
    // adds nothing.
    const std::vector<Row> rows{
        {0, true, true, 1.0},    {50, true, true, 1.05},   {99, true, true, 1.099},
        {100, true, true, 1.1},  {699, true, true, 1.1},   {700, true, false, 1.0},
        {699, false, true, 1.0}, {700, false, false, 1.0}, {5000, true, false, 1.0},
    };
    for (const auto& row : rows)
    {
        controller()->playheadSamples = 3000; // 3 s at 1 kHz: 1 s into the clip
        controller()->playheadSampleRate = 1000.0;
        controller()->playheadPlaying = row.playing;
        controller()->playheadReportMs = nowMs - row.ageMs;
        const auto playhead = processor->playheadNow();
        EXPECT_TRUE(playhead.known);
        EXPECT_EQ(playhead.recent, row.recent) << row.ageMs;
        EXPECT_EQ(playhead.playing, row.playing && row.recent) << row.ageMs;
        EXPECT_NEAR(playhead.seconds, row.seconds, 1e-9) << row.ageMs << " " << row.playing;
    }
}

} // namespace
