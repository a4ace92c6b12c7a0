#pragma once

#include <juce_core/juce_core.h>

#include <vector>

namespace zrtarrow
{

// One clip as the project file keeps it.
struct ProjectClip
{
    juce::File file;
    long long start = 0;         // on the track, in samples
    juce::String id;             // the clip's ID in its archive
    juce::MemoryBlock archive;   // the plug-in's archive of this clip's settings
    bool archiveDamaged = false; // the file held something else in its place
};

// What a project file holds: the clips in track order and the plug-in's state chunk.
struct Project
{
    std::vector<ProjectClip> clips;
    juce::MemoryBlock plugInState;
};

// The project file's own name for itself, and the newest format this build writes and reads.
constexpr const char* projectTag = "ZRTarrowProject";
constexpr int projectVersion = 1;
constexpr const char* projectExtension = ".zrtarrow";

// Reads a project; the reason it cannot be opened, or empty. Recordings are not checked here.
juce::String readProject(const juce::File& file, Project& project);

// Writes the project beside the file and moves it over the file only once it is complete, so
// a failure or a kill half way leaves the earlier project as it was. The reason, or empty.
juce::String writeProject(const juce::File& file, const Project& project);

} // namespace zrtarrow
