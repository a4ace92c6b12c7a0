/*
 * Checks how clip controls are saved into a project's archive and restored from it. The helpers
 * write the expected layout by hand: a count, that many records, then an optional extension. A
 * layout change therefore shows even when storing and restoring still agree with each other. The
 * tests make clips with fixed persistent IDs, store or hand-build an archive, restore it and look
 * at the plug-in's own modification objects. Because restoring finds clips by ID, the same archive
 * also works in a second document whose clips carry those IDs.
 */
#include "ara/ObjectsByRef.h"
#include "tests/support/DocumentFixture.h"
#include "tests/support/SameControls.h"
#include "tests/support/StoredControlCases.h"

#include <map>

namespace
{

using Archive = vorntest::DocumentFixture;

// Takes ints so that a test can list values such as 0xc2, which would not fit a signed char
// without narrowing; each is cast to one byte.
juce::MemoryBlock bytes(std::initializer_list<int> values)
{
    juce::MemoryBlock block;
    for (const int v : values)
    {
        const auto b = static_cast<char>(v);
        block.append(&b, 1);
    }
    return block;
}

// One record in the archive's layout.
void appendRecord(juce::MemoryOutputStream& out, const char* id, int version,
                  const vorn::Controls& c)
{
    // The extra byte is the terminating zero, which is how a reader finds the end of an ID of any
    // length. A record thus takes the ID's length + 1 + 4 + 20 + 3 bytes: 29 for "a".
    out.write(id, std::strlen(id) + 1);
    out.writeInt(version);
    for (const float f : {c.thresholdDb, c.preRollMs, c.tailMs, c.gapMs, c.fadeMs})
        out.writeFloat(f);
    out.writeByte(c.allSilences ? 1 : 0);
    out.writeByte(c.trimOn ? 1 : 0);
    out.writeByte(c.slices ? 1 : 0);
}

struct ExtensionEntry
{
    // Not owned: the text must outlive the entry, as the literals used here do.
    const char* id;
    float depthDb;
    bool roomTone = false;
};

// The controls that follow the records: one entry per clip, with a payload of length bytes
// (the depth, the room tone when the length has room for it, then zeros standing for fields
// of later builds).
void appendExtension(juce::MemoryOutputStream& out, const std::vector<ExtensionEntry>& entries,
                     int length = 5)
{
    out.writeInt64(static_cast<juce::int64>(entries.size()));
    for (const auto& entry : entries)
    {
        out.write(entry.id, std::strlen(entry.id) + 1);
        // Counts only the payload that follows, not the ID or this number itself. It must be at
        // least 4, since the depth is written whatever the length.
        out.writeInt(length);
        out.writeFloat(entry.depthDb);
        if (length > 4)
            out.writeByte(entry.roomTone ? 1 : 0);
        // The depth and the room tone fill the first 5 bytes, so a length of 11 adds six zeros,
        // while 4 and 5 add none.
        for (int i = 5; i < length; ++i)
            out.writeByte(0);
    }
}

// What a build from before the extension reads: the count and whole records, nothing after.
std::map<juce::String, vorn::Controls> readAsBefore(const juce::MemoryBlock& archive)
{
    // Reads the block in place without copying it, so the archive must stay alive while the stream
    // is in use.
    juce::MemoryInputStream in(archive, false);
    std::map<juce::String, vorn::Controls> read;
    for (auto count = in.readInt64(); count > 0; --count)
    {
        juce::MemoryOutputStream id;
        // A stream at its end gives 0 for a byte, so this loop also stops on an archive that is
        // cut short.
        for (char ch = in.readByte(); ch != 0; ch = in.readByte())
            id.writeByte(ch);
        EXPECT_EQ(in.readInt(), 1);
        vorn::Controls c;
        for (auto* f : {&c.thresholdDb, &c.preRollMs, &c.tailMs, &c.gapMs, &c.fadeMs})
            *f = in.readFloat();
        c.allSilences = in.readByte() != 0;
        c.trimOn = in.readByte() != 0;
        c.slices = in.readByte() != 0;
        // Running out of bytes is right only after the last record; with more still counted, the
        // archive promised too much. Bytes left after the last record are an extension and stay
        // unread.
        EXPECT_FALSE(in.isExhausted() && count > 1);
        read[id.toString()] = c;
    }
    return read;
}

// Takes the document as a parameter because one test also adds clips to a second document. The ID
// is what ties a record to its clip.
arahost::Modification addClip(arahost::Document& doc, arahost::Source source, const char* id)
{
    arahost::ModificationOptions options;
    options.persistentId = id;
    return doc.createModification(source, options);
}

// The size is 8 for the count, 4 for "abc" and its zero, 4 for the version, 20 for five floats and
// 3 for the flags. A clip with default depth and room tone adds no extension.
TEST_F(Archive, OneDefaultClipIsThirtyNineBytes)
{
    const auto source = addSource(memoryAudio({{0.5f}}));
    const auto clip = addClip(*document, source, "abc");
    juce::MemoryBlock archive;
    ASSERT_TRUE(document->store(archive, {std::vector<arahost::Modification>{clip}, -1}));
    EXPECT_EQ(archive, bytes({0x01, 0,    0,    0,    0,    0,    0,    0,    0x61, 0x62,
                              0x63, 0x00, 0x01, 0,    0,    0,    0x00, 0x00, 0x34, 0xc2,
                              0x00, 0x00, 0x20, 0x41, 0x00, 0x00, 0x16, 0x43, 0x00, 0x00,
                              0x48, 0x43, 0x00, 0x00, 0xa0, 0x40, 0x00, 0x01, 0x00}));
}

TEST_F(Archive, StoresTheFiltersClipsInTheFiltersOrderAndRestoresThem)
{
    const auto source = addSource(memoryAudio({{0.5f}}));
    const auto a = addClip(*document, source, "a");
    const auto b = addClip(*document, source, "b");
    // Stays out of the filter below, so it must be missing from the archive and untouched after
    // the restore.
    addClip(*document, source, "c");
    vorn::Controls ca, cb;
    ca.thresholdDb = -20.0f;
    ca.slices = true;
    cb.gapMs = 900.0f;
    cb.allSilences = true;
    cb.trimOn = false;
    plugIn(a)->setControls(ca);
    plugIn(b)->setControls(cb);

    juce::MemoryBlock archive;
    // The filter names b before a, the reverse of their creation, so the comparison below fails if
    // the document's order is used instead. The -1 leaves the write without a forced failure.
    ASSERT_TRUE(document->store(archive, {std::vector<arahost::Modification>{b, a}, -1}));
    juce::MemoryOutputStream expected;
    expected.writeInt64(2);
    appendRecord(expected, "b", 1, cb);
    appendRecord(expected, "a", 1, ca);
    EXPECT_EQ(archive, expected.getMemoryBlock());

    // Into a new project whose clips carry the same IDs.
    arahost::Document reopened(createARAFactory());
    arahost::SourceOptions options;
    options.audio = memoryAudio({{0.5f}});
    const auto source2 = reopened.createSource(options);
    const auto a2 = addClip(reopened, source2, "a");
    const auto b2 = addClip(reopened, source2, "b");
    const auto c2 = addClip(reopened, source2, "c");
    reopened.beginEditing();
    EXPECT_TRUE(reopened.restore(archive));
    reopened.endEditing();
    auto* ma = vornara::objectOf(reopened.plugInRef(a2));
    auto* mb = vornara::objectOf(reopened.plugInRef(b2));
    auto* mc = vornara::objectOf(reopened.plugInRef(c2));
    EXPECT_EQ(ma->thresholdDb, -20.0f);
    EXPECT_TRUE(ma->slices);
    EXPECT_EQ(mb->gapMs, 900.0f);
    EXPECT_FALSE(mb->trimOn);
    // A new clip starts at version 1 and a restored record raises it once, however many controls
    // it changes.
    EXPECT_EQ(ma->controlsVersion, 2);
    EXPECT_EQ(mc->controlsVersion, 1) << "not in the archive";
}

// Skipping a record is not a failure: the restore still returns true. The record for "b" comes
// after one of version 2, so it arrives intact only if the skipped record is read past to its end.
TEST_F(Archive, RecordsOfAnotherVersionOrAnUnmappedIdAreSkipped)
{
    const auto source = addSource(memoryAudio({{0.5f}}));
    const auto a = addClip(*document, source, "a");
    const auto b = addClip(*document, source, "b");
    vorn::Controls changed;
    changed.thresholdDb = -11.0f;

    juce::MemoryOutputStream archive;
    archive.writeInt64(3);
    appendRecord(archive, "a", 2, changed);
    appendRecord(archive, "b", 1, changed);
    appendRecord(archive, "nobody", 1, changed);
    EXPECT_TRUE(document->restore(archive.getMemoryBlock()));
    EXPECT_EQ(plugIn(a)->thresholdDb, -45.0f);
    EXPECT_EQ(plugIn(a)->controlsVersion, 1);
    EXPECT_EQ(plugIn(b)->thresholdDb, -11.0f);

    // A mapping that leaves "b" out restores nothing into it.
    plugIn(b)->setControls({});
    arahost::RestoreOptions onlyA;
    onlyA.modificationMapping =
        std::vector<std::pair<juce::String, arahost::Modification>>{{"a", a}};
    EXPECT_TRUE(document->restore(archive.getMemoryBlock(), onlyA));
    EXPECT_EQ(plugIn(b)->thresholdDb, -45.0f);
}

// A project is anyone's bytes: a saved value beyond its knob's range comes back as the nearer end,
// one that is not finite as the usual default.
TEST_F(Archive, StoredControlsAreLimitedToTheirRanges)
{
    const auto source = addSource(memoryAudio({{0.5f}}));
    const auto a = addClip(*document, source, "a");
    for (const auto& c : vorntest::storedControlCases())
    {
        vorn::Controls stored;
        stored.*(c.field) = static_cast<float>(c.stored);
        juce::MemoryOutputStream archive;
        archive.writeInt64(1);
        appendRecord(archive, "a", 1, stored);
        // The record has no place for the depth, so the extension carries it; this way every case
        // in the table reaches the restore, whichever field it changes.
        appendExtension(archive, {{"a", stored.depthDb}});
        EXPECT_TRUE(document->restore(archive.getMemoryBlock())) << c.name;
        EXPECT_EQ(plugIn(a)->getControls().*(c.field), c.expected) << c.name;
    }
}

// A project saved before depth and room tone opens as silence and saves the same bytes again; one
// saved now with them opens with them here, and a build from before reads every record of it
// whole.
TEST_F(Archive, DepthAndRoomToneTravelWithTheClipAndOlderArchivesStayReadable)
{
    const auto source = addSource(memoryAudio({{0.5f}}));
    const auto a = addClip(*document, source, "a");
    const auto b = addClip(*document, source, "b");
    vorn::Controls ca, cb;
    ca.thresholdDb = -30.0f;
    cb.allSilences = true;
    juce::MemoryOutputStream old;
    old.writeInt64(2);
    appendRecord(old, "a", 1, ca);
    appendRecord(old, "b", 1, cb);
    // Gives the clip a depth and room tone that the old archive knows nothing of. The restore has
    // to clear them, not merely leave them alone.
    plugIn(a)->setControls(
        []
        {
            vorn::Controls c;
            c.depthDb = -6.0f;
            c.roomTone = true;
            return c;
        }());

    ASSERT_TRUE(document->restore(old.getMemoryBlock()));
    EXPECT_TRUE(vorntest::sameControls(plugIn(a)->getControls(), ca)) << "depth back to off";
    EXPECT_TRUE(vorntest::sameControls(plugIn(b)->getControls(), cb));
    const std::vector<arahost::Modification> both{a, b};
    juce::MemoryBlock resaved;
    ASSERT_TRUE(document->store(resaved, {both, -1}));
    // With no depth or room tone set on either clip, no extension is written at all, not even an
    // empty count.
    EXPECT_EQ(resaved, old.getMemoryBlock());

    auto deep = ca;
    deep.depthDb = -18.0f;
    plugIn(a)->setControls(deep);
    auto filled = cb;
    filled.roomTone = true;
    plugIn(b)->setControls(filled);
    juce::MemoryBlock fresh;
    ASSERT_TRUE(document->store(fresh, {both, -1}));
    juce::MemoryOutputStream expected;
    expected.write(old.getData(), old.getDataSize());
    // The extension comes after all the records, so the first part equals the old archive byte for
    // byte. Clip "b" gets an entry for its room tone although its depth is the default.
    appendExtension(expected, {{"a", -18.0f, false}, {"b", vorn::Controls{}.depthDb, true}});
    EXPECT_EQ(fresh, expected.getMemoryBlock());

    const auto before = readAsBefore(fresh);
    ASSERT_EQ(before.size(), 2u);
    EXPECT_TRUE(vorntest::sameControls(before.at("a"), ca)) << "the older build plays silence";
    EXPECT_TRUE(vorntest::sameControls(before.at("b"), cb));

    // Clears both clips so that the values compared below can come only from the archive.
    plugIn(a)->setControls({});
    plugIn(b)->setControls({});
    ASSERT_TRUE(document->restore(fresh));
    EXPECT_TRUE(vorntest::sameControls(plugIn(a)->getControls(), deep));
    EXPECT_TRUE(vorntest::sameControls(plugIn(b)->getControls(), filled));
}

// A later build may add fields to the extension; this one takes the fields it knows and skips
// the rest, takes a shorter entry's fields and leaves the missing ones as they were, and ignores
// an entry for a clip whose record it did not restore.
TEST_F(Archive, LongerAndShorterExtensionEntriesAreReadForWhatTheyHold)
{
    const auto source = addSource(memoryAudio({{0.5f}}));
    const auto a = addClip(*document, source, "a");
    const auto b = addClip(*document, source, "b");
    // At 11 the reader must step over six unknown bytes to find the next entry. At 4 there is no
    // room tone byte, and the clip still has room tone on from the first pass: it ends up off
    // because the record, applied before the entry, puts it back to the default.
    for (const int length : {11, 4})
    {
        SCOPED_TRACE(length);
        juce::MemoryOutputStream archive;
        archive.writeInt64(1);
        appendRecord(archive, "a", 1, {});
        appendExtension(archive, {{"a", -24.0f, true}, {"b", -3.0f, true}}, length);
        EXPECT_TRUE(document->restore(archive.getMemoryBlock()));
        EXPECT_EQ(plugIn(a)->depthDb, -24.0f);
        EXPECT_EQ(plugIn(a)->roomTone, length > 4);
        EXPECT_EQ(plugIn(b)->depthDb, vorn::Controls{}.depthDb);
        EXPECT_FALSE(plugIn(b)->roomTone);
        // Still 1 after both passes: the ignored entry does not even count as a change.
        EXPECT_EQ(plugIn(b)->controlsVersion, 1);
    }
}

// An empty filter gives just the eight-byte count of zero, with no extension after it. That is a
// valid archive, unlike a block of no bytes, which the truncation test expects to fail.
TEST_F(Archive, EmptyArchiveRestoresNothingAndSucceeds)
{
    const auto source = addSource(memoryAudio({{0.5f}}));
    const auto a = addClip(*document, source, "a");
    juce::MemoryBlock archive;
    ASSERT_TRUE(document->store(archive, {std::vector<arahost::Modification>{}, -1}));
    EXPECT_EQ(archive, bytes({0, 0, 0, 0, 0, 0, 0, 0}));
    EXPECT_TRUE(document->restore(archive));
    EXPECT_EQ(plugIn(a)->controlsVersion, 1);
}

// Cut a two-record archive at every byte: whole records before the cut are applied, the cut
// one never (no zeros written into a clip), and the restore reports failure.
TEST_F(Archive, TruncatedArchivesApplyOnlyWholeRecords)
{
    vorn::Controls first, second;
    first.thresholdDb = -21.0f;
    second.thresholdDb = -22.0f;
    juce::MemoryOutputStream out;
    out.writeInt64(2);
    appendRecord(out, "a", 1, first);
    // 8 + 29 = 37 bytes, the first cut at which "a" is whole. The full archive has 66.
    const auto firstEnds = static_cast<int>(out.getDataSize());
    appendRecord(out, "b", 1, second);
    const auto full = out.getMemoryBlock();

    const auto source = addSource(memoryAudio({{0.5f}}));
    const auto a = addClip(*document, source, "a");
    const auto b = addClip(*document, source, "b");
    for (int cut = 0; cut < static_cast<int>(full.getSize()); ++cut)
    {
        // Each cut starts from the defaults, so a value left by the previous cut cannot pass for a
        // restored one.
        plugIn(a)->setControls({});
        plugIn(b)->setControls({});
        // A cut at exactly 37 ends cleanly between records but fails too, since the count still
        // promises a second one.
        EXPECT_FALSE(document->restore(juce::MemoryBlock(full.getData(), static_cast<size_t>(cut))))
            << cut;
        EXPECT_EQ(plugIn(a)->thresholdDb, cut >= firstEnds ? -21.0f : -45.0f) << cut;
        EXPECT_EQ(plugIn(b)->thresholdDb, -45.0f) << cut;
    }
    EXPECT_TRUE(document->restore(full));
    EXPECT_EQ(plugIn(b)->thresholdDb, -22.0f);
}

// The same clip stores successfully between the two failures, so each false comes from the forced
// failure and not from the clip or its archive.
TEST_F(Archive, AFailingReadOrWriteIsReported)
{
    const auto source = addSource(memoryAudio({{0.5f}}));
    const auto a = addClip(*document, source, "a");
    juce::MemoryBlock archive;
    EXPECT_FALSE(document->store(archive, {std::vector<arahost::Modification>{a}, 10}));

    ASSERT_TRUE(document->store(archive, {std::vector<arahost::Modification>{a}, -1}));
    arahost::RestoreOptions failing;
    failing.failReadsFrom = 12;
    EXPECT_FALSE(document->restore(archive, failing));
}

} // namespace
