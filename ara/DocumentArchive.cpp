// The plug-in's share of the host's project: every clip's trim controls, one fixed-layout record
// per audio modification, little-endian:
//   count (int64), then per record: persistent ID (UTF-8, zero byte), version (int32, 1),
//   threshold, pre-roll, tail, gap, fade (float32 each), all silences, trim on, slices (1 byte
//   each).
// Controls added since follow the records, for old builds to leave unread, and only when some
// clip sets one, so that an archive without them is the same bytes as before:
//   count (int64), then per record: persistent ID (UTF-8, zero byte), payload length (int32),
//   payload: depth (float32), room tone (1 byte). A reader takes the fields it knows and skips
//   the rest; a payload that ends early leaves the later fields as they were.
#include "ara/VornAudioModification.h"
#include "ara/VornDocumentController.h"
#include "engine/ControlRanges.h"

#include <algorithm>
#include <vector>

namespace vornara
{

namespace
{

constexpr int recordVersion = 1;
constexpr int extensionLength = 5;
constexpr int longestExtension = 1 << 16; // more is garbage, not a later layout

// Reads fixed-size fields and remembers whether every byte asked for arrived: a stream that
// simply ends reports no failure of its own, and half a record must never be applied.
class ArchiveReader
{
public:
    explicit ArchiveReader(juce::InputStream& stream) : in(stream) {}

    bool whole() const { return complete; }

    juce::int64 int64Value()
    {
        char b[8] = {};
        bytes(b, 8);
        return static_cast<juce::int64>(juce::ByteOrder::littleEndianInt64(b));
    }

    juce::int32 int32Value()
    {
        char b[4] = {};
        bytes(b, 4);
        return static_cast<juce::int32>(juce::ByteOrder::littleEndianInt(b));
    }

    float floatValue()
    {
        char b[4] = {};
        bytes(b, 4);
        const auto bits = juce::ByteOrder::littleEndianInt(b);
        float value;
        std::memcpy(&value, &bits, sizeof(value));
        return value;
    }

    bool flag()
    {
        char b = 0;
        bytes(&b, 1);
        return b != 0;
    }

    // UTF-8 text up to its zero byte.
    juce::String text()
    {
        juce::MemoryOutputStream utf8;
        for (char c = 0; bytes(&c, 1) && c != 0;)
            utf8.writeByte(c);
        return utf8.toUTF8();
    }

    bool block(void* destination, int count) { return count == 0 || bytes(destination, count); }

private:
    bool bytes(void* destination, int count)
    {
        if (complete && in.read(destination, count) != count)
            complete = false;
        return complete;
    }

    juce::InputStream& in;
    bool complete = true;
};

bool writesExtension(const VornAudioModification& modification)
{
    const vorn::Controls usual;
    return modification.depthDb != usual.depthDb || modification.roomTone != usual.roomTone;
}

bool writeExtension(juce::OutputStream& out, const VornAudioModification& modification)
{
    const auto& id = modification.getPersistentID();
    return out.write(id.c_str(), id.size() + 1) && out.writeInt(extensionLength) &&
           out.writeFloat(modification.depthDb) && out.writeByte(modification.roomTone ? 1 : 0);
}

// A clip restored from the records, waiting for what the extension adds.
struct Restored
{
    juce::String id;
    VornAudioModification* modification;
    vorn::Controls controls;
};

void readExtension(ArchiveReader& reader, juce::ARAInputStream& input,
                   std::vector<Restored>& restored)
{
    const auto count = reader.int64Value();
    for (juce::int64 i = 0; i < count && reader.whole() && !input.failed(); ++i)
    {
        const auto id = reader.text();
        const auto length = reader.int32Value();
        if (!reader.whole() || length < 0 || length > longestExtension)
            return;
        juce::MemoryBlock payload;
        payload.setSize(static_cast<size_t>(length), true);
        if (!reader.block(payload.getData(), length))
            return;
        juce::MemoryInputStream fields(payload, false);
        ArchiveReader field(fields);
        const auto depthDb = field.floatValue();
        if (!field.whole())
            continue;
        const auto roomTone = field.flag();
        for (auto& r : restored)
            if (r.id == id)
            {
                r.controls.depthDb = depthDb;
                if (field.whole())
                    r.controls.roomTone = roomTone;
            }
    }
}

bool writeRecord(juce::OutputStream& out, const VornAudioModification& modification)
{
    const auto& id = modification.getPersistentID(); // written with its zero byte
    return out.write(id.c_str(), id.size() + 1) && out.writeInt(recordVersion) &&
           out.writeFloat(modification.thresholdDb) && out.writeFloat(modification.preRollMs) &&
           out.writeFloat(modification.tailMs) && out.writeFloat(modification.gapMs) &&
           out.writeFloat(modification.fadeMs) && out.writeByte(modification.allSilences ? 1 : 0) &&
           out.writeByte(modification.trimOn ? 1 : 0) && out.writeByte(modification.slices ? 1 : 0);
}

} // namespace

bool VornDocumentController::doStoreObjectsToStream(juce::ARAOutputStream& output,
                                                    const juce::ARAStoreObjectsFilter* filter)
{
    const auto& modifications = filter->getAudioModificationsToStore<VornAudioModification>();
    if (!output.writeInt64(static_cast<juce::int64>(modifications.size())))
        return false;
    for (const auto* modification : modifications)
        if (!writeRecord(output, *modification))
            return false;
    if (std::none_of(modifications.begin(), modifications.end(),
                     [](const auto* m) { return writesExtension(*m); }))
        return true;
    if (!output.writeInt64(static_cast<juce::int64>(modifications.size())))
        return false;
    for (const auto* modification : modifications)
        if (!writeExtension(output, *modification))
            return false;
    return true;
}

bool VornDocumentController::doRestoreObjectsFromStream(juce::ARAInputStream& input,
                                                        const juce::ARARestoreObjectsFilter* filter)
{
    ArchiveReader reader(input);
    std::vector<Restored> restored;
    const auto count = reader.int64Value();
    for (juce::int64 i = 0; i < count && reader.whole() && !input.failed(); ++i)
    {
        const auto id = reader.text();
        const auto version = reader.int32Value();
        vorn::Controls c;
        c.thresholdDb = reader.floatValue();
        c.preRollMs = reader.floatValue();
        c.tailMs = reader.floatValue();
        c.gapMs = reader.floatValue();
        c.fadeMs = reader.floatValue();
        c.allSilences = reader.flag();
        c.trimOn = reader.flag();
        c.slices = reader.flag();
        if (!reader.whole() || input.failed() || version != recordVersion)
            continue;

        if (auto* modification =
                filter->getAudioModificationToRestoreStateWithID<VornAudioModification>(
                    id.toRawUTF8()))
            restored.push_back({id, modification, c});
    }
    // An archive of an older build ends with its records.
    if (reader.whole() && !input.failed() && !input.isExhausted())
        readExtension(reader, input, restored);

    for (const auto& r : restored)
        r.modification->setControls(vorn::limitToRanges(r.controls)); // any bytes may arrive
    return reader.whole() && !input.failed();
}

} // namespace vornara
