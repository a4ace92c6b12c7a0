/*
 * Checks the export chip's mouse handling and message, the info line's wording and the version
 * number that tells whether an export is out of date. The chip reaches the outside only through
 * callbacks, which the fixture replaces with recorders, so a test sends mouse events and then
 * reads the counts and lists. ExportVersion is tested apart from the chip, whose tests set the key
 * by hand.
 */
#include "editor/ExportChip.h"
#include "editor/ExportVersion.h"
#include "family/FamilyLookAndFeel.h"
#include "tests/family/KitTestSupport.h"

namespace
{

// A chip whose export and file drag are counted instead of reaching the system.
struct ChipFixture : ::testing::Test
{
    ChipFixture()
    {
        chip.setSize(306, 32);
        chip.ready = true;
        // Returns a copy of result as it stands at the call, so a test sets the outcome before it
        // presses or exports.
        chip.doExport = [this]
        {
            ++writes;
            return result;
        };
        // Read afresh at each call, so assigning key in a test is enough to make the clip count as
        // changed.
        chip.exportKey = [this] { return key; };
        chip.dragFilesOut = [this](const juce::StringArray& files) { drags.push_back(files); };
        chip.reveal = [this](const juce::File& f) { revealed.push_back(f); };
        result.files.add("/music/Vorn/Take 1 vorn.wav");
        result.seconds = 45.0;
        result.playbackStart = 65.3;
    }

    // One press that moves by each of the distances, then the release.
    void press(std::initializer_list<float> distances)
    {
        for (auto d : distances)
            chip.mouseDrag(kittest::mouseAt(chip, 10.0f + d, 10.0f, 10.0f));
        // No mouseDown is sent, so this release is what separates one press from the next.
        chip.mouseUp(kittest::mouseAt(chip, 10.0f, 10.0f, 10.0f));
    }

    ExportChip chip;
    vorn::ExportResult result;
    juce::uint64 key = 1;
    int writes = 0;
    std::vector<juce::StringArray> drags;
    std::vector<juce::File> revealed;
};

TEST_F(ChipFixture, SevenPixelsStartOneDragPerPress)
{
    // Distances are measured from the start of the press and not added up: 3 and then 6 stay below
    // 7.
    press({3.0f, 6.0f});
    EXPECT_EQ(writes, 0);
    EXPECT_TRUE(drags.empty());

    // 6 does nothing, 7 starts the drag, and 12 and 30 belong to the same press, so they start no
    // second one.
    press({6.0f, 7.0f, 12.0f, 30.0f});
    EXPECT_EQ(writes, 1);
    ASSERT_EQ(drags.size(), 1u);
    EXPECT_EQ(drags[0], result.files);
}

TEST_F(ChipFixture, WritesOnlyWhenTheFileWouldChange)
{
    press({8.0f});
    press({8.0f});
    EXPECT_EQ(writes, 1) << "two drags of an unchanged clip write once";
    // The second drag still happens; it has the files of the first export to hand out.
    EXPECT_EQ(drags.size(), 2u);

    key = 2; // a new fade or new segments
    press({8.0f});
    EXPECT_EQ(writes, 2);

    // The Export button writes whatever the key, and drags nothing.
    chip.exportNow();
    EXPECT_EQ(writes, 3);
    EXPECT_EQ(drags.size(), 3u);
}

TEST_F(ChipFixture, NothingToExportWritesAndDragsNothing)
{
    chip.ready = false;
    press({10.0f});
    EXPECT_EQ(writes, 0);
    EXPECT_TRUE(drags.empty());

    // A failed export shows its message and leaves nothing to drag or reveal; the next drag
    // tries again.
    chip.ready = true;
    // Clears the file list too, as a failed export has no files.
    result = {};
    result.error = "Nothing is above the threshold, so there is nothing to export.";
    press({10.0f});
    press({10.0f});
    // The key stays 1 for both presses, so a failed export must not count as having written that
    // key.
    EXPECT_EQ(writes, 2);
    EXPECT_TRUE(drags.empty());
    chip.mouseDoubleClick(kittest::mouseAt(chip, 10.0f, 10.0f));
    EXPECT_TRUE(revealed.empty());
}

TEST_F(ChipFixture, DoubleClickRevealsOnlyAWrittenFile)
{
    chip.mouseDoubleClick(kittest::mouseAt(chip, 10.0f, 10.0f));
    EXPECT_TRUE(revealed.empty());
    chip.exportNow();
    chip.mouseDoubleClick(kittest::mouseAt(chip, 10.0f, 10.0f));
    // An ASSERT, because the next line reads element 0.
    ASSERT_EQ(revealed.size(), 1u);
    EXPECT_EQ(revealed[0].getFullPathName(), result.files[0]);
}

// Rows of the image with ink, counted as bands separated by empty rows: lines of text.
int textLines(const juce::Image& image)
{
    int lines = 0;
    bool inLine = false;
    for (int y = 0; y < image.getHeight(); ++y)
    {
        const auto inked = kittest::ink(image, {0, y, image.getWidth(), 1}) > 0.5;
        // A band is counted at its first inked row: rows of ink, ink, empty, ink bring the count
        // to 1, 1, 1, 2.
        lines += inked && !inLine ? 1 : 0;
        inLine = inked;
    }
    return lines;
}

// The fixture's 306 by 32 is the size the layout gives the chip in a window of 480 by 500.
TEST_F(ChipFixture, TheLongestMessageFitsTwoLinesOfTheSmallestChip)
{
    result = {};
    result.error = "Nothing is above the threshold, so there is nothing to export.";
    chip.exportNow();
    const auto image = kittest::paint(chip);
    const auto lines = textLines(image);
    // At least one line, since a chip that painted no message would pass the other checks.
    EXPECT_GE(lines, 1);
    EXPECT_LE(lines, 2);
    EXPECT_EQ(kittest::ink(image, {0, 0, 6, 32}), 0.0) << "drawn inside the 6-pixel margins";
    EXPECT_EQ(kittest::ink(image, {300, 0, 6, 32}), 0.0);
}

TEST(ExportInfoLine, LengthAndWhereToDrop)
{
    // 65.3 s splits into 1 minute and 5.3 s, and 9.96 rounds to 10.0. Zero is a real place to drop
    // at; the negative start names none and gets the general hint.
    const std::pair<double, const char*> cases[] = {
        {65.3, "45.0 s   drop at 1:05.3"},
        {9.96, "45.0 s   drop at 0:10.0"},
        {0.0, "45.0 s   drop at 0:00.0"},
        // Rounded before the minutes are split off: never 0:60.0.
        {59.96, "45.0 s   drop at 1:00.0"},
        {-1.0, "45.0 s   drag into your project"},
    };
    for (const auto& [start, expected] : cases)
    {
        vorn::ExportResult r;
        r.seconds = 45.0;
        r.playbackStart = start;
        EXPECT_EQ(exportInfoLine(r), expected);
    }
}

TEST(ExportVersion, ChangesWithWhatChangesTheFile)
{
    VornDisplay d;
    d.hasRegion = true;
    d.clipId = "take";
    d.envelope = std::make_shared<vorn::Envelope>();
    d.segments = std::make_shared<std::vector<vorn::Segment>>();
    d.regionStart = 100;
    d.regionEnd = 48000;
    ExportVersion version;
    version.update(d);
    const auto base = version.current();
    // Updating with the same display must leave the version alone, or every drag would write
    // again.
    version.update(d);
    EXPECT_EQ(version.current(), base);
    // A new list object at another address; a comparison of segment pointers would take it for a
    // change.
    d.segments = std::make_shared<std::vector<vorn::Segment>>();
    version.update(d);
    EXPECT_EQ(version.current(), base) << "the list follows the controls and the envelope";

    const std::vector<std::pair<const char*, std::function<void(VornDisplay&)>>> changes = {
        {"fade", [](VornDisplay& x) { x.controls.fadeMs = 5.5f; }},
        {"pre-roll", [](VornDisplay& x) { x.controls.preRollMs = 20.0f; }},
        {"tail", [](VornDisplay& x) { x.controls.tailMs = 90.0f; }},
        {"min silence", [](VornDisplay& x) { x.controls.gapMs = 300.0f; }},
        {"mode", [](VornDisplay& x) { x.controls.allSilences = true; }},
        {"threshold", [](VornDisplay& x) { x.controls.thresholdDb = -30.0f; }},
        {"depth", [](VornDisplay& x) { x.controls.depthDb = -20.0f; }},
        {"envelope", [](VornDisplay& x) { x.envelope = std::make_shared<vorn::Envelope>(); }},
        {"start", [](VornDisplay& x) { x.regionStart = 101; }},
        {"end", [](VornDisplay& x) { x.regionEnd = 48001; }},
        {"clip", [](VornDisplay& x) { x.clipId = "another take"; }},
    };
    for (const auto& [name, change] : changes)
    {
        // A fresh version and a fresh copy of the display for each entry, so each change is tested
        // alone. The copy shares the envelope pointer, so the envelope differs only in the entry
        // that replaces it.
        ExportVersion v;
        v.update(d);
        const auto before = v.current();
        auto copy = d;
        change(copy);
        v.update(copy);
        EXPECT_NE(v.current(), before) << name;
    }
}

// A freed envelope's memory is soon reused; the newcomer at its address is another file.
TEST(ExportVersion, ANewEnvelopeAtAFreedOnesAddressCounts)
{
    alignas(vorn::Envelope) unsigned char slot[sizeof(vorn::Envelope)];
    // Builds each envelope in the same stack buffer. The deleter runs only the destructor, since
    // the memory is not from the heap; the buffer is declared before the display, so it outlives
    // the last envelope.
    const auto envelopeInSlot = [&slot]
    {
        return std::shared_ptr<const vorn::Envelope>(
            new (slot) vorn::Envelope(), [](const vorn::Envelope* e) { e->~Envelope(); });
    };
    VornDisplay d;
    d.hasRegion = true;
    d.envelope = envelopeInSlot();
    ExportVersion version;
    version.update(d);
    const auto before = version.current();
    d.envelope = nullptr; // the first envelope is freed here
    // Needs the reset above: assigning directly would build the new envelope over the living one,
    // and releasing the old pointer would then destroy the new object.
    d.envelope = envelopeInSlot();
    version.update(d);
    EXPECT_NE(version.current(), before);
}

} // namespace
