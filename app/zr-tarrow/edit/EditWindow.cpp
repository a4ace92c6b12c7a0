/*
 * Drives the app's window: menu picks, key presses and the close button end in the same few
 * methods, which act on the content and report failures in message boxes. Dialogs run
 * asynchronously, so a method returns before the user answers and the rest of its work sits in a
 * callback. Quitting and opening a project from the menu or keys pass that work through
 * askToSaveThen(), which continues into save() and, when there is no project file yet, saveAs().
 * Rendering and exporting share one job slot, with audio output suspended while a job runs.
 */
#include "EditWindow.h"

#include "family/SettingsFile.h"

#include <juce_audio_utils/juce_audio_utils.h>

namespace zrtarrow
{

namespace
{

// Numbering starts at 1 because a popup menu reports 0 when nothing was picked. The fixed items
// run up to 13 and recent projects count from recentBase, so the one at index 2 has ID 102. A new
// fixed item must stay below recentBase, or menuItemSelected() takes it for a recent project.
enum MenuItem
{
    addFilesItem = 1,
    removeClipItem,
    openItem,
    saveItem,
    saveAsItem,
    audioSettingsItem,
    quitItem,
    playItem,
    toStartItem,
    renderItem,
    exportItem,
    undoItem,
    redoItem,
    recentBase = 100
};

const char* const recentKey = "recentProjects";
const char* const audioFiles = "*.wav;*.aif;*.aiff;*.flac;*.ogg";
const juce::String projectPattern = juce::String("*") + projectExtension;

} // namespace

EditWindow::EditWindow(std::function<void()> quit)
    : juce::DocumentWindow("ZR Tarrow", juce::Colour(0xff15171a), juce::DocumentWindow::allButtons,
                           false),
      onQuit(std::move(quit)), content(std::make_unique<EditContent>()),
      settings(family::openSettings(family::settingsOptions("zr-tarrow", "Pelwick")))
{
    recent.setMaxNumberOfItems(8);
    recent.restoreFromString(settings->getValue(recentKey));
    setUsingNativeTitleBar(true);
    // The window is its own menu model, so the destructor has to take the menu bar down before the
    // object goes.
    setMenuBar(this);
    // The unique_ptr keeps ownership; the window only shows the content and takes its size from
    // it, which centreWithSize() reads below.
    setContentNonOwned(content.get(), true);
    setResizable(true, false);
    content->onTitleChange = [this] { setName(content->getTitle()); };
    setName(content->getTitle());
    centreWithSize(getWidth(), getHeight());
    // On the desktop only now, with everything set, so the window outside never changes.
    addToDesktop();
    setVisible(true);
    content->openAudio();
}

EditWindow::~EditWindow()
{
    job.reset(); // it plays the processor the content owns
    progressWindow.reset();
    setMenuBar(nullptr);
    // The window does not own the content, so it lets go of it here, before the next line deletes
    // it.
    clearContentComponent();
    content.reset(); // the editor and the processor, before the window goes
}

void EditWindow::addFiles(const juce::StringArray& paths)
{
    const auto refused = content->addFiles(paths);
    if (!refused.isEmpty())
        tell("Some recordings were not added", refused.joinIntoString("\n"));
}

// Two kinds of bad news come back: an error, after which the project does not join the recent
// list, and notes, which belong to a project that did open. Unsaved changes are not asked about
// here; the menu and key paths do that before they call this.
void EditWindow::openProject(const juce::File& file)
{
    juce::StringArray notes;
    const auto error = content->openProject(file, notes);
    if (error.isNotEmpty())
    {
        tell("The project was not opened", error);
        return;
    }
    remember(file);
    if (!notes.isEmpty())
        tell("Parts of the project need attention", notes.joinIntoString("\n"));
}

// The Quit item and Ctrl+Q come through here too. onQuit runs at once when nothing is unsaved,
// otherwise after a successful save or Don't Save.
void EditWindow::closeButtonPressed()
{
    askToSaveThen(onQuit);
}

// With nothing unsaved, `then` runs before this returns; otherwise it runs later from the box's
// callback, or not at all. Callers therefore put the rest of their work into `then` and capture
// what it needs by value.
void EditWindow::askToSaveThen(std::function<void()> then)
{
    if (!content->hasUnsavedChanges())
    {
        then();
        return;
    }
    const auto name = content->getProjectFile() == juce::File()
                          ? juce::String("this project")
                          : "'" + content->getProjectFile().getFileName() + "'";
    juce::AlertWindow::showYesNoCancelBox(juce::MessageBoxIconType::QuestionIcon, "Unsaved changes",
                                          "Save the changes to " + name + " first?", "Save",
                                          "Don't Save", "Cancel", this,
                                          juce::ModalCallbackFunction::create(
                                              [this, then](int choice)
                                              {
                                                  // The box gives 1 for Save, 2 for Don't Save and 0
                                                  // for Cancel, so 0 matches neither branch and `then`
                                                  // is dropped. It is also dropped when the save fails
                                                  // or its file dialog is dismissed, since save()
                                                  // reports false.
                                                  if (choice == 1)
                                                      save(
                                                          [then](bool saved)
                                                          {
                                                              if (saved)
                                                                  then();
                                                          });
                                                  else if (choice == 2)
                                                      then();
                                              }));
}

// A bare key code matches only without modifiers, and the KeyPress comparisons need the exact
// modifiers, so Ctrl+Shift+S does not match the Ctrl+S test. Returning false lets a key not
// handled here travel on.
bool EditWindow::keyPressed(const juce::KeyPress& key)
{
    const auto command = juce::ModifierKeys::commandModifier;
    if (key == juce::KeyPress::spaceKey)
        content->togglePlay();
    else if (key == juce::KeyPress::homeKey)
        content->moveTo(0);
    else if (key == juce::KeyPress::deleteKey || key == juce::KeyPress::backspaceKey)
        content->removeClip(content->getTrack().getSelected());
    else if (key == juce::KeyPress('s', command | juce::ModifierKeys::shiftModifier, 0))
        saveAs([](bool) {});
    else if (key == juce::KeyPress('s', command, 0))
        save([](bool) {});
    else if (key == juce::KeyPress('o', command, 0))
        chooseProjectToOpen();
    else if (key == juce::KeyPress('i', command, 0))
        chooseFilesToAdd();
    else if (key == juce::KeyPress('z', command | juce::ModifierKeys::shiftModifier, 0) ||
             key == juce::KeyPress('y', command, 0))
        content->getUndoManager().redo();
    else if (key == juce::KeyPress('z', command, 0))
        content->getUndoManager().undo();
    else if (key == juce::KeyPress('q', command, 0))
        closeButtonPressed();
    else
        return false;
    return true;
}

juce::StringArray EditWindow::getMenuBarNames()
{
    // The order sets the indices getMenuForIndex() tests: 0 is File, 1 is Edit and the rest is
    // Transport.
    return {"File", "Edit", "Transport"};
}

// Built from the current state at each call, which is how items turn grey or change their text.
// The shortcuts after the tabs are just text: keyPressed() acts on the keys, so a changed shortcut
// has to be changed in both places.
juce::PopupMenu EditWindow::getMenuForIndex(int menuIndex, const juce::String&)
{
    juce::PopupMenu menu;
    if (menuIndex == 0)
    {
        menu.addItem(addFilesItem, "Add Files...\tCtrl+I");
        menu.addItem(removeClipItem, "Remove Clip\tDelete", content->getTrack().getSelected() >= 0);
        menu.addSeparator();
        menu.addItem(openItem, "Open Project...\tCtrl+O");
        juce::PopupMenu recentMenu;
        // Shows file names without paths and leaves out projects that no longer exist. An omitted
        // one leaves a gap in the IDs, so an ID minus recentBase is still the index into the list.
        recent.createPopupMenuItems(recentMenu, recentBase, false, true);
        menu.addSubMenu("Open Recent", recentMenu, recent.getNumFiles() > 0);
        menu.addItem(saveItem, "Save\tCtrl+S");
        menu.addItem(saveAsItem, "Save As...\tCtrl+Shift+S");
        menu.addSeparator();
        menu.addItem(renderItem, "Render Track...", !content->getTrack().getClips().empty());
        menu.addItem(exportItem, "Export Clips...", !content->getTrack().getClips().empty());
        menu.addSeparator();
        menu.addItem(audioSettingsItem, "Audio Settings...");
        menu.addSeparator();
        menu.addItem(quitItem, "Quit\tCtrl+Q");
    }
    else if (menuIndex == 1)
    {
        auto& undo = content->getUndoManager();
        menu.addItem(undoItem, "Undo " + undo.getUndoDescription() + "\tCtrl+Z", undo.canUndo());
        menu.addItem(redoItem, "Redo " + undo.getRedoDescription() + "\tCtrl+Shift+Z",
                     undo.canRedo());
    }
    else
    {
        menu.addItem(playItem, content->getOutput().isPlaying() ? "Stop\tSpace" : "Play\tSpace");
        menu.addItem(toStartItem, "To Start\tHome");
    }
    return menu;
}

void EditWindow::menuItemSelected(int menuItemID, int)
{
    if (menuItemID >= recentBase)
    {
        // Looked up before the question, because saving calls remember(), which moves the saved
        // project to the front. With A, B and C listed, ID 102 is C; once D has been saved, index
        // 2 is B.
        const auto file = recent.getFile(menuItemID - recentBase);
        askToSaveThen([this, file] { openProject(file); });
        return;
    }
    switch (menuItemID)
    {
    case addFilesItem:
        chooseFilesToAdd();
        break;
    case removeClipItem:
        content->removeClip(content->getTrack().getSelected());
        break;
    case openItem:
        chooseProjectToOpen();
        break;
    case saveItem:
        save([](bool) {});
        break;
    case saveAsItem:
        saveAs([](bool) {});
        break;
    case renderItem:
        chooseRenderTarget();
        break;
    case exportItem:
        chooseExportFolder();
        break;
    case audioSettingsItem:
        showAudioSettings();
        break;
    case quitItem:
        closeButtonPressed();
        break;
    case playItem:
        content->togglePlay();
        break;
    case toStartItem:
        content->moveTo(0);
        break;
    case undoItem:
        content->getUndoManager().undo();
        break;
    case redoItem:
        content->getUndoManager().redo();
        break;
    default:
        break;
    }
}

void EditWindow::chooseFilesToAdd()
{
    // Kept in a member because the dialog outlives this method; a local chooser would take the
    // dialog with it on return. The other file dialogs use the same member, so a new one replaces
    // the last.
    chooser = std::make_unique<juce::FileChooser>("Add recordings", juce::File(), audioFiles);
    chooser->launchAsync(juce::FileBrowserComponent::openMode |
                             juce::FileBrowserComponent::canSelectFiles |
                             juce::FileBrowserComponent::canSelectMultipleItems,
                         [this](const juce::FileChooser& chosen)
                         {
                             juce::StringArray paths;
                             for (const auto& file : chosen.getResults())
                                 paths.add(file.getFullPathName());
                             addFiles(paths);
                         });
}

void EditWindow::chooseProjectToOpen()
{
    // The question comes before the file dialog, so Cancel ends the action before a project is
    // picked.
    askToSaveThen([this] { chooseProjectFile(); });
}

void EditWindow::chooseProjectFile()
{
    chooser = std::make_unique<juce::FileChooser>("Open a project", juce::File(), projectPattern);
    chooser->launchAsync(juce::FileBrowserComponent::openMode |
                             juce::FileBrowserComponent::canSelectFiles,
                         [this](const juce::FileChooser& chosen)
                         {
                             if (chosen.getResult() != juce::File())
                                 openProject(chosen.getResult());
                         });
}

// `done` hears of failure too: it gets false when writing failed or the dialog was dismissed,
// which askToSaveThen() relies on to hold back `then`.
void EditWindow::save(std::function<void(bool)> done)
{
    if (content->getProjectFile() == juce::File())
    {
        saveAs(std::move(done));
        return;
    }
    const auto error = content->saveProject(content->getProjectFile());
    if (error.isNotEmpty())
        tell("The project was not saved", error);
    else
        remember(content->getProjectFile());
    done(error.isEmpty());
}

void EditWindow::saveAs(std::function<void(bool)> done)
{
    chooser = std::make_unique<juce::FileChooser>("Save the project", juce::File(), projectPattern);
    chooser->launchAsync(juce::FileBrowserComponent::saveMode |
                             juce::FileBrowserComponent::canSelectFiles |
                             juce::FileBrowserComponent::warnAboutOverwriting,
                         [this, done](const juce::FileChooser& chosen)
                         {
                             auto file = chosen.getResult();
                             if (file == juce::File())
                             {
                                 done(false);
                                 return;
                             }
                             if (!file.hasFileExtension(projectExtension))
                                 file = file.withFileExtension(projectExtension);
                             const auto error = content->saveProject(file);
                             if (error.isNotEmpty())
                                 tell("The project was not saved", error);
                             else
                                 remember(file);
                             // Has to come last: when the save precedes opening a project, this
                             // leads on to chooseProjectFile(), which replaces the chooser whose
                             // callback is running, so `chosen` must not be read afterwards.
                             done(error.isEmpty());
                         });
}

void EditWindow::showAudioSettings()
{
    // Allows no inputs and one or two outputs, and hides the MIDI choices. The size is set before
    // the hand-over because the dialog fits itself to its content.
    auto selector = std::make_unique<juce::AudioDeviceSelectorComponent>(
        content->getOutput().getDeviceManager(), 0, 0, 1, 2, false, false, true, false);
    selector->setSize(500, 400);
    juce::DialogWindow::LaunchOptions options;
    options.content.setOwned(selector.release());
    options.dialogTitle = "Audio Settings";
    options.dialogBackgroundColour = juce::Colour(0xff2a2d31);
    options.useNativeTitleBar = true;
    options.resizable = false;
    options.launchAsync();
}

void EditWindow::chooseRenderTarget()
{
    chooser = std::make_unique<juce::FileChooser>("Render the track", juce::File(), "*.wav");
    chooser->launchAsync(juce::FileBrowserComponent::saveMode |
                             juce::FileBrowserComponent::canSelectFiles |
                             juce::FileBrowserComponent::warnAboutOverwriting,
                         [this](const juce::FileChooser& chosen)
                         {
                             auto file = chosen.getResult();
                             if (file != juce::File())
                                 runJob(TrackJob::Kind::render, file.withFileExtension(".wav"));
                         });
}

void EditWindow::chooseExportFolder()
{
    chooser = std::make_unique<juce::FileChooser>("Export every clip into", juce::File());
    chooser->launchAsync(juce::FileBrowserComponent::openMode |
                             juce::FileBrowserComponent::canSelectDirectories,
                         [this](const juce::FileChooser& chosen)
                         {
                             if (chosen.getResult() != juce::File())
                                 runJob(TrackJob::Kind::exportClips, chosen.getResult());
                         });
}

// Runs one job at a time and ignores a request while another is going. Output stays suspended
// until the job's callback has been handled, so each suspend() here is paired with the resume()
// below.
void EditWindow::runJob(TrackJob::Kind kind, const juce::File& target)
{
    if (job != nullptr)
        return;
    content->getOutput().suspend();
    job = std::make_unique<TrackJob>(content->getTrack(), kind, target,
                                     [this](bool ok, juce::String message)
                                     {
                                         // The job is still on the stack here; it goes once it has
                                         // returned.
                                         juce::MessageManager::callAsync(
                                             [this, ok, message]
                                             {
                                                 job.reset();
                                                 progressWindow.reset();
                                                 content->getOutput().resume();
                                                 juce::AlertWindow::showMessageBoxAsync(
                                                     ok ? juce::MessageBoxIconType::InfoIcon
                                                        : juce::MessageBoxIconType::WarningIcon,
                                                     ok ? "Done" : "Not done", message, "OK", this);
                                             });
                                     });
    // Made after the job, because its progress bar keeps a reference to the job's progress value.
    progressWindow = std::make_unique<juce::AlertWindow>(
        kind == TrackJob::Kind::render ? "Rendering the track" : "Exporting every clip",
        "Clips still being read are waited for.", juce::MessageBoxIconType::NoIcon, this);
    progressWindow->addProgressBarComponent(job->progress);
    // The false keeps the window from deleting itself when dismissed, since progressWindow owns
    // it. Being modal, it holds off input to the app's other windows meanwhile.
    progressWindow->enterModalState(true, nullptr, false);
}

void EditWindow::tell(const juce::String& title, const juce::String& message)
{
    juce::AlertWindow::showMessageBoxAsync(juce::MessageBoxIconType::WarningIcon, title, message,
                                           "OK", this);
}

void EditWindow::remember(const juce::File& project)
{
    // A project already listed moves to the front instead of appearing twice, and a ninth pushes
    // out the oldest, since the constructor caps the list at 8.
    recent.addFile(project);
    settings->setValue(recentKey, recent.toString());
    // Writes the list to disk now, so it does not depend on an orderly exit.
    settings->saveIfNeeded();
}

} // namespace zrtarrow
