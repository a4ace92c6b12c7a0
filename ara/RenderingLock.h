#pragma once

#include "ara/WaitBriefly.h"

#include <atomic>
#include <mutex>

namespace vornara
{

// A read-write lock that any number of audio threads try for reading without waiting or
// allocating, and that one thread at a time takes for writing, waiting for the readers to leave.
// While it is held for writing, or wanted, every try fails. Not recursive.
class RenderingLock
{
public:
    // Which of the lock's counters a reader counts itself in. Readers that may read at the same
    // time should each have their own: one counter that every track's audio thread wrote at
    // every block held the others up. Any number may share one; it stays correct, only slower.
    static int nextReader() noexcept
    {
        static std::atomic<int> readersSoFar{0};
        return readersSoFar.fetch_add(1) % numCounters;
    }

    bool tryEnterRead(int reader) noexcept
    {
        auto& readers = counters[index(reader)].readers;
        readers.fetch_add(1);
        if (!writing.load())
            return true;
        readers.fetch_sub(1);
        return false;
    }

    void exitRead(int reader) noexcept { counters[index(reader)].readers.fetch_sub(1); }

    void enterWrite()
    {
        writers.lock();
        writing.store(true);
        for (auto& counter : counters)
            waitBrieflyUntil([&] { return counter.readers.load() == 0; });
    }

    void exitWrite()
    {
        writing.store(false);
        writers.unlock();
    }

    // A try for reading, let go of when it goes.
    class ScopedTryRead
    {
    public:
        ScopedTryRead(RenderingLock& l, int readerIndex) noexcept
            : lock(l), reader(readerIndex), locked(l.tryEnterRead(readerIndex))
        {
        }
        ScopedTryRead(const ScopedTryRead&) = delete;
        ScopedTryRead& operator=(const ScopedTryRead&) = delete;
        ~ScopedTryRead()
        {
            if (locked)
                lock.exitRead(reader);
        }

        bool isLocked() const noexcept { return locked; }

    private:
        RenderingLock& lock;
        const int reader;
        const bool locked;
    };

private:
    static constexpr int numCounters = 32;
    struct alignas(64) Counter
    {
        std::atomic<int> readers{0};
    };

    static int index(int reader) noexcept
    {
        return static_cast<int>(static_cast<unsigned>(reader) % numCounters);
    }

    Counter counters[numCounters];
    alignas(64) std::atomic<bool> writing{false};
    std::mutex writers;
};

} // namespace vornara
