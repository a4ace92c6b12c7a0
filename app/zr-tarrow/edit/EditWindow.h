#pragma once

#include "AppKeys.h"
#include "EditContent.h"
#include "TrackJob.h"

#include <juce_gui_extra/juce_gui_extra.h>

#include <functional>
#include <memory>

namespace zrtarrow
{

// The app's window: the content with a menu bar, the keys of a DAW's transport, the dialogs,
// the recent projects and the question before closing with unsaved changes. Message thread.
class EditWindow : public juce::DocumentWindow, private juce::MenuBarModel
{
public:
    // quit is called once the user closed the window and nothing unsaved is left behind.
    explicit EditWindow(std::function<void()> quit);
    ~EditWindow() override;

    EditContent& getContent() { return *content; }
    // Shows the refused recordings or the project's problems, if any. Recordings the window
    // opens with are no step of undo; those added later are.
    void openFiles(const juce::StringArray& paths);
    void addFiles(const juce::StringArray& paths);
    void openProject(const juce::File& file);

    void closeButtonPressed() override;
    bool keyPressed(const juce::KeyPress& key) override;

private:
    juce::StringArray getMenuBarNames() override;
    juce::PopupMenu getMenuForIndex(int menuIndex, const juce::String& menuName) override;
    void menuItemSelected(int menuItemID, int topLevelMenuIndex) override;

    void perform(AppCommand command);
    void showShortcuts();
    void chooseFilesToAdd();
    void chooseProjectToOpen();
    void chooseProjectFile();
    // Asks whether to save unsaved changes (Save, Don't Save, Cancel), then goes on unless
    // cancelled or the save failed.
    void askToSaveThen(std::function<void()> then);
    // Saves into the project's file, or asks where first; then calls done(true) once saved.
    void save(std::function<void(bool)> done);
    void saveAs(std::function<void(bool)> done);
    void showAudioSettings();
    void askHowToRender();
    void chooseRenderTarget(const Options& options);
    void chooseExportFolder();
    void offerToLocate(size_t missingIndex);
    void runJob(TrackJob::Kind kind, const juce::File& target, const Options& options);
    void tell(const juce::String& title, const juce::String& message);
    void remember(const juce::File& project);

    std::function<void()> onQuit;
    std::unique_ptr<EditContent> content;
    std::unique_ptr<juce::FileChooser> chooser;
    std::unique_ptr<juce::PropertiesFile> settings;
    juce::RecentlyOpenedFilesList recent;
    std::unique_ptr<TrackJob> job;
    std::unique_ptr<juce::AlertWindow> progressWindow;
    std::unique_ptr<juce::AlertWindow> renderQuestion;
};

} // namespace zrtarrow
