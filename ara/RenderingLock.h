#pragma once

#include "ara/WaitBriefly.h"

#include <juce_core/juce_core.h>

#include <atomic>
#include <cstdint>
#include <mutex>

namespace vornara
{

// A read-write lock that any number of audio threads try for reading without waiting or
// allocating, and that one thread at a time takes for writing, waiting for the readers to leave.
// While it is held for writing, or wanted, every try fails. Not recursive.
// Each thread counts itself in a counter of its own, on memory of its own: one counter that every
// track's audio thread wrote at every block held the others up.
class RenderingLock
{
public:
    bool tryEnterRead() noexcept
    {
        auto& readers = counterOfThisThread();
        readers.fetch_add(1);
        if (!writing.load())
            return true;
        readers.fetch_sub(1);
        return false;
    }

    void exitRead() noexcept { counterOfThisThread().fetch_sub(1); }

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
    // Threads whose identities meet here share a counter, which stays correct, only slower.
    static constexpr int numCounters = 32; // the top five bits of a mixed identity
    struct alignas(64) Counter
    {
        std::atomic<int> readers{0};
    };

    // By the thread's identity: a thread-local index would cost the plug-in's module an
    // allocation in each new audio thread.
    std::atomic<int>& counterOfThisThread() noexcept
    {
        const auto thread = static_cast<std::uint64_t>(
            reinterpret_cast<std::uintptr_t>(juce::Thread::getCurrentThreadId()));
        // The identity's bits mixed, so that neighbouring identities spread.
        return counters[(thread * 0x9e3779b97f4a7c15ull) >> 59].readers;
    }

    Counter counters[numCounters];
    alignas(64) std::atomic<bool> writing{false};
    std::mutex writers;
};

} // namespace vornara
