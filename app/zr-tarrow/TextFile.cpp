/*
 * Writes the whole text to a temporary file beside the target, then swaps it in, so a failure
 * while writing leaves an earlier file untouched.
 */
#include "TextFile.h"

#include "platform/FileBeside.h"
#include "platform/ReplaceFile.h"

namespace zrtarrow
{

juce::String writeTextFile(const juce::File& file, const juce::String& text)
{
    juce::TemporaryFile temporary(file, vornplatform::temporaryFileBeside(file));
    const auto failed = "could not write '" + file.getFullPathName() + "'";
    {
        // The inner scope closes the stream before the file is moved into place.
        juce::FileOutputStream stream(temporary.getFile());
        if (!stream.openedOk() || !stream.writeText(text, false, false, nullptr))
            return failed;
        // Buffered bytes may fail only when flushed, so the status is checked afterwards.
        stream.flush();
        if (stream.getStatus().failed())
            return failed;
    }
    return vornplatform::replaceFile(temporary.getFile(), file) ? juce::String() : failed;
}

} // namespace zrtarrow
