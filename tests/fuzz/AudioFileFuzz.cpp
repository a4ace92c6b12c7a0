// A file handed to zr-tarrow, whatever its bytes: opened as the tool opens its inputs (the first
// byte picks the file name's extension, which decides the format tried first) and read the way
// the plug-in reads a clip, within the limits the tool checks before it reads.
#include "tests/fuzz/FuzzEnvironment.h"

#include "platform/ara/host/FileAudioProvider.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    vornfuzz::beginInput();
    if (size < 1)
        return -1;
    static const char* const extensions[] = {".wav", ".aiff", ".flac", ".ogg"};
    const auto name = juce::String("input") + extensions[data[0] % 4];
    if (!vornfuzz::writeHomeFile(name.toRawUTF8(), data + 1, size - 1))
        return -1;
    const auto file =
        juce::File::getSpecialLocation(juce::File::userHomeDirectory).getChildFile(name);

    if (const auto audio = arahost::FileAudioProvider::open(file))
    {
        // The tool refuses more than 8 channels and empty files before reading anything.
        const int channels = audio->getNumChannels();
        if (channels >= 1 && channels <= 8 && audio->getNumSamples() > 0)
        {
            constexpr int block = 4096;
            juce::AudioBuffer<float> buffer(channels, block);
            const auto end = std::min<juce::int64>(audio->getNumSamples(), 16 * block);
            for (juce::int64 position = 0; position < end; position += block)
                audio->read(buffer.getArrayOfWritePointers(), position,
                            static_cast<int>(std::min<juce::int64>(block, end - position)));
        }
    }
    file.deleteFile();
    return 0;
}
