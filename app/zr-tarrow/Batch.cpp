#include "Batch.h"

#include "ClipFiles.h"
#include "Commands.h"
#include "FileIdentity.h"
#include "Interruption.h"
#include "Progress.h"
#include "SettingsReport.h"

#include "platform/FileNameText.h"
#include "processor/TrimmedExport.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <map>
#include <set>
#include <spawn.h>
#include <string>
#include <sys/wait.h>

// Handed to posix_spawn so that the children run in the same environment.
extern char** environ;

namespace zrtarrow
{

namespace
{

int jobsFor(const Options& options)
{
    // Without a positive job count, one job per core, and at least one.
    return options.jobs > 0 ? options.jobs : juce::jmax(1, juce::SystemStats::getNumCpus());
}

// While the batch runs, the end of an export and the signals that interrupt the run reach it
// only as it waits for them, so neither can slip in between looking for it and waiting.
class SignalWindow
{
public:
    SignalWindow()
    {
        struct sigaction onChild = {};
        onChild.sa_handler = [](int) {}; // SIGCHLD is ignored unless handled: it would not wake
        sigemptyset(&onChild.sa_mask);
        sigaction(SIGCHLD, &onChild, &previousOnChild);
        sigset_t blocked;
        sigemptyset(&blocked);
        for (const int number : {SIGCHLD, SIGINT, SIGTERM, SIGHUP})
            sigaddset(&blocked, number);
        sigprocmask(SIG_BLOCK, &blocked, &unblocked);
    }
    ~SignalWindow()
    {
        sigprocmask(SIG_SETMASK, &unblocked, nullptr);
        sigaction(SIGCHLD, &previousOnChild, nullptr);
    }
    SignalWindow(const SignalWindow&) = delete;
    SignalWindow& operator=(const SignalWindow&) = delete;

    // Until an export ends or a signal comes.
    void wait() const { sigsuspend(&unblocked); }
    // What each export starts with: every signal as before the batch.
    const sigset_t& exportsMask() const { return unblocked; }

private:
    struct sigaction previousOnChild = {};
    sigset_t unblocked = {};
};

// One input's run. pid stays -1 for an input whose turn never came, and status holds the raw value
// from waitpid, to be taken apart with the WIFEXITED macros.
struct Job
{
    juce::File out, err;
    pid_t pid = -1;
    int status = -1;
};

// Starts zr-tarrow on one input, its output and errors into files. False when it cannot start.
bool start(Job& job, const Options& options, const juce::String& input, const SignalWindow& signals)
{
    // This very program, however it was found on the PATH.
    const auto program = juce::File("/proc/self/exe").getLinkedTarget();
    juce::StringArray arguments{program.getFullPathName(), "export"};
    arguments.addArray(options.flagArguments);
    arguments.addArray({"-j", "1", "--quiet", "--", input});
    std::vector<std::string> texts;
    for (const auto& a : arguments)
        texts.push_back(a.toStdString());
    std::vector<char*> argv;
    for (auto& t : texts)
        argv.push_back(t.data());
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, job.out.getFullPathName().toRawUTF8(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, 2, job.err.getFullPathName().toRawUTF8(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK);
    posix_spawnattr_setsigmask(&attributes, &signals.exportsMask());
    const bool started =
        posix_spawn(&job.pid, argv[0], &actions, &attributes, argv.data(), environ) == 0;
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    return started;
}

} // namespace

bool exportsInBatch(const Options& options)
{
    if (options.inputs.size() < 2 || jobsFor(options) < 2)
        return false;
    std::set<std::string> names;
    for (const auto& input : options.inputs)
    {
        const auto file = vornplatform::childFile(juce::File::getCurrentWorkingDirectory(), input);
        if (!names.insert(vorn::exportFileName(fileBaseName(file)).toStdString()).second)
            return false;
    }
    return true;
}

int runBatchExport(const Options& options)
{
    if (!options.outDir.createDirectory() || !options.outDir.hasWriteAccess())
    {
        reportError("cannot write to the folder '" + options.outDir.getFullPathName() + "'");
        return 1;
    }
    // Each process sees only its own input, so the exports are checked against all of them here.
    const InputFiles inputs(options.inputs);
    for (const auto& input : options.inputs)
    {
        const auto name = vornplatform::childFile(juce::File::getCurrentWorkingDirectory(), input);
        const auto target =
            vornplatform::childFile(options.outDir, vorn::exportFileName(fileBaseName(name)));
        if (inputs.holds(target))
        {
            reportError("the export '" + target.getFullPathName() +
                        "' would replace one of the inputs");
            return 1;
        }
    }
    juce::TemporaryFile folderName;
    const auto folder = folderName.getFile();
    if (!folder.createDirectory())
    {
        reportError("cannot make a temporary folder for the batch");
        return 1;
    }

    const int total = options.inputs.size();
    std::vector<Job> jobs(static_cast<size_t>(total));
    std::map<pid_t, size_t> running;
    Progress progress(options.quiet);
    int next = 0, finished = 0;
    bool failed = false, forwarded = false;
    {
        const SignalWindow signals;
        while (finished < next || next < total)
        {
            // A signal to this process alone (SIGTERM from a service manager, say) ends the running
            // exports too, each removing what it had half written, as one export does.
            if (interruptingSignal() != 0 && !forwarded)
            {
                for (const auto& child : running)
                    ::kill(child.first, interruptingSignal());
                forwarded = true;
            }
            while (next < total && static_cast<int>(running.size()) < jobsFor(options) &&
                   interruptingSignal() == 0 && !failed)
            {
                auto& job = jobs[static_cast<size_t>(next)];
                job.out = folder.getChildFile(juce::String(next) + ".out");
                job.err = folder.getChildFile(juce::String(next) + ".err");
                if (!start(job, options, options.inputs[next], signals))
                {
                    reportError("cannot start zr-tarrow for '" + options.inputs[next] + "'");
                    failed = true;
                    break;
                }
                running[job.pid] = static_cast<size_t>(next++);
            }
            if (running.empty())
                break;
            int status = 0;
            const auto pid = ::waitpid(-1, &status, WNOHANG);
            if (pid == 0 || (pid < 0 && errno == EINTR))
            {
                signals.wait();
                continue;
            }
            const auto found = running.find(pid);
            if (found == running.end())
                continue;
            jobs[found->second].status = status;
            running.erase(found);
            ++finished;
            progress.show("exported " + juce::String(finished) + " of " + juce::String(total) +
                          " files");
        }
    }
    progress.done();

    // As one export prints it: the files, then the settings and the clips' summaries.
    const auto settings = settingsLine(options);
    const auto settingsWarning = unreadSettingsWarning();
    juce::StringArray files, summaries;
    int exitCode = failed || next < total ? 1 : 0;
    for (const auto& job : jobs)
    {
        if (job.pid < 0)
            continue;
        // What every export says alone was said once already, above.
        juce::StringArray errors;
        errors.addLines(job.err.loadFileAsString());
        for (const auto& line : errors)
            if (line.isNotEmpty() &&
                !(settingsWarning.isNotEmpty() && line.endsWith(settingsWarning)))
                std::fprintf(stderr, "%s\n", line.toRawUTF8());
        if (!WIFEXITED(job.status) || WEXITSTATUS(job.status) != 0)
            exitCode = 1;
        juce::StringArray lines;
        lines.addLines(job.out.loadFileAsString());
        const auto at = lines.indexOf(settings);
        for (int i = 0; i < lines.size(); ++i)
            if (i != at && lines[i].isNotEmpty())
                (at < 0 || i < at ? files : summaries).add(lines[i]);
    }
    for (const auto& line : files)
        std::printf("%s\n", line.toRawUTF8());
    std::printf("%s\n", settings.toRawUTF8());
    for (const auto& line : summaries)
        std::printf("%s\n", line.toRawUTF8());
    folder.deleteRecursively();
    return interruptingSignal() != 0 ? 1 : exitCode;
}

} // namespace zrtarrow
