// The project archive as a host hands it back, whatever its bytes: restored into a project whose
// clips carry the IDs the seeds use.
#include "tests/fuzz/FuzzEnvironment.h"
#include "tests/fuzz/SegmentsCheck.h"

#include "ara/ObjectsByRef.h"
#include "ara/VornAudioModification.h"

#include "platform/ara/host/Document.h"
#include "platform/ara/host/MemoryAudioProvider.h"

namespace
{

struct Project
{
    Project()
    {
        juce::AudioBuffer<float> audio(1, 16);
        audio.clear();
        arahost::SourceOptions source;
        source.audio = std::make_shared<arahost::MemoryAudioProvider>(std::move(audio), 48000.0);
        const auto recording = document.createSource(source);
        for (const char* id : {"a", "b", "abc"})
        {
            arahost::ModificationOptions clip;
            clip.persistentId = id;
            clips.push_back(document.createModification(recording, clip));
        }
    }

    arahost::Document document{createARAFactory()};
    std::vector<arahost::Modification> clips;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    vornfuzz::beginInput();
    static Project project; // every input is restored into the same project, as a host would
    project.document.restore(juce::MemoryBlock(data, size));

    // Whatever came in, every clip trims soundly, and what the project holds now stores and
    // restores to the same bytes.
    for (const auto clip : project.clips)
        vornfuzz::checkControlsAndSegments(
            vornara::objectOf(project.document.plugInRef(clip))->getControls());

    juce::MemoryBlock first, second;
    if (!project.document.store(first) || !project.document.restore(first) ||
        !project.document.store(second) || first != second)
        __builtin_trap();
    return 0;
}
