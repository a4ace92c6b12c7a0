#pragma once

#include <juce_graphics/juce_graphics.h>

#include <vector>

// What the programs that draw the pictures in docs/ share: their file arguments, a home of their
// own and the PNG they write.
namespace pictures
{

// The program's arguments as files, relative to the working folder; empty, with the usage
// printed, when there are not as many as the usage names.
std::vector<juce::File> fileArguments(int argc, char** argv, int count, const char* usage);

// Settings and the log in a folder of their own while it lives, so the user's saved defaults
// draw nothing and nothing is left behind.
class ScratchHome
{
public:
    ScratchHome();
    ~ScratchHome();

private:
    juce::File folder;

    JUCE_DECLARE_NON_COPYABLE(ScratchHome)
};

// Writes the image as a PNG in place of the file, making its folder; false when it could not.
bool writePng(const juce::Image& image, const juce::File& file);

} // namespace pictures
