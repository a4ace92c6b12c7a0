/*
 * Copies between the edit track and the plain project that is kept on disk. Clips whose recordings
 * did not open travel beside the track's own clips, each with its place in the project, and are
 * merged back on capture. Loading expects an empty track, since clips are appended in project
 * order.
 */
#include "ProjectOnTrack.h"

#include <algorithm>

namespace zrtarrow
{

Project captureProject(EditTrack& track)
{
    Project project;
    const auto& clips = track.getClips();
    for (size_t i = 0; i < clips.size(); ++i)
    {
        ProjectClip clip;
        clip.file = clips[i].file;
        clip.start = clips[i].start;
        clip.id = clips[i].persistentId;
        clip.archive = track.storeClip(static_cast<int>(i));
        project.clips.push_back(std::move(clip));
    }
    // Ascending order makes each place count the absent clips already inserted: A and D on the
    // track, with B at 1 and C at 2, give A, B, C, D. The minimum covers a track that has become
    // shorter than the place.
    for (const auto& absent : track.getMissing()) // in the order of their places
        project.clips.insert(project.clips.begin() +
                                 static_cast<long>(std::min(absent.place, project.clips.size())),
                             absent.clip);
    track.getProcessor().getStateInformation(project.plugInState);
    return project;
}

juce::StringArray loadProject(EditTrack& track, const Project& project)
{
    juce::StringArray messages;
    for (size_t place = 0; place < project.clips.size(); ++place)
    {
        const auto& clip = project.clips[place];
        const auto refused = track.addClip(clip.file, -1, clip.id);
        if (refused.isNotEmpty())
        {
            messages.add(refused + "; the clip is kept in the project with its settings");
            // The place is the index in the project, not among the clips that did open.
            track.keepMissing(clip, place);
            continue;
        }
        const auto index = static_cast<int>(track.getClips().size()) - 1;
        if (clip.archiveDamaged || !track.restoreClip(index, clip.archive))
            messages.add("the settings of '" + track.getClips().back().name +
                         "' could not be read; it has the default settings");
    }
    if (project.plugInState.getSize() > 0)
        track.getProcessor().setStateInformation(project.plugInState.getData(),
                                                 static_cast<int>(project.plugInState.getSize()));
    return messages;
}

} // namespace zrtarrow
