// The host's side of the ARA interface, as the plug-in calls it: audio access, archiving,
// content access, model updates and playback control.
#include "platform/ara/host/Document.h"

#include "platform/ara/host/DocumentRecords.h"
#include "platform/ara/host/Misuse.h"
#include "platform/ara/host/Transport.h"

#include <cstring>
#include <limits>

namespace arahost
{

namespace
{
// Stands outside Document, whose SourceState is private, so it holds that state as void. The
// shared pointer keeps the deleter it was made with and still destroys the right type.
struct ReaderRecord
{
    std::shared_ptr<void> keepAlive;
};
} // namespace

ARA::ARAAudioReaderHostRef Document::createAudioReaderForSource(ARA::ARAAudioSourceHostRef source,
                                                                bool use64BitSamples) noexcept
{
    // Refused before anything is allocated, so every reader handed out delivers 32-bit floats; the
    // buffer cast in readAudioSamples relies on that.
    if (use64BitSamples)
    {
        reportMisuse("64-bit samples asked of a source that does not merit them");
        return nullptr;
    }
    // The host reference is the address of the source's record, which must still exist here. The
    // new reader takes its own share of the state and does not need the record afterwards.
    const auto* record = reinterpret_cast<const SourceRecord*>(source);
    return reinterpret_cast<ARA::ARAAudioReaderHostRef>(new ReaderRecord{record->state});
}

bool Document::readAudioSamples(ARA::ARAAudioReaderHostRef reader, ARA::ARASamplePosition position,
                                ARA::ARASampleCount samplesPerChannel,
                                void* const buffers[]) noexcept
{
    const auto* readerRecord = reinterpret_cast<const ReaderRecord*>(reader);
    // Valid because createAudioReaderForSource is where readers are made, and it always fills
    // keepAlive from a SourceState.
    auto* state = static_cast<SourceState*>(readerRecord->keepAlive.get());
    // Tested before the access flag, so a read after destruction is reported as that even when
    // access is off too.
    if (state->destroyed)
    {
        reportMisuse("samples read from a destroyed audio source");
        return false;
    }
    if (!state->accessEnabled)
    {
        reportMisuse("samples read while sample access is disabled");
        return false;
    }
    // Keeps a share of the provider for the whole call: if the source's audio is swapped
    // meanwhile, the bounds check and the read still use the same, living object.
    const auto audio = state->getAudio();
    // With 1000 samples, position 900 and count 100 pass, while count 101 is refused. The last
    // test protects the narrowing to int below, since the provider takes an int count.
    if (position < 0 || samplesPerChannel < 0 ||
        position + samplesPerChannel > audio->getNumSamples() ||
        samplesPerChannel > std::numeric_limits<int>::max())
    {
        reportMisuse("samples read outside the audio source");
        return false;
    }
    return audio->read(reinterpret_cast<float* const*>(buffers), position,
                       static_cast<int>(samplesPerChannel));
}

void Document::destroyAudioReader(ARA::ARAAudioReaderHostRef reader) noexcept
{
    // Gives up the reader's share of the state; whichever holder lets go last frees it.
    delete reinterpret_cast<ReaderRecord*>(reader);
}

ARA::ARASize Document::getArchiveSize(ARA::ARAArchiveReaderHostRef archive) noexcept
{
    return reinterpret_cast<const ArchiveIn*>(archive)->data.getSize();
}

bool Document::readBytesFromArchive(ARA::ARAArchiveReaderHostRef archive, ARA::ARASize position,
                                    ARA::ARASize length, ARA::ARAByte buffer[]) noexcept
{
    const auto* in = reinterpret_cast<const ArchiveIn*>(archive);
    // The sum is unsigned and wraps when too large, which shows as an end below the position. With
    // failReadsFrom at 100, ten bytes from 90 are read, but ten from 91 fail; a negative value
    // sets no such limit.
    const auto end = position + length;
    if (end < position || end > in->data.getSize() ||
        (in->failReadsFrom >= 0 && end > static_cast<ARA::ARASize>(in->failReadsFrom)))
        return false;
    std::memcpy(buffer, static_cast<const char*>(in->data.getData()) + position, length);
    return true;
}

bool Document::writeBytesToArchive(ARA::ARAArchiveWriterHostRef archive, ARA::ARASize position,
                                   ARA::ARASize length, const ARA::ARAByte buffer[]) noexcept
{
    auto* out = reinterpret_cast<ArchiveOut*>(archive);
    const auto end = position + length;
    // Checked before the block grows, so a refused write leaves the archive as it was.
    if (end < position ||
        (out->failWritesFrom >= 0 && end > static_cast<ARA::ARASize>(out->failWritesFrom)))
        return false;
    // Grows only when needed, so the plug-in may go back and overwrite earlier bytes without
    // cutting the archive short. Gaps are zeroed: four bytes written at 20 into a 10-byte archive
    // make it 24 long, with bytes 10 to 19 zero.
    if (end > out->data.getSize())
        out->data.setSize(end, true);
    std::memcpy(static_cast<char*>(out->data.getData()) + position, buffer, length);
    return true;
}

ARA::ARAPersistentID Document::getDocumentArchiveID(ARA::ARAArchiveReaderHostRef) noexcept
{
    // Archives here are written by the same plug-in that reads them.
    return factory->documentArchiveID;
}

bool Document::isMusicalContextContentAvailable(ARA::ARAMusicalContextHostRef,
                                                ARA::ARAContentType) noexcept
{
    return false;
}

ARA::ARAContentGrade Document::getMusicalContextContentGrade(ARA::ARAMusicalContextHostRef,
                                                             ARA::ARAContentType) noexcept
{
    return ARA::kARAContentGradeInitial;
}

ARA::ARAContentReaderHostRef
Document::createMusicalContextContentReader(ARA::ARAMusicalContextHostRef, ARA::ARAContentType,
                                            const ARA::ARAContentTimeRange*) noexcept
{
    // isMusicalContextContentAvailable answers no for every type, so a plug-in that asks first
    // does not get here.
    reportMisuse("content read that the host said it does not have");
    return nullptr;
}

bool Document::isAudioSourceContentAvailable(ARA::ARAAudioSourceHostRef,
                                             ARA::ARAContentType) noexcept
{
    return false;
}

ARA::ARAContentGrade Document::getAudioSourceContentGrade(ARA::ARAAudioSourceHostRef,
                                                          ARA::ARAContentType) noexcept
{
    return ARA::kARAContentGradeInitial;
}

ARA::ARAContentReaderHostRef
Document::createAudioSourceContentReader(ARA::ARAAudioSourceHostRef, ARA::ARAContentType,
                                         const ARA::ARAContentTimeRange*) noexcept
{
    reportMisuse("content read that the host said it does not have");
    return nullptr;
}

// Both functions that create content readers return null, so no valid reader can reach this or the
// two functions below; they exist to complete the interface.
ARA::ARAInt32 Document::getContentReaderEventCount(ARA::ARAContentReaderHostRef) noexcept
{
    return 0;
}

const void* Document::getContentReaderDataForEvent(ARA::ARAContentReaderHostRef,
                                                   ARA::ARAInt32) noexcept
{
    return nullptr;
}

void Document::destroyContentReader(ARA::ARAContentReaderHostRef) noexcept {}

void Document::notifyAudioSourceAnalysisProgress(ARA::ARAAudioSourceHostRef source,
                                                 ARA::ARAAnalysisProgressState state,
                                                 float value) noexcept
{
    // Stored in the shared atomic state, where getAnalysisProgress can find the last value.
    // Completion counts as 1 whatever value came with it. Others are clamped, so -0.2 becomes 0
    // and cannot be mistaken for the -1 that means no report yet.
    auto* record = reinterpret_cast<SourceRecord*>(source);
    record->state->analysisProgress =
        state == ARA::kARAAnalysisProgressCompleted ? 1.0f : juce::jlimit(0.0f, 1.0f, value);
}

void Document::requestStartPlayback() noexcept
{
    // Without a transport the request is dropped; unlike position requests, starts and stops are
    // not recorded.
    if (transportToMove != nullptr)
        transportToMove->setPlaying(true);
}

void Document::requestStopPlayback() noexcept
{
    if (transportToMove != nullptr)
        transportToMove->setPlaying(false);
}

void Document::requestSetPlaybackPosition(ARA::ARATimePosition timePosition) noexcept
{
    {
        // The inner scope frees the lock before the transport is called, so nothing the transport
        // does can block on it. The request is recorded whether or not a transport follows.
        const std::lock_guard<std::mutex> lock(requestsLock);
        positionRequests.push_back(timePosition);
    }
    if (transportToMove != nullptr)
        transportToMove->requestPosition(timePosition);
}

} // namespace arahost
