#pragma once

#include "ara/WaitBriefly.h"

#include <atomic>
#include <memory>
#include <mutex>
#include <utility>

namespace vornara
{

// An object shared with the audio threads, however many read it at once: they read it without a
// lock, a try that can fail, or a reference count, so they never wait, allocate or free. Whoever
// replaces it waits instead, just until no audio thread still reads the old one, and gets that
// one back to let go of on its own thread.
template <typename T> class LockFreeShared
{
public:
    // The object as it was when the reading began, kept while the reading lasts; null when there
    // is none. Held for a block at most.
    class Reading
    {
    public:
        Reading(Reading&& other) noexcept
            : owner(std::exchange(other.owner, nullptr)), slot(other.slot), object(other.object),
              kept(std::move(other.kept))
        {
        }
        Reading(const Reading&) = delete;
        Reading& operator=(const Reading&) = delete;
        Reading& operator=(Reading&&) = delete;
        ~Reading()
        {
            if (owner != nullptr)
                owner->readers[slot].fetch_sub(1);
        }

        T* get() const { return object; }
        T* operator->() const { return object; }
        T& operator*() const { return *object; }
        explicit operator bool() const { return object != nullptr; }

    private:
        friend class LockFreeShared;
        Reading(const LockFreeShared* from, int index)
            : owner(from), slot(index), object(from->slots[index].get())
        {
        }
        explicit Reading(std::shared_ptr<T> held)
            : owner(nullptr), slot(0), object(held.get()), kept(std::move(held))
        {
        }

        const LockFreeShared* owner;
        int slot;
        T* object;
        std::shared_ptr<T> kept;
    };

    LockFreeShared() = default;
    explicit LockFreeShared(std::shared_ptr<T> initial) { slots[0] = std::move(initial); }
    LockFreeShared(const LockFreeShared&) = delete;
    LockFreeShared& operator=(const LockFreeShared&) = delete;

    // Audio threads in real time.
    Reading read() const noexcept
    {
        for (;;)
        {
            const int index = current.load();
            readers[index].fetch_add(1);
            // A replacement may have begun between the two loads: its slot is not to be read.
            if (current.load() == index)
                return Reading(this, index);
            readers[index].fetch_sub(1);
        }
    }

    // Any thread but the audio threads.
    std::shared_ptr<T> copy() const
    {
        const auto reading = read();
        return slots[reading.slot];
    }

    // A reading for a thread that may wait in the middle of it, as an offline render waits for
    // the host's samples: it holds a reference, so that no replacement waits for it. Letting go
    // of it may free the object.
    Reading hold() const { return Reading(copy()); }

    // Any thread but the audio threads; replacements wait for each other. Returns the object
    // replaced, which no audio thread reads any more.
    std::shared_ptr<T> replace(std::shared_ptr<T> fresh)
    {
        const std::lock_guard<std::mutex> replacing(replaceLock);
        const int old = current.load();
        const int next = 1 - old;
        // Only readers that lost the race with the last replacement are here, and just leaving.
        waitBrieflyUntil([&] { return readers[next].load() == 0; });
        slots[next] = std::move(fresh);
        current.store(next);
        waitBrieflyUntil([&] { return readers[old].load() == 0; });
        return std::move(slots[old]);
    }

private:
    std::shared_ptr<T> slots[2];
    std::atomic<int> current{0};
    mutable std::atomic<int> readers[2]{};
    std::mutex replaceLock;
};

} // namespace vornara
