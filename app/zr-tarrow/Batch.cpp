#include "Batch.h"

#include "ClipFiles.h"
#include "Commands.h"
#include "FileIdentity.h"
#include "Interruption.h"
#include "Progress.h"
#include "SettingsReport.h"

#include "processor/TrimmedExport.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <map>
#include <set>
#include <spawn.h>
#include <string>
#include <sys/wait.h>

extern char** environ;

namespace zrtarrow
{

namespace
{

int jobsFor(const Options& options)
{
    return options.jobs > 0 ? options.jobs : juce::jmax(1, juce::SystemStats::getNumCpus());
}

struct Job
{
    juce::File out, err;
    pid_t pid = -1;
    int status = -1;
};

// Starts zr-tarrow on one input, its output and errors into files. False when it cannot start.
bool start(Job& job, const Options& options, const juce::String& input)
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
    const bool started =
        posix_spawn(&job.pid, argv[0], &actions, nullptr, argv.data(), environ) == 0;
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
        const auto file = juce::File::getCurrentWorkingDirectory().getChildFile(input);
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
        const auto name = juce::File::getCurrentWorkingDirectory().getChildFile(input);
        const auto target = options.outDir.getChildFile(vorn::exportFileName(fileBaseName(name)));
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
    bool failed = false;
    while (finished < next || next < total)
    {
        while (next < total && static_cast<int>(running.size()) < jobsFor(options) &&
               interruptingSignal() == 0 && !failed)
        {
            auto& job = jobs[static_cast<size_t>(next)];
            job.out = folder.getChildFile(juce::String(next) + ".out");
            job.err = folder.getChildFile(juce::String(next) + ".err");
            if (!start(job, options, options.inputs[next]))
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
        const auto pid = ::waitpid(-1, &status, 0);
        if (pid < 0 && errno == EINTR)
            continue;
        const auto found = running.find(pid);
        if (found == running.end())
            continue;
        jobs[found->second].status = status;
        running.erase(found);
        ++finished;
        progress.show("exported " + juce::String(finished) + " of " + juce::String(total) +
                      " files");
    }
    progress.done();

    // As one export prints it: the files, then the settings and the clips' summaries.
    const auto settings = settingsLine(options);
    juce::StringArray files, summaries;
    int exitCode = failed || next < total ? 1 : 0;
    for (const auto& job : jobs)
    {
        if (job.pid < 0)
            continue;
        const auto errors = job.err.loadFileAsString();
        if (errors.isNotEmpty())
            std::fprintf(stderr, "%s", errors.toRawUTF8());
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
