#include "ProjectOnTrack.h"

namespace zrtarrow
{

Project captureProject(EditTrack& track, const std::vector<ProjectClip>& missing)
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
    project.clips.insert(project.clips.end(), missing.begin(), missing.end());
    track.getProcessor().getStateInformation(project.plugInState);
    return project;
}

juce::StringArray loadProject(EditTrack& track, const Project& project,
                              std::vector<ProjectClip>& missing)
{
    juce::StringArray messages;
    for (const auto& clip : project.clips)
    {
        const auto refused = track.addClip(clip.file, -1, clip.id);
        if (refused.isNotEmpty())
        {
            messages.add(refused + "; the clip is kept in the project with its settings");
            missing.push_back(clip);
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
