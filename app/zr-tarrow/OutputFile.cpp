/*
 * Opens the place a render goes to, buffers the bytes on their way there and puts a finished file
 * in place of the earlier one with a single rename. Opening settles the kind of target first: only
 * a regular file gets a temporary beside it, and having none later tells commit that there is
 * nothing to sync or rename. A write failure sticks in the stream, so it still shows when commit
 * checks. Until commit has succeeded, destruction removes the temporary and leaves the earlier
 * file alone.
 */
#include "OutputFile.h"

#include "FileIdentity.h"
#include "Interruption.h"

#include "platform/FileBeside.h"
#include "platform/FileNameText.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace zrtarrow
{

// Buffered writes to a file descriptor that can be anything: no seeking, every write checked.
class OutputFile::FdStream : public juce::OutputStream
{
public:
    explicit FdStream(int descriptor) : fd(descriptor) { buffer.reserve(bufferSize); }

    void flush() override
    {
        // The buffer is emptied even when the write fails; the failed flag keeps the loss on
        // record.
        if (!writeOut(buffer.data(), buffer.size()))
            failed = true;
        buffer.clear();
    }
    // Only a file can go back, as FLAC does to finish its header.
    bool setPosition(juce::int64 newPosition) override
    {
        // Buffered bytes belong at the old offset, so they must go out before the descriptor
        // moves. A pipe refuses the seek, which returns false without marking the stream as
        // failed.
        flush();
        if (failed || ::lseek(fd, newPosition, SEEK_SET) < 0)
            return false;
        position = newPosition;
        return true;
    }
    juce::int64 getPosition() override { return position; }
    bool write(const void* data, size_t numBytes) override
    {
        if (failed)
            return false;
        position += static_cast<juce::int64>(numBytes);
        // Going back to rewrite a header lowers position but not end: after 1000 bytes, a return
        // to 0 and 40 more, position is 40 and end still 1000. commit compares end with the
        // expected size.
        end = std::max(end, position);
        // Flushing first keeps the bytes in order when a large block then bypasses the buffer.
        // With 1000000 bytes held, 100000 more would pass 1048576, so the held ones go out first.
        if (buffer.size() + numBytes > bufferSize)
            flush();
        if (numBytes >= bufferSize)
            failed = failed || !writeOut(static_cast<const char*>(data), numBytes);
        else
            buffer.insert(buffer.end(), static_cast<const char*>(data),
                          static_cast<const char*>(data) + numBytes);
        return !failed;
    }
    bool hasFailed() const { return failed; }
    juce::int64 getEnd() const { return end; }
    int getError() const { return error; }

private:
    static constexpr size_t bufferSize = 1 << 20;

    bool writeOut(const char* data, size_t numBytes)
    {
        while (numBytes > 0)
        {
            // The system may take only part of the data, so the loop goes on with the rest.
            const auto written = ::write(fd, data, numBytes);
            // A signal that does not end the run just repeats the write; once an interruption is
            // recorded, EINTR counts as a failure and the render stops.
            if (written < 0 && errno == EINTR && interruptingSignal() == 0)
                continue;
            if (written <= 0)
            {
                // A result of 0 sets no errno, so a full disk is reported in its place.
                error = written < 0 ? errno : ENOSPC;
                return false;
            }
            data += written;
            numBytes -= static_cast<size_t>(written);
            writtenOut += written;
        }
        startWriteBack();
        return true;
    }

    // Has the system start putting what was written on the disk, so that the check at the end
    // does not wait for all of it. A hint only: where it does not apply (a pipe), nothing.
    void startWriteBack()
    {
        if (writtenOut - writeBackFrom < writeBackStep)
            return;
        sync_file_range(fd, writeBackFrom, writtenOut - writeBackFrom, SYNC_FILE_RANGE_WRITE);
        writeBackFrom = writtenOut;
    }

    static constexpr off_t writeBackStep = 32 << 20;

    int fd;
    off_t writtenOut = 0;
    off_t writeBackFrom = 0;
    std::vector<char> buffer;
    juce::int64 position = 0;
    juce::int64 end = 0; // the furthest byte written
    bool failed = false;
    int error = 0;
};

namespace
{

juce::String describeError(int number)
{
    return juce::String(std::strerror(number)).toLowerCase();
}

juce::String quoted(const juce::File& file)
{
    return "'" + file.getFullPathName() + "'";
}

// Follows symbolic links to the path they finally name, which need not exist yet.
juce::File followLinks(juce::File file)
{
    // Links that lead round in a ring would never end, hence the bound on hops.
    for (int hops = 0; hops < 40 && file.isSymbolicLink(); ++hops)
        file = file.getLinkedTarget();
    return file;
}

} // namespace

std::unique_ptr<OutputFile> OutputFile::open(const juce::String& name, const InputFiles& inputs,
                                             juce::String& error)
{
    std::unique_ptr<OutputFile> output(new OutputFile());
    if (name == "-")
    {
        if (isatty(STDOUT_FILENO) != 0)
        {
            error = "standard output is a terminal; name a file or a pipe to write audio to";
            return nullptr;
        }
        // Keeps the destructor from closing the process's standard output.
        output->standardOutput = true;
        output->fd = STDOUT_FILENO;
        output->stream = std::make_unique<FdStream>(output->fd);
        return output;
    }

    const auto target =
        followLinks(vornplatform::childFile(juce::File::getCurrentWorkingDirectory(), name));
    output->target = target;
    // Asked of the resolved path, so a link that leads to an input is refused as well.
    if (inputs.holds(target))
    {
        error = "the output " + quoted(target) + " is one of the inputs";
        return nullptr;
    }

    struct stat info = {};
    const bool exists = ::stat(target.getFullPathName().toRawUTF8(), &info) == 0;
    if (exists && S_ISDIR(info.st_mode))
    {
        error = "the output " + quoted(target) + " is a folder";
        return nullptr;
    }
    // These are opened directly, since a rename would put a regular file where the pipe or device
    // was. Opening a pipe waits until something reads from it.
    if (exists && (S_ISFIFO(info.st_mode) || S_ISCHR(info.st_mode)))
    {
        output->fd = ::open(target.getFullPathName().toRawUTF8(), O_WRONLY | O_CLOEXEC);
        if (output->fd < 0)
        {
            error = "cannot write to " + quoted(target) + ": " + describeError(errno);
            return nullptr;
        }
        output->stream = std::make_unique<FdStream>(output->fd);
        return output;
    }
    if (exists && !S_ISREG(info.st_mode))
    {
        error = "the output " + quoted(target) + " is a device or socket, not a file";
        return nullptr;
    }

    const auto folder = target.getParentDirectory();
    if (!folder.isDirectory())
    {
        error = "cannot write to the folder " + quoted(folder) + ": no such folder";
        return nullptr;
    }
    // In the same folder, the temporary can be renamed over the target without crossing file
    // systems. O_EXCL makes the open fail if the name is already taken, so no other file is
    // written over.
    output->temporary = vornplatform::temporaryFileBeside(target);
    output->fd = ::open(output->temporary.getFullPathName().toRawUTF8(),
                        O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (output->fd < 0)
    {
        error = "cannot write to the folder " + quoted(folder) + ": " + describeError(errno);
        // Forgotten, so that the destructor does not unlink a file this object did not create.
        output->temporary = juce::File();
        return nullptr;
    }
    if (exists)
        fchmod(output->fd, info.st_mode & 07777); // the replacement keeps the file's permissions
    output->stream = std::make_unique<FdStream>(output->fd);
    return output;
}

OutputFile::~OutputFile()
{
    // The stream does not flush when destroyed: what is still buffered is dropped unless commit
    // came first.
    stream.reset();
    if (fd >= 0 && !standardOutput)
        ::close(fd);
    if (!committed && temporary != juce::File())
        ::unlink(temporary.getFullPathName().toRawUTF8());
}

juce::OutputStream& OutputFile::getStream()
{
    return *stream;
}

juce::String OutputFile::describe() const
{
    return standardOutput ? juce::String("standard output") : quoted(target);
}

juce::String OutputFile::getFailure() const
{
    // An error from commit's own calls comes before one from the stream. With neither set, the
    // sizes did not match.
    const auto error = failure != 0 ? failure : stream->getError();
    return error != 0 ? describeError(error) : juce::String("the file came out incomplete");
}

bool OutputFile::commit(juce::int64 expectedSize)
{
    stream->flush();
    if (stream->hasFailed() || stream->getEnd() != expectedSize)
        return false;
    if (temporary == juce::File())
        return true;

    // A disk can take the data and still fail it when it is synced or closed.
    struct stat info = {};
    bool complete = ::fsync(fd) == 0 && ::fstat(fd, &info) == 0;
    if (!complete)
        failure = errno;
    complete = complete && info.st_size == expectedSize;
    // The descriptor is closed in any case, but its error is kept only when the steps before it
    // passed, so the first cause is the one reported.
    if (::close(fd) != 0 && complete)
    {
        failure = errno;
        complete = false;
    }
    // Closed even if close failed; the destructor must not close a number that may by then belong
    // to another file.
    fd = -1;
    if (!complete)
        return false;
    // The rename swaps the files in one step, so the target's name leads to either the whole
    // earlier file or the whole new one.
    if (::rename(temporary.getFullPathName().toRawUTF8(), target.getFullPathName().toRawUTF8()) !=
        0)
    {
        failure = errno;
        return false;
    }
    committed = true;
    return true;
}

} // namespace zrtarrow
