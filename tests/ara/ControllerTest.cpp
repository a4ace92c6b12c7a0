/*
 * These tests drive the document as a host would and check how the plug-in's sources and clips
 * respond. They cover the log lines that host calls leave, when a source is marked for reading
 * again, where a new or cloned clip gets its controls, and how an edit cycle shuts out other
 * threads from the processing lock.
 */
#include "common/VornDefaults.h"
#include "tests/support/DocumentFixture.h"

namespace
{

using Controller = vorntest::DocumentFixture;

TEST_F(Controller, LogsWhatTheHostDoesToItsClips)
{
    const auto source = addSource(memoryAudio({{0.5f, 0.25f, 0.0f}}, 44100.0), juce::String("Vox"));
    document->notifyContentChanged(source, ARA::ContentUpdateScopes::samplesAreAffected());
    // A change of notes alone leaves no line, so the expected list has a single "audio changed"
    // entry.
    document->notifyContentChanged(source, ARA::ContentUpdateScopes::notesAreAffected());
    document->enableSampleAccess(source, false);
    const auto unnamed = addSource(memoryAudio({{0.5f}}, 48000.0), std::nullopt);
    juce::ignoreUnused(unnamed);

    // Ends just after "access " with its quote still open; each entry adds "on'" or "off'" to
    // finish it.
    const auto vox =
        juce::String("'Vox', ") + juce::String(44100.0) + " Hz, 1 ch, 3 samples, access ";
    const juce::String expected[] = {
        "document controller created",
        "host created an audio source",
        "host enabled sample access for " + vox + "on'",
        "audio changed in " + vox + "on'",
        "host disabled sample access for " + vox + "off'",
        "host created an audio source",
        "host enabled sample access for '(unnamed)', " + juce::String(48000.0) +
            " Hz, 1 ch, 1 samples, access on'",
    };
    // The 7 has to match the number of entries above, since the array is passed as a bare pointer.
    EXPECT_EQ(logLines(), juce::StringArray(expected, 7));
}

TEST_F(Controller, SampleAccessAndContentChangesMarkTheClipForReading)
{
    const auto source = addSource(memoryAudio({{0.5f, 0.25f}}));
    analyse(source);
    auto* s = plugIn(source);
    ASSERT_FALSE(s->needsReading);

    document->notifyContentChanged(source, ARA::ContentUpdateScopes::notesAreAffected());
    EXPECT_FALSE(s->needsReading) << "samples unchanged";
    document->enableSampleAccess(source, false);
    EXPECT_FALSE(s->needsReading) << "access disabled";
    document->enableSampleAccess(source, true);
    EXPECT_TRUE(s->needsReading) << "access enabled";

    // Clears the mark that enabling access just set; without this the next check would pass
    // whatever the notification did.
    analyse(source);
    document->notifyContentChanged(source, ARA::ContentUpdateScopes::samplesAreAffected());
    EXPECT_TRUE(s->needsReading) << "samples changed";
}

TEST_F(Controller, NewSourceStartsUnread)
{
    const auto source = addSource(memoryAudio({{0.5f}}), juce::String("Take"), false);
    auto* s = plugIn(source);
    EXPECT_TRUE(s->needsReading);
    EXPECT_EQ(s->copyEnvelope(), nullptr);
    EXPECT_EQ(s->copyCache(), nullptr);
    EXPECT_EQ(s->envelopeVersion, 0);
}

TEST_F(Controller, NewClipsStartFromSavedDefaultsAndCopiesFromTheirOriginal)
{
    vorn::Controls saved;
    saved.thresholdDb = -30.0f;
    saved.allSilences = true;
    saved.trimOn = false;
    // Saved before the clip is created, because the new clip takes its starting controls from
    // these defaults.
    vorndefaults::save(saved);

    const auto source = addSource(memoryAudio({{0.5f}}));
    const auto fresh = document->createModification(source);
    auto* m = plugIn(fresh);
    EXPECT_EQ(m->thresholdDb, -30.0f);
    EXPECT_TRUE(m->allSilences);
    EXPECT_TRUE(m->trimOn) << "defaults never switch trimming off";
    EXPECT_EQ(m->controlsVersion, 1);

    auto own = m->getControls();
    own.thresholdDb = -12.0f;
    own.trimOn = false;
    // The clip now differs from the saved defaults in threshold (-12 against -30) and has trimming
    // off, so the clone's values can only have come from the clip.
    m->setControls(own);
    const auto copy = document->cloneModification(fresh);
    EXPECT_EQ(plugIn(copy)->thresholdDb, -12.0f);
    EXPECT_FALSE(plugIn(copy)->trimOn);
    // The clone counts its own versions from 1 instead of carrying on from the original's.
    EXPECT_EQ(plugIn(copy)->controlsVersion, 1);
    EXPECT_EQ(m->thresholdDb, -12.0f) << "the original keeps its own";
}

TEST_F(Controller, EditCyclesHoldTheProcessingLockAgainstRenderers)
{
    // True means the try-lock was obtained. The temporary lock is released at the end of the
    // statement, so it isn't still held when the edit begins.
    EXPECT_TRUE(controller()->getProcessingLock().isLocked());
    document->beginEditing();
    bool lockedDuringEdit = true;
    // Asked from a second thread because the thread that holds the lock for the edit may enter it
    // again. The flag starts as true, so the check passes only if the thread was really refused,
    // and the join makes reading it safe.
    std::thread renderer([&] { lockedDuringEdit = controller()->getProcessingLock().isLocked(); });
    renderer.join();
    EXPECT_FALSE(lockedDuringEdit);
    document->endEditing();
    EXPECT_TRUE(controller()->getProcessingLock().isLocked());
}

} // namespace
