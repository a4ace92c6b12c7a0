#include "tests/waveview/WaveViewFixture.h"
#include "waveview/WaveColumns.h"

using namespace wavetest;

namespace
{

// One row of the table. Both expected lists need count entries, as the test indexes them by
// column.
struct ColumnCase
{
    const char* name;
    std::vector<float> levels;
    std::vector<vorn::Segment> segments; // used when hasSegments
    // Tells a missing list, passed as null, from a list that is present but empty.
    bool hasSegments;
    long long regionStart; // source samples
    double from, to;       // seconds from the region's start
    int count;
    std::vector<float> expectedLevels;
    std::vector<bool> expectedKept;
};

} // namespace

// A column's level is the highest among the steps it covers. Past the clip's end, 8 ms over 4
// columns is two steps each: 0.1 and 0.9 give 0.9, 0.2 and 0.4 give 0.4, and the last two find
// nothing and give 0. A column is kept when at least half its samples lie in segments, added up
// over segments: 12 and 12 of 48 is enough, 23 is not.
TEST(Columns, FollowTheColumnRules)
{
    // One step lasts one millisecond in these cases, so the ranges below can be read as numbers of
    // steps.
    const auto ms = 0.001;
    const ColumnCase cases[] = {
        // Eight columns over two steps: each column still spans a whole step.
        {"narrower than one step",
         {0.1f, 0.2f, 0.3f},
         {},
         false,
         0,
         0.0,
         2 * ms,
         8,
         {0.1f, 0.1f, 0.1f, 0.1f, 0.2f, 0.2f, 0.2f, 0.2f},
         std::vector<bool>(8, false)},
        {"past the clip's end",
         {0.1f, 0.9f, 0.2f, 0.4f},
         {},
         false,
         0,
         0.0,
         8 * ms,
         4,
         {0.9f, 0.4f, 0.0f, 0.0f},
         std::vector<bool>(4, false)},
        {"before the source's start",
         {0.7f, 0.3f},
         {},
         false,
         0,
         -2 * ms,
         2 * ms,
         4,
         {0.0f, 0.0f, 0.7f, 0.3f},
         std::vector<bool>(4, false)},
        {"the region's offset in its source",
         {0.1f, 0.2f, 0.3f, 0.4f},
         {},
         false,
         2 * samplesPerStep,
         0.0,
         2 * ms,
         2,
         {0.3f, 0.4f},
         {false, false}},
        // One step is 48 samples: 24 of them kept is exactly half.
        {"kept at exactly half",
         {0.5f, 0.5f},
         {{0, 24}, {72, 96}},
         true,
         0,
         0.0,
         2 * ms,
         2,
         {0.5f, 0.5f},
         {true, true}},
        {"kept just under half",
         {0.5f, 0.5f},
         {{0, 23}, {73, 96}},
         true,
         0,
         0.0,
         2 * ms,
         2,
         {0.5f, 0.5f},
         {false, false}},
        {"half from two segments",
         {0.5f},
         {{0, 12}, {20, 32}},
         true,
         0,
         0.0,
         1 * ms,
         1,
         {0.5f},
         {true}},
        {"no segment list",
         {0.5f, 0.5f},
         {},
         false,
         0,
         0.0,
         2 * ms,
         2,
         {0.5f, 0.5f},
         {false, false}},
        {"an empty range",
         {0.5f, 0.5f},
         {{0, 96}},
         true,
         0,
         1 * ms,
         1 * ms,
         2,
         {0.0f, 0.0f},
         {false, false}},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        const auto envelope = envelopeOf(c.levels);
        const auto columns =
            vornwave::computeColumns(*envelope, c.hasSegments ? &c.segments : nullptr, rate,
                                     c.regionStart, c.from, c.to, c.count);
        // Fatal, so the loop below can't index past the expected lists when the size is wrong.
        ASSERT_EQ(columns.size(), static_cast<size_t>(c.count));
        for (size_t i = 0; i < columns.size(); ++i)
        {
            EXPECT_FLOAT_EQ(columns[i].level, c.expectedLevels[i]) << "column " << i;
            EXPECT_EQ(columns[i].kept, c.expectedKept[i]) << "column " << i;
        }
    }
}

// Keeps its own shared pointers to what the view displays, so a test can alter the data behind the
// view's back or swap one part while holding the other.
class ColumnCache : public WaveViewTest
{
protected:
    // The envelope behind the display, changed in place to tell a cached result from a new one.
    std::shared_ptr<vorn::Envelope> envelope = constantEnvelope(10.0, 0.5f);
    std::shared_ptr<const std::vector<vorn::Segment>> segments = segmentsOf({{0, 48000}});
    // Belongs to the test and is passed in by hand, apart from the caches the view fills when it
    // paints.
    VornWaveView::Cache cache;

    ColumnCache() { show(clipDisplay(envelope, segments)); }

    float firstLevel() { return view.columnsFor(cache, 0.0, 10.0, 100).front().level; }
};

TEST_F(ColumnCache, ReturnsTheSameColumnsForTheSameKeyWithoutComputing)
{
    const auto& first = view.columnsFor(cache, 0.0, 10.0, 100);
    // The object stays the same, so the key does too; computing again would give 0.25.
    std::fill(envelope->levels.begin(), envelope->levels.end(), 0.25f);
    const auto& second = view.columnsFor(cache, 0.0, 10.0, 100);
    // The address could match even if the same vector had been filled again, so the old level
    // below is what shows that nothing was computed.
    EXPECT_EQ(&first, &second);
    EXPECT_FLOAT_EQ(second.front().level, 0.5f);
}

TEST_F(ColumnCache, ComputesAgainWhenAnyPartOfTheKeyChanges)
{
    struct Change
    {
        const char* name;
        std::function<void()> apply;
        double from, to;
        int count;
    };
    const Change changes[] = {
        {"new envelope", [&] { show(clipDisplay(envelopeOf(envelope->levels), segments)); }, 0.0,
         10.0, 100},
        {"new range", [] {}, 0.0, 5.0, 100},
        {"new width", [] {}, 0.0, 10.0, 99},
    };
    for (const auto& c : changes)
    {
        SCOPED_TRACE(c.name);
        show(clipDisplay(envelope, segments));
        std::fill(envelope->levels.begin(), envelope->levels.end(), 0.5f);
        view.columnsFor(cache, 0.0, 10.0, 100);
        std::fill(envelope->levels.begin(), envelope->levels.end(), 0.25f);
        c.apply();
        EXPECT_FLOAT_EQ(view.columnsFor(cache, c.from, c.to, c.count).front().level, 0.25f);
    }
}

// The levels depend on the envelope alone. A new segment list, as every change of a trim
// control brings, sorts the columns into kept and cut again without scanning the levels, which
// for a long clip is what made every change stall the editor.
TEST_F(ColumnCache, ANewSegmentListSortsTheColumnsAgainWithoutScanningTheLevels)
{
    EXPECT_TRUE(view.columnsFor(cache, 0.0, 10.0, 100).front().kept);
    std::fill(envelope->levels.begin(), envelope->levels.end(), 0.25f);

    show(clipDisplay(envelope, segmentsOf({{48000 * 5, 48000 * 10}})));
    const auto& columns = view.columnsFor(cache, 0.0, 10.0, 100);
    EXPECT_FLOAT_EQ(columns.front().level, 0.5f) << "the levels were scanned again";
    EXPECT_FALSE(columns.front().kept);
    EXPECT_TRUE(columns.back().kept);
    const auto fresh = vornwave::computeColumns(
        *envelope, segmentsOf({{48000 * 5, 48000 * 10}}).get(), rate, 0, 0.0, 10.0, 100);
    for (size_t i = 0; i < columns.size(); ++i)
        EXPECT_EQ(columns[i].kept, fresh[i].kept) << i;

    show(clipDisplay(envelope, nullptr));
    EXPECT_FALSE(view.columnsFor(cache, 0.0, 10.0, 100).back().kept);
}

// Two clips cut from one recording share its envelope and segment list; the same length at
// another place in the recording must not show the first clip's columns.
TEST_F(ColumnCache, ComputesAgainForAnotherClipOfTheSameRecording)
{
    // With 48 samples to a step at 48000 samples a second, 5000 levels are the first five seconds.
    // The recording is loud in its first half and 0.5 in its second.
    std::fill(envelope->levels.begin(), envelope->levels.begin() + 5000, 0.9f);
    auto first = clipDisplay(envelope, segments);
    first.regionEnd = 5 * 48000;
    show(first);
    EXPECT_FLOAT_EQ(view.columnsFor(cache, 0.0, 5.0, 50).front().level, 0.9f);

    auto second = first;
    // The envelope, the segments, the requested range and the count all stay as they were; only
    // the place in the recording moves. A result of 0.9 would be the first clip's.
    second.regionStart = 5 * 48000;
    second.regionEnd = 10 * 48000;
    show(second);
    EXPECT_FLOAT_EQ(view.columnsFor(cache, 0.0, 5.0, 50).front().level, 0.5f);
}

// A freed segment list's memory is soon reused for the next one; the cache must not take the
// newcomer for the list it computed from.
TEST_F(ColumnCache, ComputesAgainForANewListAtAFreedListsAddress)
{
    // Raw storage for one list, so the test decides which address a new list gets instead of
    // leaving it to the heap.
    struct Slot
    {
        alignas(std::vector<vorn::Segment>) unsigned char bytes[sizeof(std::vector<vorn::Segment>)];
        bool used = false;
    };
    // The second slot is needed when something still holds the first list as the next one is made.
    Slot slots[2];
    // Like an allocator: the first free slot takes the new list.
    const auto listIn = [&](std::vector<vorn::Segment> s)
    {
        auto& slot = slots[0].used ? slots[1] : slots[0];
        slot.used = true;
        auto* list = new (slot.bytes) std::vector<vorn::Segment>(std::move(s));
        return std::shared_ptr<const std::vector<vorn::Segment>>(
            list,
            [&slot](const std::vector<vorn::Segment>* p)
            {
                // The list was built with placement new, so its destructor is called by hand and
                // the bytes are only marked free for the next list.
                p->~vector();
                slot.used = false;
            });
    };

    // 480000 samples are the full ten seconds, so each column is kept.
    show(clipDisplay(envelope, listIn({{0, 480000}})));
    EXPECT_TRUE(view.columnsFor(cache, 0.0, 10.0, 10).front().kept);

    show(clipDisplay(envelope, nullptr)); // the first list is released here
    // Takes the first slot again if the old list is gone. It is empty, so a column still marked as
    // kept would come from the old list.
    show(clipDisplay(envelope, listIn({})));
    EXPECT_FALSE(view.columnsFor(cache, 0.0, 10.0, 10).front().kept);
    // The display and the cache outlive the slots, which are local. Letting go here makes sure the
    // deleters, which write to a slot, run while it still exists.
    show(clipDisplay(envelope, nullptr));
    cache = {};
}

TEST_F(ColumnCache, PanningComputesOnlyTheWaveformColumns)
{
    // Zooming in first leaves room for the drag to move the visible range.
    view.zoomBy(4.0);
    // Fills both of the view's caches while the level is still 0.5.
    paintView(view);
    std::fill(envelope->levels.begin(), envelope->levels.end(), 0.25f);

    // Drags 100 pixels to the left, which changes the waveform's range but not the overview's.
    press(400.0f, 150.0f);
    drag(300.0f, 150.0f);
    release(300.0f, 150.0f);
    paintView(view);

    EXPECT_FLOAT_EQ(view.getWaveCache().columns.front().level, 0.25f);
    // Still 0.5, as the overview's key stayed the same and its columns were not computed again.
    EXPECT_FLOAT_EQ(view.getOverviewCache().columns.front().level, 0.5f);
}
