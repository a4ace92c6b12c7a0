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
    bool tryEnterRead() noexcept
    {
        if ((state.fetch_add(1) & writing) == 0)
            return true;
        state.fetch_sub(1);
        return false;
    }

    void exitRead() noexcept { state.fetch_sub(1); }

    void enterWrite()
    {
        writers.lock();
        state.fetch_or(writing);
        waitBrieflyUntil([this] { return state.load() == writing; });
    }

    void exitWrite()
    {
        state.fetch_and(~writing);
        writers.unlock();
    }

    // A try for reading, let go of when it goes.
    class ScopedTryRead
    {
    public:
        explicit ScopedTryRead(RenderingLock& l) noexcept : lock(l), locked(l.tryEnterRead()) {}
        ScopedTryRead(const ScopedTryRead&) = delete;
        ScopedTryRead& operator=(const ScopedTryRead&) = delete;
        ~ScopedTryRead()
        {
            if (locked)
                lock.exitRead();
        }

        bool isLocked() const noexcept { return locked; }

    private:
        RenderingLock& lock;
        const bool locked;
    };

private:
    static constexpr unsigned writing = 1u << 30;
    std::atomic<unsigned> state{0};
    std::mutex writers;
};

} // namespace vornara
