/*
 * Turns command-line words into files, points three environment variables at a temporary folder,
 * and replaces a PNG on disk. A ScratchHome has to exist before the code that looks up those
 * variables runs.
 */
#include "app/pictures/PictureFiles.h"

#include <cstdio>
#include <cstdlib>

namespace pictures
{

std::vector<juce::File> fileArguments(int argc, char** argv, int count, const char* usage)
{
    if (argc != count + 1)
    {
        std::fprintf(stderr, "usage: %s %s\n", argv[0], usage);
        return {};
    }
    const auto cwd = juce::File::getCurrentWorkingDirectory();
    std::vector<juce::File> files;
    // An absolute argument comes through unchanged, since getChildFile then ignores the working
    // folder.
    for (int i = 1; i <= count; ++i)
        files.push_back(cwd.getChildFile(argv[i]));
    return files;
}

ScratchHome::ScratchHome() : folder(juce::File::createTempFile("picture-home"))
{
    folder.createDirectory();
    for (const auto* name : {"HOME", "XDG_CONFIG_HOME", "XDG_STATE_HOME"})
        setenv(name, folder.getFullPathName().toRawUTF8(), 1);
}

ScratchHome::~ScratchHome()
{
    folder.deleteRecursively();
}

bool writePng(const juce::Image& image, const juce::File& file)
{
    file.getParentDirectory().createDirectory();
    // FileOutputStream opens an existing file at its end, so without this the new picture would
    // follow the old one's bytes.
    file.deleteFile();
    juce::FileOutputStream stream(file);
    juce::PNGImageFormat png;
    return stream.openedOk() && png.writeImageToStream(image, stream);
}

} // namespace pictures
