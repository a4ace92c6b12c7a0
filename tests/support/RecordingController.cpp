/*
 * Turns the ARA callbacks of a document into plain strings in events, which a test can compare
 * with the order it expects. Creation goes through the overrides here, so modifications are
 * NumberedModification objects and playback renderers are ConstantRenderer objects. Storing writes
 * each chosen modification's persistent ID and number, and restoring reads them back in the same
 * order and matches them by ID.
 */
#include "tests/support/RecordingController.h"

namespace aratest
{

// Only remembers the arguments, so a later call replaces what an earlier one left. Nothing is
// allocated for the block size.
void ConstantRenderer::prepareToPlay(double sampleRate, int maximumSamplesPerBlock, int numChannels,
                                     juce::AudioProcessor::ProcessingPrecision,
                                     AlwaysNonRealtime alwaysNonRealtime)
{
    preparedRate = sampleRate;
    preparedBlockSize = maximumSamplesPerBlock;
    preparedChannels = numChannels;
    preparedAlwaysNonRealtime = alwaysNonRealtime == AlwaysNonRealtime::yes;
}

// Overwrites the buffer instead of adding to it, so what was there before is lost in every
// channel.
bool ConstantRenderer::processBlock(juce::AudioBuffer<float>& buffer,
                                    juce::AudioProcessor::Realtime realtime,
                                    const juce::AudioPlayHead::PositionInfo& positionInfo) noexcept
{
    for (int c = 0; c < buffer.getNumChannels(); ++c)
        juce::FloatVectorOperations::fill(buffer.getWritePointer(c), 0.25f, buffer.getNumSamples());
    // A position without a sample time is kept as -1, which is also the field's starting value;
    // blockCount tells the two apart.
    lastPosition = positionInfo.getTimeInSamples().orFallback(-1);
    lastBlockRealtime = realtime == juce::AudioProcessor::Realtime::yes;
    // Raised last, so a thread that sees the new count also sees the position and realtime flag of
    // that block or a later one.
    ++blockCount;
    return true;
}

void RecordingController::willBeginEditing(juce::ARADocument*)
{
    events.push_back("begin editing");
}

void RecordingController::didEndEditing(juce::ARADocument*)
{
    events.push_back("end editing");
}

juce::ARAAudioSource* RecordingController::doCreateAudioSource(juce::ARADocument* document,
                                                               ARA::ARAAudioSourceHostRef hostRef)
{
    // Recorded before the base class creates the object, so this entry comes ahead of "source
    // added".
    events.push_back("create source");
    return ARADocumentControllerSpecialisation::doCreateAudioSource(document, hostRef);
}

void RecordingController::didAddAudioSourceToDocument(juce::ARADocument*,
                                                      juce::ARAAudioSource* source)
{
    // A source without a name is recorded as "(none)", one named Take as "source added: Take".
    events.push_back("source added: " +
                     juce::convertOptionalARAString(source->getName(), "(none)").toStdString());
}

// Called both for a fresh modification and for a copy; a null clone means fresh. The caller takes
// over the new object.
juce::ARAAudioModification*
RecordingController::doCreateAudioModification(juce::ARAAudioSource* source,
                                               ARA::ARAAudioModificationHostRef hostRef,
                                               const juce::ARAAudioModification* clone)
{
    events.push_back(clone != nullptr ? "clone modification" : "create modification");
    auto* modification = new NumberedModification(source, hostRef, clone);
    // The constructor leaves number at 0, so a copy has to take it over here. The cast holds
    // because this override makes the document's modifications.
    if (clone != nullptr)
        modification->number = static_cast<const NumberedModification*>(clone)->number;
    return modification;
}

juce::ARAPlaybackRegion*
RecordingController::doCreatePlaybackRegion(juce::ARAAudioModification* modification,
                                            ARA::ARAPlaybackRegionHostRef hostRef)
{
    events.push_back("create region");
    return ARADocumentControllerSpecialisation::doCreatePlaybackRegion(modification, hostRef);
}

juce::ARAPlaybackRenderer* RecordingController::doCreatePlaybackRenderer()
{
    // Adds no entry to events, unlike the other creation callbacks.
    return new ConstantRenderer(getDocumentController());
}

void RecordingController::willEnableAudioSourceSamplesAccess(juce::ARAAudioSource*, bool enable)
{
    events.push_back(enable ? "will enable access" : "will disable access");
}

// Compares the source's own state with the announced one. If the source still reports no access
// when enable is true, the entry reads "enabled access (state not updated)".
void RecordingController::didEnableAudioSourceSamplesAccess(juce::ARAAudioSource* source,
                                                            bool enable)
{
    events.push_back(std::string(enable ? "enabled access" : "disabled access") +
                     (source->isSampleAccessEnabled() == enable ? "" : " (state not updated)"));
}

void RecordingController::doUpdateAudioSourceContent(juce::ARAAudioSource*,
                                                     juce::ARAContentUpdateScopes scopes)
{
    events.push_back(scopes.affectSamples() ? "content changed: samples"
                                            : "content changed: not samples");
}

// The destroy entries carry no name, so events shows the kind and order of what went, not which
// object it was.
void RecordingController::willDestroyPlaybackRegion(juce::ARAPlaybackRegion*)
{
    events.push_back("destroy region");
}

void RecordingController::willDestroyAudioModification(juce::ARAAudioModification*)
{
    events.push_back("destroy modification");
}

void RecordingController::willDestroyAudioSource(juce::ARAAudioSource*)
{
    events.push_back("destroy source");
}

// Writes a count, then an ID and a number for each modification. Two with the numbers 3 and 7 give
// 2, ID, 3, ID, 7. doRestoreObjectsFromStream depends on this order, so the two have to change
// together.
bool RecordingController::doStoreObjectsToStream(juce::ARAOutputStream& output,
                                                 const juce::ARAStoreObjectsFilter* filter)
{
    // The filter chooses what is stored, which may be less than the whole document.
    const auto& modifications = filter->getAudioModificationsToStore<NumberedModification>();
    if (!output.writeInt(static_cast<int>(modifications.size())))
        return false;
    for (const auto* modification : modifications)
        if (!output.writeString(juce::String(modification->getPersistentID())) ||
            !output.writeInt(modification->number))
            return false;
    return true;
}

bool RecordingController::doRestoreObjectsFromStream(juce::ARAInputStream& input,
                                                     const juce::ARARestoreObjectsFilter* filter)
{
    const auto count = input.readInt();
    // A count of zero or less restores nothing, and a failed stream ends the loop whatever the
    // count says.
    for (int i = 0; i < count && !input.failed(); ++i)
    {
        // Both values are read before the lookup, so a record whose ID has no target still moves
        // the stream on to the next one. Its number is dropped and the restore still succeeds.
        const auto id = input.readString();
        const auto number = input.readInt();
        if (auto* target = filter->getAudioModificationToRestoreStateWithID<NumberedModification>(
                id.toRawUTF8()))
            target->number = number;
    }
    return !input.failed();
}

} // namespace aratest
