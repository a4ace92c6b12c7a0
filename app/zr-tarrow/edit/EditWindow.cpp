/*
 * Turns keys, menu choices and dialog answers into actions on the content, which holds the track,
 * the output and the project. Keys and menu items meet in perform, one switch over the commands.
 * Dialogs and file choosers do not block: each step returns at once and goes on in a callback, so
 * an action such as quitting with unsaved changes is a chain of functions handed along. Renders
 * and exports run as a single job, during which the output is suspended. The constructor and the
 * destructor depend on their order, because the window, the menu bar, the look and the content
 * refer to one another.
 */
#include "EditWindow.h"

#include "AppKeys.h"

#include "family/NumberText.h"
#include "family/SettingsFile.h"

#include <juce_audio_utils/juce_audio_utils.h>

#include <optional>

namespace zrtarrow
{

namespace
{

// Also added to the content's height limits, since the window's limits include the bar.
constexpr int menuHeight = 24;

// Menu items are numbered by their commands; the recent projects after them.
constexpr int recentBase = 100;

// menuItemSelected casts the ID back to the command, so every command in a menu must stay below
// recentBase. JUCE keeps ID 0 for a menu closed without a choice.
int itemOf(AppCommand command)
{
    return static_cast<int>(command);
}

const char* const recentKey = "recentProjects";
// The window's place and its content's size, "x y width height": the size of what the user
// sees, never of the frame or the menu bar around it, so that it opens as it closed.
const char* const placeKey = "window";
const char* const audioFiles = "*.wav;*.aif;*.aiff;*.flac;*.ogg";

// The number in text, within the range --max-gap or --compress-gaps takes; none outside it.
std::optional<float> numberWithin(const juce::String& text, double highest)
{
    // Both ends of the range are allowed: with a highest of 100, "0" and " 100 " pass, while "101"
    // and "-1" give none.
    const auto number = family::parseNumber(text.trim().toStdString());
    if (!number || *number < 0.0 || *number > highest)
        return std::nullopt;
    return static_cast<float>(*number);
}
const juce::String projectPattern = juce::String("*") + projectExtension;

} // namespace

EditWindow::EditWindow(std::function<void()> quit)
    : juce::DocumentWindow("ZR Tarrow", juce::Colours::white, juce::DocumentWindow::allButtons,
                           false),
      onQuit(std::move(quit)), content(std::make_unique<EditContent>()),
      settings(family::openSettings(family::settingsOptions("zr-tarrow", "Pelwick")))
{
    // Set before the list is restored, so that a longer stored list is cut to this length.
    recent.setMaxNumberOfItems(8);
    recent.restoreFromString(settings->getValue(recentKey));
    setUsingNativeTitleBar(true);
    // The window is its own menu model, so the destructor has to take the bar off again.
    setMenuBar(this, menuHeight);
    // "100 80 1200 700" reads as x 100, y 80, width 1200 and height 700. Anything but four parts
    // counts as no stored place.
    const auto place = juce::StringArray::fromTokens(settings->getValue(placeKey), " ", "");
    const auto minimum = content->getMinimumSize(), maximum = content->getMaximumSize();
    // Limited to what the content allows now, in case the stored size falls outside it.
    if (place.size() == 4)
        content->setSize(juce::jlimit(minimum.x, maximum.x, place[2].getIntValue()),
                         juce::jlimit(minimum.y, maximum.y, place[3].getIntValue()));
    // Not owned, so that the destructor decides when the content goes. The window takes its size
    // from the content, which is why that was set first.
    setContentNonOwned(content.get(), true);
    setResizable(true, false);
    setResizeLimits(minimum.x, minimum.y + menuHeight, maximum.x, maximum.y + menuHeight);
    // These callbacks capture the window, which is sound because the destructor destroys the
    // content while the window still exists.
    content->onTitleChange = [this] { setName(content->getTitle()); };
    content->onMissingClicked = [this](size_t missingIndex) { offerToLocate(missingIndex); };
    // The kit's look over the window, its menus and every dialog it opens.
    setLookAndFeel(&content->getLook());
    juce::LookAndFeel::setDefaultLookAndFeel(&content->getLook());
    setBackgroundColour(content->getLook().palette.background);
    // The window holds the background as a plain colour, so a new palette does not reach it by
    // itself. The second call makes the components repaint with the new look.
    content->onThemeChange = [this]
    {
        setBackgroundColour(content->getLook().palette.background);
        sendLookAndFeelChange();
    };
    setName(content->getTitle());
    // JUCE returns an empty string for a part that is not there, so this is 0, 0 without a stored
    // place, and the size check below then keeps it from being used.
    const juce::Point<int> topLeft(place[0].getIntValue(), place[1].getIntValue());
    const auto* display = juce::Desktop::getInstance().getDisplays().getDisplayForPoint(topLeft);
    // A corner on a screen since unplugged, or outside the area open to windows, would leave the
    // window out of reach. It is centred instead.
    if (place.size() == 4 && display != nullptr && display->userArea.contains(topLeft))
        setTopLeftPosition(topLeft);
    else
        centreWithSize(getWidth(), getHeight());
    // On the desktop only now, with everything set, so the window outside never changes.
    addToDesktop();
    setVisible(true);
    content->openAudio();
}

EditWindow::~EditWindow()
{
    // The position is the window's but the size is the content's, as the constructor reads them.
    // Both are taken before anything is torn down.
    settings->setValue(placeKey, juce::String(getX()) + " " + juce::String(getY()) + " " +
                                     juce::String(content->getWidth()) + " " +
                                     juce::String(content->getHeight()));
    settings->saveIfNeeded();
    job.reset(); // it plays the processor the content owns
    progressWindow.reset();
    renderQuestion.reset();
    // The content goes before the menu bar: without the bar it would grow into its place, and
    // the editor would keep the taller size as the user's default.
    clearContentComponent();
    // The look belongs to the content, so the window and JUCE's default must drop it before the
    // content is destroyed.
    setLookAndFeel(nullptr);
    juce::LookAndFeel::setDefaultLookAndFeel(nullptr);
    content.reset(); // the editor and the processor, before the window goes
    // The window is the bar's model, so the bar goes while the window is still whole.
    setMenuBar(nullptr);
}

void EditWindow::openFiles(const juce::StringArray& paths)
{
    // Whatever is refused comes back as lines of text and is told in one box, not one box per
    // file.
    const auto refused = content->openFiles(paths);
    if (!refused.isEmpty())
        tell("Some recordings were not added", refused.joinIntoString("\n"));
}

void EditWindow::addFiles(const juce::StringArray& paths)
{
    const auto refused = content->addFiles(paths);
    if (!refused.isEmpty())
        tell("Some recordings were not added", refused.joinIntoString("\n"));
}

void EditWindow::openProject(const juce::File& file)
{
    juce::StringArray notes;
    // An error means the project was not opened, and it is not remembered. Notes come with a
    // project that did open but has parts to look at.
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

void EditWindow::closeButtonPressed()
{
    askToSaveThen(onQuit);
}

// Runs `then` at once when nothing is unsaved, otherwise later, from the answer to the box. It is
// dropped on Cancel and when the save fails or is called off, so callers put everything that must
// wait inside it.
void EditWindow::askToSaveThen(std::function<void()> then)
{
    if (!content->hasUnsavedChanges())
    {
        then();
        return;
    }
    // An empty file means the project has not been saved yet and has no name to show.
    const auto name = content->getProjectFile() == juce::File()
                          ? juce::String("this project")
                          : "'" + content->getProjectFile().getFileName() + "'";
    juce::AlertWindow::showYesNoCancelBox(juce::MessageBoxIconType::QuestionIcon, "Unsaved changes",
                                          "Save the changes to " + name + " first?", "Save",
                                          "Don't Save", "Cancel", this,
                                          juce::ModalCallbackFunction::create(
                                              [this, then](int choice)
                                              {
                                                  // JUCE answers 1 for the first button, 2 for the
                                                  // second and 0 for Cancel, which matches neither
                                                  // branch and leaves everything as it was.
                                                  if (choice == 1)
                                                      save(
                                                          [then](bool saved)
                                                          {
                                                              // Going on after a failed save would lose the
                                                              // changes.
                                                              if (saved)
                                                                  then();
                                                          });
                                                  else if (choice == 2)
                                                      then();
                                              }));
}

bool EditWindow::keyPressed(const juce::KeyPress& key)
{
    // Returning false for a key without a command lets JUCE offer it elsewhere.
    const auto command = commandFor(key);
    if (command == AppCommand::none)
        return false;
    perform(command);
    return true;
}

// The menus grey out what cannot be done, but a key arrives here regardless, so commands that need
// clips check for them again.
void EditWindow::perform(AppCommand command)
{
    auto& track = content->getTrack();
    const auto clips = static_cast<int>(track.getClips().size());
    // Left and Right step from the selected clip, or from the one that plays.
    const auto current = track.getSelected() >= 0 ? track.getSelected() : track.getShown();
    // Needs a valid index, so callers first make sure there is at least one clip. It selects the
    // clip and puts the playhead on its start.
    const auto goToClip = [this](int index)
    {
        content->selectClip(index);
        content->moveTo(content->getTrack().getClips()[static_cast<size_t>(index)].start);
    };
    switch (command)
    {
    case AppCommand::addFiles:
        chooseFilesToAdd();
        break;
    case AppCommand::removeClip:
        content->removeClip(track.getSelected());
        break;
    case AppCommand::open:
        chooseProjectToOpen();
        break;
    case AppCommand::save:
        save([](bool) {});
        break;
    case AppCommand::saveAs:
        saveAs([](bool) {});
        break;
    case AppCommand::render:
        if (clips > 0)
            askHowToRender();
        break;
    case AppCommand::exportClips:
        if (clips > 0)
            chooseExportFolder();
        break;
    case AppCommand::audioSettings:
        showAudioSettings();
        break;
    case AppCommand::quit:
        // The same way out as the close button, so the question about unsaved changes is asked
        // here too.
        closeButtonPressed();
        break;
    case AppCommand::undo:
        content->getUndoManager().undo();
        break;
    case AppCommand::redo:
        content->getUndoManager().redo();
        break;
    case AppCommand::selectNone:
        content->selectClip(-1);
        break;
    case AppCommand::play:
        content->togglePlay();
        break;
    case AppCommand::toStart:
        content->moveTo(0);
        break;
    case AppCommand::toEnd:
        content->moveTo(track.getLength());
        break;
    case AppCommand::previousClip:
        // With five clips and none current this goes to the last, index 4. From the first clip it
        // stays at 0, which still returns the playhead to its start.
        if (clips > 0)
            goToClip(juce::jmax(0, current < 0 ? clips - 1 : current - 1));
        break;
    case AppCommand::nextClip:
        // With none current, -1 + 1 gives the first clip. From the last it stays there.
        if (clips > 0)
            goToClip(juce::jmin(clips - 1, current + 1));
        break;
    case AppCommand::zoomIn:
    case AppCommand::zoomOut:
    {
        auto& timeline = content->getTimeline();
        // The factors are inverse, so one step out undoes one step in. The playhead's x goes along
        // as the point to zoom about.
        timeline.zoomBy(command == AppCommand::zoomIn ? 2.0 : 0.5,
                        timeline.xOf(content->getOutput().getPlayheadSamples()));
        break;
    }
    case AppCommand::zoomToFit:
        content->getTimeline().zoomToFit();
        break;
    case AppCommand::fileMenu:
    case AppCommand::editMenu:
    case AppCommand::viewMenu:
    case AppCommand::transportMenu:
    case AppCommand::helpMenu:
        // The difference is the menu's index, 0 for File up to 4 for Help. The menu commands must
        // therefore be numbered one after another in the order of getMenuBarNames. Without a JUCE
        // menu bar component nothing happens.
        if (auto* bar = dynamic_cast<juce::MenuBarComponent*>(getMenuBarComponent()))
            bar->showMenu(static_cast<int>(command) - static_cast<int>(AppCommand::fileMenu));
        break;
    case AppCommand::shortcuts:
        showShortcuts();
        break;
    case AppCommand::none:
        break;
    }
}

juce::StringArray EditWindow::getMenuBarNames()
{
    // The order is fixed by the indices getMenuForIndex tests and by the menu commands in perform.
    return {"File", "Edit", "View", "Transport", "Help"};
}

// Built anew each time JUCE asks for it, so the enabled states, the undo texts and the recent
// files are those of the moment.
juce::PopupMenu EditWindow::getMenuForIndex(int menuIndex, const juce::String&)
{
    const auto item =
        [](juce::PopupMenu& menu, AppCommand command, const juce::String& text, bool enabled = true)
    { menu.addItem(itemOf(command), text + menuKeyText(command), enabled); };
    const auto hasClips = !content->getTrack().getClips().empty();
    juce::PopupMenu menu;
    if (menuIndex == 0)
    {
        item(menu, AppCommand::addFiles, "Add Files...");
        item(menu, AppCommand::removeClip, "Remove Clip", content->getTrack().getSelected() >= 0);
        menu.addSeparator();
        item(menu, AppCommand::open, "Open Project...");
        juce::PopupMenu recentMenu;
        // Shows names without their folders and leaves out files that no longer exist. The IDs
        // still count positions in the whole list, from 100 to 107 for eight projects, so a gap
        // does not shift the ones after it.
        recent.createPopupMenuItems(recentMenu, recentBase, false, true);
        menu.addSubMenu("Open Recent", recentMenu, recent.getNumFiles() > 0);
        item(menu, AppCommand::save, "Save");
        item(menu, AppCommand::saveAs, "Save As...");
        menu.addSeparator();
        item(menu, AppCommand::render, "Render Track...", hasClips);
        item(menu, AppCommand::exportClips, "Export Clips...", hasClips);
        menu.addSeparator();
        item(menu, AppCommand::audioSettings, "Audio Settings...");
        menu.addSeparator();
        item(menu, AppCommand::quit, "Quit");
    }
    else if (menuIndex == 1)
    {
        auto& undo = content->getUndoManager();
        // Without a description only "Undo " would remain, hence the trim.
        item(menu, AppCommand::undo, ("Undo " + undo.getUndoDescription()).trim(), undo.canUndo());
        item(menu, AppCommand::redo, ("Redo " + undo.getRedoDescription()).trim(), undo.canRedo());
        menu.addSeparator();
        item(menu, AppCommand::previousClip, "Previous Clip", hasClips);
        item(menu, AppCommand::nextClip, "Next Clip", hasClips);
        item(menu, AppCommand::selectNone, "Select None");
    }
    else if (menuIndex == 2)
    {
        item(menu, AppCommand::zoomIn, "Zoom In", hasClips);
        item(menu, AppCommand::zoomOut, "Zoom Out", hasClips && !content->getTimeline().isFit());
        item(menu, AppCommand::zoomToFit, "Zoom to Fit", hasClips);
    }
    else if (menuIndex == 3)
    {
        item(menu, AppCommand::play, content->getOutput().isPlaying() ? "Stop" : "Play");
        item(menu, AppCommand::toStart, "To Start");
        item(menu, AppCommand::toEnd, "To End");
    }
    else
    {
        item(menu, AppCommand::shortcuts, "Keyboard Shortcuts...");
    }
    return menu;
}

void EditWindow::menuItemSelected(int menuItemID, int)
{
    // ID 102 is the third recent project, at position 2.
    if (menuItemID >= recentBase)
    {
        // The file is looked up now and carried by value. Saving the current project first calls
        // remember, which reorders the list, and the same position could then name another file.
        const auto file = recent.getFile(menuItemID - recentBase);
        askToSaveThen([this, file] { openProject(file); });
        return;
    }
    perform(static_cast<AppCommand>(menuItemID));
}

void EditWindow::showShortcuts()
{
    juce::String text;
    for (const auto& shortcut : shortcuts())
        text << shortcut.keyName << ":  " << shortcut.does << "\n";
    juce::AlertWindow::showMessageBoxAsync(juce::MessageBoxIconType::NoIcon, "Keyboard Shortcuts",
                                           text, "OK", this);
}

void EditWindow::chooseFilesToAdd()
{
    // Kept in a member because launchAsync returns at once, and the chooser must live until its
    // callback has run.
    chooser = std::make_unique<juce::FileChooser>("Add recordings", juce::File(), audioFiles);
    chooser->launchAsync(juce::FileBrowserComponent::openMode |
                             juce::FileBrowserComponent::canSelectFiles |
                             juce::FileBrowserComponent::canSelectMultipleItems,
                         [this](const juce::FileChooser& chosen)
                         {
                             // Cancelling gives no results, so an empty list is passed on.
                             juce::StringArray paths;
                             for (const auto& file : chosen.getResults())
                                 paths.add(file.getFullPathName());
                             addFiles(paths);
                         });
}

void EditWindow::chooseProjectToOpen()
{
    // Unsaved changes are settled before the chooser opens, so Cancel there means no file is asked
    // for.
    askToSaveThen([this] { chooseProjectFile(); });
}

void EditWindow::chooseProjectFile()
{
    chooser = std::make_unique<juce::FileChooser>("Open a project", juce::File(), projectPattern);
    chooser->launchAsync(juce::FileBrowserComponent::openMode |
                             juce::FileBrowserComponent::canSelectFiles,
                         [this](const juce::FileChooser& chosen)
                         {
                             // An empty file means the chooser was cancelled, and the current
                             // project stays open.
                             if (chosen.getResult() != juce::File())
                                 openProject(chosen.getResult());
                         });
}

// Calls `done` once, with whether the project was written. With a known file that happens before
// this returns; a project without one goes through saveAs, and the call comes after the chooser
// closes.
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
                             // Cancelling counts as not saved, so a quit or an open waiting on
                             // this save is given up.
                             if (file == juce::File())
                             {
                                 done(false);
                                 return;
                             }
                             // Adds the project's extension, or puts it in place of another:
                             // "take.wav" keeps "take" and changes its ending.
                             if (!file.hasFileExtension(projectExtension))
                                 file = file.withFileExtension(projectExtension);
                             const auto error = content->saveProject(file);
                             if (error.isNotEmpty())
                                 tell("The project was not saved", error);
                             else
                                 remember(file);
                             done(error.isEmpty());
                         });
}

void EditWindow::showAudioSettings()
{
    // No inputs, one or two outputs, no MIDI in either direction, channels offered as stereo
    // pairs, and the advanced settings in view.
    auto selector = std::make_unique<juce::AudioDeviceSelectorComponent>(
        content->getOutput().getDeviceManager(), 0, 0, 1, 2, false, false, true, false);
    // The dialog takes its size from its content, so this has to be set before launching. The
    // dialog then owns the selector and deletes it on closing.
    selector->setSize(500, 400);
    juce::DialogWindow::LaunchOptions options;
    options.content.setOwned(selector.release());
    options.dialogTitle = "Audio Settings";
    options.dialogBackgroundColour = content->getLook().palette.background;
    options.useNativeTitleBar = true;
    options.resizable = false;
    options.launchAsync();
}

// Shows the question and returns; the answer is handled in the callback below, which leads on to
// the choice of a file.
void EditWindow::askHowToRender()
{
    renderQuestion = std::make_unique<juce::AlertWindow>(
        "Render Track", "What becomes of the pauses the plug-in cuts?",
        juce::MessageBoxIconType::NoIcon, this);
    // The callback goes by position: 0 sets no option, 1 closes the gaps, 2 takes the longest
    // pause, and 3 takes the longest pause and the share. Reordering the entries means changing
    // those tests.
    renderQuestion->addComboBox(
        "gaps", {"Keep them as silence: the track keeps its length",
                 "Remove them: the kept parts follow each other",
                 "Keep each as recorded, none longer than the pause below",
                 "Keep each at the share below of its length, none longer than the pause below"});
    renderQuestion->getComboBoxComponent("gaps")->setSelectedItemIndex(0);
    renderQuestion->addTextEditor("maxGap", "400",
                                  "Longest pause, from one sound to the next (ms)");
    renderQuestion->addTextEditor("share", "60", "Share of each pause kept (%)");
    renderQuestion->addButton("Choose File...", 1, juce::KeyPress(juce::KeyPress::returnKey));
    renderQuestion->addButton("Cancel", 0, juce::KeyPress(juce::KeyPress::escapeKey));
    // The last argument is false because renderQuestion owns the box; JUCE would otherwise delete
    // it as well.
    renderQuestion->enterModalState(
        true,
        juce::ModalCallbackFunction::create(
            [this](int choice)
            {
                // The choice and both texts are copied out first, as the reset below destroys the
                // fields that hold them.
                const auto gaps =
                    renderQuestion->getComboBoxComponent("gaps")->getSelectedItemIndex();
                const auto maxGap = renderQuestion->getTextEditorContents("maxGap");
                const auto share = renderQuestion->getTextEditorContents("share");
                renderQuestion.reset();
                if (choice != 1)
                    return;
                // As render --close-gaps, --max-gap and --compress-gaps.
                Options options;
                options.closeGaps = gaps == 1;
                // With the fields left as they open, entry 2 gives maxGapMs 400 and no share, and
                // entry 3 gives maxGapMs 400 with compressGaps 60. For the first two entries the
                // fields are not read, so a bad number there does no harm.
                if (gaps >= 2)
                {
                    options.maxGapMs = numberWithin(maxGap, 10000.0);
                    // A number out of range ends the whole thing with a message rather than being
                    // pulled into range. The question is already closed, so the user starts again
                    // from the command.
                    if (!options.maxGapMs)
                    {
                        tell("Nothing was rendered",
                             "The longest pause must be a number of milliseconds from 0 to "
                             "10000, not '" +
                                 maxGap + "'.");
                        return;
                    }
                }
                if (gaps == 3)
                {
                    options.compressGaps = numberWithin(share, 100.0);
                    if (!options.compressGaps)
                    {
                        tell("Nothing was rendered",
                             "The share of each pause must be a percentage from 0 to 100, not '" +
                                 share + "'.");
                        return;
                    }
                }
                chooseRenderTarget(options);
            }),
        false);
}

void EditWindow::chooseRenderTarget(const Options& options)
{
    chooser = std::make_unique<juce::FileChooser>("Render the track",
                                                  content->suggestedRenderFile(), "*.wav");
    // The options are captured by value, since the caller's object is gone by the time a file is
    // chosen.
    chooser->launchAsync(
        juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::canSelectFiles |
            juce::FileBrowserComponent::warnAboutOverwriting,
        [this, options](const juce::FileChooser& chosen)
        {
            auto file = chosen.getResult();
            // The output ends in .wav whatever ending was typed: "mix.flac" becomes "mix.wav".
            if (file != juce::File())
                runJob(TrackJob::Kind::render, file.withFileExtension(".wav"), options);
        });
}

void EditWindow::chooseExportFolder()
{
    chooser = std::make_unique<juce::FileChooser>("Export every clip into", juce::File());
    chooser->launchAsync(juce::FileBrowserComponent::openMode |
                             juce::FileBrowserComponent::canSelectDirectories,
                         [this](const juce::FileChooser& chosen)
                         {
                             // Exports take no options about pauses; those are asked for only when
                             // the whole track is rendered.
                             if (chosen.getResult() != juce::File())
                                 runJob(TrackJob::Kind::exportClips, chosen.getResult(), {});
                         });
}

void EditWindow::offerToLocate(size_t missingIndex)
{
    const auto& missing = content->getTrack().getMissing();
    // The click may name an entry that has since been located or removed.
    if (missingIndex >= missing.size())
        return;
    // A copy for the menu and the chooser, which run after this returns, when the list behind the
    // reference may have changed.
    const auto absent = missing[missingIndex];
    juce::PopupMenu menu;
    menu.addSectionHeader("'" + absent.clip.file.getFullPathName() + "' is missing");
    menu.addItem("Locate the Recording...",
                 [this, absent, missingIndex]
                 {
                     // Starts in the folder the recording was last known in, where a renamed file
                     // would be found.
                     chooser = std::make_unique<juce::FileChooser>(
                         "Where is '" + absent.clip.file.getFileName() + "'?",
                         absent.clip.file.getParentDirectory(), audioFiles);
                     chooser->launchAsync(juce::FileBrowserComponent::openMode |
                                              juce::FileBrowserComponent::canSelectFiles,
                                          [this, missingIndex](const juce::FileChooser& chosen)
                                          {
                                              if (chosen.getResult() == juce::File())
                                                  return;
                                              // After a refusal the reason is shown and the user
                                              // can click the missing clip again to choose another
                                              // file.
                                              const auto error = content->locateMissing(
                                                  missingIndex, chosen.getResult());
                                              if (error.isNotEmpty())
                                                  tell("The recording was not taken", error);
                                          });
                 });
    menu.addItem("Remove the Clip from the Project",
                 [this, missingIndex] { content->removeMissing(missingIndex); });
    menu.showMenuAsync(juce::PopupMenu::Options());
}

void EditWindow::runJob(TrackJob::Kind kind, const juce::File& target, const Options& options)
{
    // One job at a time: a set `job` means one is running or has yet to be cleared away, and a
    // further request is dropped.
    if (job != nullptr)
        return;
    // The job plays the same processor as the output, so the output stops before the job is made
    // and resumes only after the job is destroyed.
    content->getOutput().suspend();
    job = std::make_unique<TrackJob>(content->getTrack(), kind, target, options,
                                     [this](bool ok, juce::String message)
                                     {
                                         // The job is still on the stack here; it goes once it has
                                         // returned.
                                         juce::MessageManager::callAsync(
                                             [this, ok, message]
                                             {
                                                 // Runs on the message thread, for success and
                                                 // failure alike, so the output resumes either way.
                                                 // Clearing `job` is also what allows the next one to
                                                 // start.
                                                 job.reset();
                                                 progressWindow.reset();
                                                 content->getOutput().resume();
                                                 juce::AlertWindow::showMessageBoxAsync(
                                                     ok ? juce::MessageBoxIconType::NoIcon
                                                        : juce::MessageBoxIconType::WarningIcon,
                                                     ok ? "Done" : "Not done", message, "OK", this);
                                             });
                                     });
    progressWindow = std::make_unique<juce::AlertWindow>(
        kind == TrackJob::Kind::render ? "Rendering the track" : "Exporting every clip",
        "Clips still being read are waited for.", juce::MessageBoxIconType::NoIcon, this);
    // The bar keeps a reference to the job's progress value, so the job must exist before this
    // window is filled.
    progressWindow->addProgressBarComponent(job->progress);
    // Modal, so the main window takes no clicks while this one stands. The false leaves its
    // deletion to progressWindow.
    progressWindow->enterModalState(true, nullptr, false);
}

// Returns without waiting for the box to be closed, so a caller that must stop after an error has
// to return by itself.
void EditWindow::tell(const juce::String& title, const juce::String& message)
{
    juce::AlertWindow::showMessageBoxAsync(juce::MessageBoxIconType::WarningIcon, title, message,
                                           "OK", this);
}

void EditWindow::remember(const juce::File& project)
{
    // JUCE puts the project at the top of the list and drops an earlier entry for the same file.
    // It is written out right away, so the list does not depend on the window closing normally.
    recent.addFile(project);
    settings->setValue(recentKey, recent.toString());
    settings->saveIfNeeded();
}

} // namespace zrtarrow
