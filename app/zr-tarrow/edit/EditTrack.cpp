/*
 * Keeps a list of clips in step with the objects of an ARA host document: each clip owns a source,
 * a modification and a region, and a single plug-in instance plays and shows them all. Changes to
 * the list run inside an edit cycle of the document and end by laying the regions out again from
 * zero. Clips whose recordings are absent live in a second list, so two numberings exist: an index
 * counts present clips, a place counts both kinds, and placeOf turns the first into the second.
 * The selected and the shown clip are held as indices and are corrected whenever clips come, go or
 * move.
 */
#include "EditTrack.h"

#include "../ClipFiles.h"

#include "ara/ObjectsByRef.h"
#include "ara/VornAudioModification.h"
#include "ara/VornDocumentController.h"
#include "processor/InProcessEntry.h"

#include <algorithm>

namespace zrtarrow
{

namespace
{

// A clip added by hand is read soon after, not after the quiet period a DAW's busy editing
// needs.
constexpr juce::uint32 quietPeriodMs = 300;

} // namespace

EditTrack::EditTrack()
{
    document = std::make_unique<arahost::Document>(createARAFactory());
    // Set before any clip exists, so the first one added is already read at this pace.
    vornara::controllerOf(document->getControllerRef())->setPacing({quietPeriodMs, 1});
    processor = std::make_unique<VornProcessor>();
    // The roles switched on here are the ones used below: playback renderer for
    // addToPlaybackRenderer, editor view for setSelection.
    instance = document->bind(vornentry::binding(*processor), {true, false, true});
}

EditTrack::~EditTrack()
{
    // A host takes its regions back, then destroys the plug-in instance, then the document.
    instance->release();
    // The document follows by itself: declared before the processor, it is destroyed after it.
    processor.reset();
}

juce::String EditTrack::addClip(const juce::File& file, int index, juce::String persistentId)
{
    juce::String error;
    std::shared_ptr<arahost::FileAudioProvider> audio = openClipAudio(file, error);
    if (audio == nullptr)
        return error;
    // The first clip sets the track's rate. A rate left over from a track since emptied does not
    // count, so the next clip may bring another. With clips at 48000 Hz, a file at 44100 Hz is
    // refused here, before anything has changed.
    if (!clips.empty() && audio->getSampleRate() != sampleRate)
        return quoted(file) + " is at " + juce::String(audio->getSampleRate()) +
               " Hz but the track is at " + juce::String(sampleRate) +
               " Hz; all clips must share one sample rate";
    sampleRate = audio->getSampleRate();

    juce::StringArray names;
    for (const auto& other : clips)
        names.add(other.name);
    // Lookups and archives go by this ID, so it must be unique on the track. An ID already in use
    // is replaced by a new one, just as an empty one is.
    while (persistentId.isEmpty() || indexOf(persistentId) >= 0)
        persistentId = "clip-" + juce::Uuid().toDashedString();

    EditClip clip;
    clip.file = file;
    clip.name = uniqueName(readableName(file), names);
    clip.persistentId = persistentId;
    clip.numSamples = audio->getNumSamples();
    clip.numChannels = audio->getNumChannels();
    clip.storedFormat = storedFormatOf(*audio);

    // ARA lets a host change its objects only between beginEditing and endEditing. The source
    // comes first because the modification is made from it, and the region from the modification.
    document->beginEditing();
    arahost::SourceOptions sourceOptions;
    sourceOptions.name = clip.name;
    sourceOptions.persistentId = persistentId + "-source";
    sourceOptions.audio = audio;
    clip.source = document->createSource(sourceOptions);
    arahost::ModificationOptions modificationOptions;
    modificationOptions.name = clip.name;
    modificationOptions.persistentId = persistentId;
    clip.modification = document->createModification(clip.source, modificationOptions);
    arahost::RegionOptions region;
    region.name = clip.name;
    // Samples become seconds: 96000 samples at 48000 Hz last 2.0 s. Equal durations on both time
    // axes mean the region plays without stretching. Its start on the track is set by
    // placeBackToBack below.
    region.durationInPlaybackTime = static_cast<double>(clip.numSamples) / sampleRate;
    region.durationInModificationTime = region.durationInPlaybackTime;
    clip.region = document->createRegion(clip.modification, region);
    // An ARA plug-in may read a source's samples only while the host has access enabled.
    document->enableSampleAccess(clip.source, true);

    const auto at =
        index < 0 || index > static_cast<int>(clips.size()) ? clips.end() : clips.begin() + index;
    // Position and place are worked out before the insertion, which invalidates the iterator and
    // would shift the count.
    const auto position = static_cast<int>(at - clips.begin());
    const auto place = placeOf(position);
    for (auto& absent : missing)
        if (absent.place >= place)
            ++absent.place;
    clips.insert(at, clip);
    // Keeps the index on the same clip: with 2 selected, an insertion at 1 makes it 3. None, as
    // -1, is below every position and stays. The editor view needs no call, since its selection
    // holds the region and not the index.
    if (selected >= position)
        ++selected;
    if (shown >= position)
        ++shown;
    placeBackToBack();
    // Inside the edit cycle, which keeps the audio thread out of the renderer's list of clips.
    instance->addToPlaybackRenderer(clip.region);
    document->endEditing();
    return {};
}

void EditTrack::removeClip(int index)
{
    if (index < 0 || index >= static_cast<int>(clips.size()))
        return;
    // A copy, because the handles are still needed after the entry is erased.
    const auto clip = clips[static_cast<size_t>(index)];
    const auto place = placeOf(index);
    for (auto& absent : missing)
        if (absent.place > place)
            --absent.place;
    // The editor view lets go of the region before it is destroyed. This clears the shown clip
    // too.
    if (selected == index)
        select(-1);
    if (shown == index)
        show(-1);
    clips.erase(clips.begin() + index);
    if (selected > index)
        --selected;
    if (shown > index)
        --shown;

    // The clip's objects are taken down in the reverse order of their making, after the renderer
    // has dropped the region.
    document->beginEditing();
    instance->removeFromPlaybackRenderer(clip.region);
    document->destroyRegion(clip.region);
    document->destroyModification(clip.modification);
    document->destroySource(clip.source);
    placeBackToBack();
    document->endEditing();
}

void EditTrack::moveClip(int from, int to)
{
    const auto count = static_cast<int>(clips.size());
    if (from < 0 || from >= count || to < 0 || to >= count || from == to)
        return;
    // Missing clips keep their places among all the clips; the moved one takes the place of
    // the clip it lands on.
    const auto placeFrom = placeOf(from), placeTo = placeOf(to);
    // Take clips A, B and C at places 0, 1 and 3 with a missing one at 2. Moving A onto C brings
    // the missing one to 1, so the order becomes B, missing, C, A.
    for (auto& absent : missing)
    {
        if (placeFrom < placeTo && absent.place > placeFrom && absent.place <= placeTo)
            --absent.place;
        else if (placeTo < placeFrom && absent.place >= placeTo && absent.place < placeFrom)
            ++absent.place;
    }
    // The IDs carry the selected and the shown clip across the move, as the indices between the
    // two ends all shift.
    const auto selectedId =
        selected >= 0 ? clips[static_cast<size_t>(selected)].persistentId : juce::String();
    const auto shownId =
        shown >= 0 ? clips[static_cast<size_t>(shown)].persistentId : juce::String();
    const auto clip = clips[static_cast<size_t>(from)];
    clips.erase(clips.begin() + from);
    clips.insert(clips.begin() + to, clip);
    selected = selectedId.isEmpty() ? -1 : indexOf(selectedId);
    shown = shownId.isEmpty() ? -1 : indexOf(shownId);
    document->beginEditing();
    placeBackToBack();
    document->endEditing();
}

void EditTrack::keepMissing(const ProjectClip& clip, size_t place)
{
    // Inserting before the first greater place keeps the list sorted, which missingBefore relies
    // on.
    const auto at = std::find_if(missing.begin(), missing.end(),
                                 [place](const MissingClip& m) { return m.place > place; });
    missing.insert(at, {clip, place, readableName(clip.file)});
}

void EditTrack::forgetMissing(size_t missingIndex)
{
    if (missingIndex >= missing.size())
        return;
    const auto place = missing[missingIndex].place;
    missing.erase(missing.begin() + static_cast<long>(missingIndex));
    for (auto& absent : missing)
        if (absent.place > place)
            --absent.place;
}

juce::String EditTrack::locateMissing(size_t missingIndex, const juce::File& file)
{
    if (missingIndex >= missing.size())
        return "That clip is no longer missing.";
    // A copy, since forgetMissing erases the entry while its archive is still needed.
    const auto absent = missing[missingIndex];
    int index = 0;
    while (index < static_cast<int>(clips.size()) && placeOf(index) < absent.place)
        ++index;
    // Put before the next clip it stays behind the missing one, which then leaves its place.
    const auto error = addClip(file, index, absent.clip.id);
    if (error.isNotEmpty())
        return error;
    // addClip may raise places but keeps the list's order, so the index still names the same
    // entry. After a refusal above, the entry stays and another file can be tried.
    forgetMissing(missingIndex);
    if (!absent.clip.archiveDamaged && absent.clip.archive.getSize() > 0)
        restoreClip(index, absent.clip.archive);
    return {};
}

// Each missing clip found pushes the place looked at one further, so the list must be sorted. With
// missing clips at places 1 and 2, index 1 first meets 1 <= 1, then 2 <= 2: two come before it and
// its place is 3.
int EditTrack::missingBefore(int index) const
{
    int count = 0;
    for (const auto& absent : missing)
        if (absent.place <= static_cast<size_t>(index + count))
            ++count;
    return count;
}

size_t EditTrack::placeOf(int index) const
{
    return static_cast<size_t>(index + missingBefore(index));
}

int EditTrack::indexOf(const juce::String& persistentId) const
{
    for (size_t i = 0; i < clips.size(); ++i)
        if (clips[i].persistentId == persistentId)
            return static_cast<int>(i);
    return -1;
}

long long EditTrack::getLength() const
{
    return clips.empty() ? 0 : clips.back().start + clips.back().numSamples;
}

int EditTrack::getNumOutputChannels() const
{
    int channels = 1;
    for (const auto& clip : clips)
        channels = std::max(channels, clip.numChannels);
    return channels;
}

void EditTrack::select(int index)
{
    if (index >= static_cast<int>(clips.size()))
        index = -1;
    selected = index;
    show(index);
}

void EditTrack::show(int index)
{
    if (index >= static_cast<int>(clips.size()))
        index = -1;
    shown = index;
    if (index < 0)
        instance->setSelection({});
    else
        instance->setSelection({clips[static_cast<size_t>(index)].region});
}

// Settings belong to the modification, the envelope to the source. Here and in the accessors
// below, at() throws for an index out of range, a negative one included.
vorn::Controls EditTrack::getControls(int index) const
{
    const auto& clip = clips.at(static_cast<size_t>(index));
    return vornara::objectOf(document->plugInRef(clip.modification))->getControls();
}

void EditTrack::setControls(int index, const vorn::Controls& controls)
{
    const auto& clip = clips.at(static_cast<size_t>(index));
    vornara::objectOf(document->plugInRef(clip.modification))->setControls(controls);
}

bool EditTrack::isTrimmed(int index) const
{
    return !processor->isBypassed() && getControls(index).trimOn;
}

std::shared_ptr<const vorn::Envelope> EditTrack::getEnvelope(int index) const
{
    const auto& clip = clips.at(static_cast<size_t>(index));
    return vornara::objectOf(document->plugInRef(clip.source))->copyEnvelope();
}

int EditTrack::getEnvelopeVersion(int index) const
{
    const auto& clip = clips.at(static_cast<size_t>(index));
    return vornara::objectOf(document->plugInRef(clip.source))->envelopeVersion;
}

std::shared_ptr<const std::vector<vorn::Segment>> EditTrack::getSegments(int index) const
{
    const auto& clip = clips.at(static_cast<size_t>(index));
    return vornara::objectOf(document->plugInRef(clip.modification))->copySegments();
}

std::vector<KeptPart> EditTrack::keptParts() const
{
    std::vector<KeptPart> parts;
    const auto bypassed = processor->isBypassed();
    for (int i = 0; i < static_cast<int>(clips.size()); ++i)
    {
        const auto& clip = clips[static_cast<size_t>(i)];
        const auto controls = getControls(i);
        // An untrimmed clip is one part, from its start to just past its end: 48000 samples
        // starting at 96000 give 96000 to 144000.
        if (bypassed || !controls.trimOn)
            parts.push_back({clip.start, clip.start + clip.numSamples});
        else if (const auto segments = getSegments(i))
            for (const auto& part :
                 trimmedParts(*segments, clip.start, clip.numSamples, controls, sampleRate))
                parts.push_back(part);
    }
    return parts;
}

juce::MemoryBlock EditTrack::storeClip(int index)
{
    juce::MemoryBlock archive;
    arahost::StoreOptions options;
    options.onlyModifications =
        std::vector<arahost::Modification>{clips.at(static_cast<size_t>(index)).modification};
    // A failed store yields an empty block, which locateMissing takes as nothing to restore.
    if (!document->store(archive, options))
        archive.reset();
    return archive;
}

bool EditTrack::restoreClip(int index, const juce::MemoryBlock& archive)
{
    const auto& clip = clips.at(static_cast<size_t>(index));
    arahost::RestoreOptions options;
    // Settings are matched by persistent ID, which is why locateMissing passes the archived ID to
    // addClip.
    options.modificationMapping = std::vector<std::pair<juce::String, arahost::Modification>>{
        {clip.persistentId, clip.modification}};
    return document->restore(archive, options);
}

// Call inside an edit cycle, as it updates every region. Starts add up as whole samples and are
// converted one by one, so rounding does not build up: at 44100 Hz, clips of 44100 and 22050
// samples put the third at 1.5 s.
void EditTrack::placeBackToBack()
{
    long long start = 0;
    for (auto& clip : clips)
    {
        clip.start = start;
        start += clip.numSamples;
        arahost::RegionOptions region;
        region.name = clip.name;
        region.startInPlaybackTime = static_cast<double>(clip.start) / sampleRate;
        region.durationInPlaybackTime = static_cast<double>(clip.numSamples) / sampleRate;
        region.durationInModificationTime = region.durationInPlaybackTime;
        document->updateRegion(clip.region, region);
    }
}

} // namespace zrtarrow
