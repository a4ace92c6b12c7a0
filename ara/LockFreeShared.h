#pragma once

#include "ara/BlockEpochs.h"

#include <atomic>
#include <memory>
#include <mutex>
#include <utility>

namespace vornara
{

// An object shared with the audio threads, however many read it at once: a real-time block reads
// it without a lock, a try that can fail or a reference count, so it never waits, allocates or
// frees. Whoever replaces it waits instead, just until no block under way can still read the old
// one (BlockEpochs), and gets that one back to let go of on its own thread.
template <typename T> class LockFreeShared
{
public:
    // The object as it was when the reading began; null when there is none.
    class Reading
    {
    public:
        T* get() const { return object; }
        T* operator->() const { return object; }
        T& operator*() const { return *object; }
        explicit operator bool() const { return object != nullptr; }

    private:
        friend class LockFreeShared;
        explicit Reading(T* from) : object(from) {}
        explicit Reading(std::shared_ptr<T> held) : object(held.get()), kept(std::move(held)) {}

        T* object;
        std::shared_ptr<T> kept;
    };

    LockFreeShared() = default;
    explicit LockFreeShared(std::shared_ptr<T> initial)
        : owner(std::move(initial)), current(owner.get())
    {
    }
    LockFreeShared(const LockFreeShared&) = delete;
    LockFreeShared& operator=(const LockFreeShared&) = delete;

    // Audio threads, inside a BlockEpochs::Block: valid until the block ends.
    Reading read() const noexcept { return Reading(current.load(std::memory_order_acquire)); }

    // Any thread but the audio threads in real time.
    std::shared_ptr<T> copy() const
    {
        const std::lock_guard<std::mutex> guard(ownerLock);
        return owner;
    }

    // A reading for a thread that may wait in the middle of it, as an offline render waits for
    // the host's samples: it holds a reference, so that no replacement waits for it. Letting go
    // of it may free the object.
    Reading hold() const { return Reading(copy()); }

    // Any thread but the audio threads. Returns the object replaced, which no block reads any
    // more.
    std::shared_ptr<T> replace(std::shared_ptr<T> fresh)
    {
        std::shared_ptr<T> old;
        {
            const std::lock_guard<std::mutex> guard(ownerLock);
            old = std::exchange(owner, std::move(fresh));
            current.store(owner.get());
        }
        BlockEpochs::waitForBlocksUnderWay();
        return old;
    }

private:
    std::shared_ptr<T> owner;
    std::atomic<T*> current{nullptr};
    mutable std::mutex ownerLock;
};

} // namespace vornara
