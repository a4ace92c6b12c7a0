/*
 * Appends messages to a text file under one process-wide lock, held from the size check to the
 * flush so that no other thread can delete or extend the file in between.
 */
#include "common/VornLog.h"

#include "platform/UserFolders.h"

namespace vornlog
{

namespace
{

// Serialises whole writes of every thread and instance in the process.
juce::CriticalSection& writeLock()
{
    static juce::CriticalSection lock;
    return lock;
}

} // namespace

juce::String timeStamp(const juce::Time& localTime)
{
    return juce::String(localTime.getHours()) + ":" +
           juce::String(localTime.getMinutes()).paddedLeft('0', 2) + ":" +
           juce::String(localTime.getSeconds()).paddedLeft('0', 2);
}

void write(const juce::String& message)
{
    const juce::ScopedLock scope(writeLock());

    const auto file = vornplatform::logFile();
    file.getParentDirectory().createDirectory();
    if (file.existsAsFile() && file.getSize() > maxBytes)
        file.deleteFile();

    const auto line = timeStamp(juce::Time::getCurrentTime()) + "  " + message + "\n";

    juce::FileOutputStream out(file, 16384);
    if (!out.openedOk())
        return;
    // Existing CR LF pairs are reduced to LF first; otherwise they would come out as CR CR LF.
    out.writeText(line.replace("\r\n", "\n").replace("\n", "\r\n"), false, false, nullptr);
    out.flush();
}

} // namespace vornlog
