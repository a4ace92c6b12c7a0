/*
 * Runs the reads of other threads on the host's thread and records when it did not get to them in
 * time. runRead() links a request from its own stack into a queue and waits; serviceReads() takes
 * requests out and runs them. One lock guards the queue, the results and the call names.
 */
#include "platform/ara/host/HostThread.h"

#include <chrono>

namespace arahost
{

// Must be constructed on the host's thread, whose id it takes.
HostThread::HostThread(int patienceMs)
    : patience(patienceMs), hostThreadId(std::this_thread::get_id())
{
    calls.reserve(16);
}

void HostThread::serviceReads()
{
    std::unique_lock<std::mutex> guard(lock);
    while (queue != nullptr)
    {
        auto* request = queue;
        queue = request->next;
        --queued;
        // Unlocked, so that other reads can queue meanwhile. The request stays valid because its
        // owner waits for done.
        guard.unlock();
        const auto result = request->read(request->context);
        guard.lock();
        request->result = result;
        request->done = true;
        served.notify_all();
    }
}

HostThread::Call::Call(HostThread* h, const char* name) : host(h)
{
    if (host == nullptr)
        return;
    const std::lock_guard<std::mutex> guard(host->lock);
    host->calls.push_back(name);
}

HostThread::Call::~Call()
{
    if (host == nullptr)
        return;
    const std::lock_guard<std::mutex> guard(host->lock);
    host->calls.pop_back();
}

bool HostThread::runRead(bool (*read)(void*), void* context)
{
    if (isHostThread())
        return read(context);
    Request request{read, context};
    std::unique_lock<std::mutex> guard(lock);
    request.next = queue;
    queue = &request;
    ++queued;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(patience);
    if (served.wait_until(guard, deadline, [&] { return request.done; }))
        return request.result;
    // Whether the request is still queued decides, under the lock, which thread runs the read, so
    // it never runs twice.
    if (!unlink(request))
    {
        // The host's thread took it just now: it finishes it.
        served.wait(guard, [&] { return request.done; });
        return request.result;
    }
    stalled.push_back(calls.empty() ? std::string("no call: the host's thread served no reads")
                                    : callsNow());
    guard.unlock();
    return read(context);
}

bool HostThread::unlink(Request& request)
{
    for (auto** link = &queue; *link != nullptr; link = &(*link)->next)
        if (*link == &request)
        {
            *link = request.next;
            --queued;
            return true;
        }
    return false;
}

// Innermost first: B begun inside A gives "B in A". The caller holds the lock.
std::string HostThread::callsNow() const
{
    std::string text;
    for (auto call = calls.rbegin(); call != calls.rend(); ++call)
        text += (text.empty() ? "" : " in ") + std::string(*call);
    return text;
}

// A read already being run no longer counts.
int HostThread::pendingReads() const
{
    const std::lock_guard<std::mutex> guard(lock);
    return queued;
}

std::vector<std::string> HostThread::stalls() const
{
    const std::lock_guard<std::mutex> guard(lock);
    return stalled;
}

} // namespace arahost
