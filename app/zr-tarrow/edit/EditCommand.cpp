#include "EditCommand.h"

#include "EditWindow.h"
#include "ProjectFile.h"

#include <cstdio>
#include <cstdlib>

namespace zrtarrow
{

namespace
{

juce::StringArray filesToOpen;
std::function<bool()> isInterrupted;

// The framework's usual application: as one, it also handles X errors the way a desktop app
// must (a plain message loop would let Xlib end the process on the first harmless one).
class EditApp : public juce::JUCEApplication, private juce::Timer
{
public:
    const juce::String getApplicationName() override { return "ZR Tarrow"; }
    const juce::String getApplicationVersion() override { return JucePlugin_VersionString; }
    bool moreThanOneInstanceAllowed() override { return true; }

    void initialise(const juce::String&) override
    {
        window = std::make_unique<EditWindow>([] { quit(); });
        juce::StringArray recordings;
        for (const auto& path : filesToOpen)
        {
            const auto file = juce::File::getCurrentWorkingDirectory().getChildFile(path);
            // A project that does not exist yet is a new one, saved there.
            if (file.hasFileExtension(projectExtension) && !file.exists())
                window->getContent().nameNewProject(file);
            else if (file.hasFileExtension(projectExtension))
                window->openProject(file);
            else
                recordings.add(file.getFullPathName());
        }
        if (!recordings.isEmpty())
            window->openFiles(recordings);
        startTimer(200);
    }

    void shutdown() override { window.reset(); }
    void systemRequestedQuit() override { window->closeButtonPressed(); }
    void anotherInstanceStarted(const juce::String&) override {}

private:
    void timerCallback() override
    {
        if (isInterrupted && isInterrupted())
            quit();
    }

    std::unique_ptr<EditWindow> window;
};

} // namespace

int runEdit(const juce::StringArray& files, std::function<bool()> interrupted)
{
    const auto* display = std::getenv("DISPLAY");
    if (display == nullptr || *display == 0)
    {
        std::fprintf(stderr, "zr-tarrow: edit needs a display (DISPLAY is not set); render, "
                             "export and analyse work without one\n");
        return 1;
    }
    filesToOpen = files;
    isInterrupted = std::move(interrupted);
    juce::JUCEApplicationBase::createInstance = []() -> juce::JUCEApplicationBase*
    { return new EditApp(); };
    const char* arguments[] = {"zr-tarrow"};
    return juce::JUCEApplicationBase::main(1, arguments);
}

} // namespace zrtarrow
