#pragma once

#include "platform/ara/host/AudioProvider.h"

#include <memory>
#include <optional>
#include <utility>
#include <vector>

// The host's names for the objects of its ARA document, and what it says about them. Handles
// are plain values; a handle of a destroyed object, or of another document, is refused.
namespace arahost
{

struct Source
{
    int document = 0;
    int id = 0;
};

struct Modification
{
    int document = 0;
    int id = 0;
};

struct Region
{
    int document = 0;
    int id = 0;
};

// A track of the arrangement (an ARA region sequence); id 0 is the document's first track.
struct Track
{
    int document = 0;
    int id = 0;
};

struct SourceOptions
{
    std::optional<juce::String> name;     // none: the host gives no name
    juce::String persistentId;            // empty: the host makes one up
    std::shared_ptr<AudioProvider> audio; // the format of the source comes from here
};

struct ModificationOptions
{
    std::optional<juce::String> name;
    juce::String persistentId; // empty: the host makes one up
};

// Seconds. Playback time is the host's timeline; modification time the source's own.
struct RegionOptions
{
    double startInPlaybackTime = 0.0;
    double durationInPlaybackTime = 0.0;
    double startInModificationTime = 0.0;
    double durationInModificationTime = 0.0;
    std::optional<juce::String> name;
    Track track; // the document's first track unless told
};

// The roles a host gives a plug-in instance when it binds it.
struct Roles
{
    bool playbackRenderer = true;
    bool editorRenderer = false;
    bool editorView = false;
};

class HostThread;

struct DocumentOptions
{
    juce::String name = "Project";
    bool offersPlaybackController = true;
    // When given, the document names each of its calls into the plug-in there, so that a read
    // left waiting during one is told by the call.
    HostThread* hostThread = nullptr;
};

// A subset stores only those modifications (and their sources), in that order. Writes that
// reach failWritesFrom fail, as on a full disk.
struct StoreOptions
{
    std::optional<std::vector<Modification>> onlyModifications;
    juce::int64 failWritesFrom = -1;
};

// Without a mapping every archived ID goes to the current object with the same persistent ID;
// with one, only the listed archived IDs are restored, each into the modification it is
// paired with. Reads that reach failReadsFrom fail.
struct RestoreOptions
{
    std::optional<std::vector<std::pair<juce::String, Modification>>> modificationMapping;
    juce::int64 failReadsFrom = -1;
};

} // namespace arahost
