#pragma once

#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace arahost
{

// The host's own thread (the one that made this), as some DAWs keep it: sample reads from any
// other thread are queued here and wait until the host's thread runs them. A plug-in that makes
// the host's thread wait, inside one of the host's calls, for a read in progress would hang such
// a host; here a read that waited longer than the patience given is run where it is instead, and
// the call the host's thread was in is recorded as a stall.
class HostThread
{
public:
    explicit HostThread(int patienceMs);
    HostThread(const HostThread&) = delete;
    HostThread& operator=(const HostThread&) = delete;

    // The host's thread, whenever it is free: runs every read that waits for it.
    void serviceReads();

    // The host's thread, around each of its calls into the plug-in; reads wait meanwhile. Nests.
    class Call
    {
    public:
        Call(HostThread* host, const char* name);
        ~Call();
        Call(const Call&) = delete;
        Call& operator=(const Call&) = delete;

    private:
        HostThread* const host;
    };

    // Any thread: runs read(context) on the host's thread and returns its result. Allocates
    // nothing unless it stalls.
    bool runRead(bool (*read)(void*), void* context);

    bool isHostThread() const { return std::this_thread::get_id() == hostThreadId; }
    int pendingReads() const;
    // Each stall: the call (innermost first) the host's thread was in while a read waited.
    std::vector<std::string> stalls() const;

private:
    struct Request
    {
        bool (*read)(void*);
        void* context;
        bool result = false;
        bool done = false;
        Request* next = nullptr;
    };
    bool unlink(Request& request); // with the lock held; false when it is no longer queued
    std::string callsNow() const;  // with the lock held

    const int patience;
    const std::thread::id hostThreadId;
    mutable std::mutex lock; // guards everything below
    std::condition_variable served;
    Request* queue = nullptr;
    int queued = 0;
    std::vector<const char*> calls;
    std::vector<std::string> stalled;
};

} // namespace arahost
