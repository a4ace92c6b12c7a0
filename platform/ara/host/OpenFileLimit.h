#pragma once

namespace arahost
{

// Keeps the files that audio providers hold open between reads to a few, so that a document of
// thousands of recordings stays far below the process's limit of open files: the one read
// longest ago is let go (its owner opens it again at its next read).
class OpenFileLimit
{
public:
    // Whatever holds a file open between reads.
    class Holder
    {
    public:
        virtual ~Holder() = default;
        // Lets go of the file unless it is being read right now; false when busy.
        virtual bool tryClose() = 0;
    };

    // 64, or fewer where the process may open few files: an eighth of its limit.
    static int mostOpen();

    // The holder has its file open and is reading it.
    static void reading(Holder& holder);
    // The holder is going away.
    static void forget(Holder& holder);
};

} // namespace arahost
