/*
 * Keeps one process-wide list of holders, most recent reader first, and a map to each holder's
 * place in it, both under one lock. reading() moves its holder to the front, then closes files
 * from the far end. forget() must run before a holder is destroyed, as the list keeps bare
 * pointers.
 */
#include "platform/ara/host/OpenFileLimit.h"

#include <algorithm>
#include <iterator>
#include <list>
#include <mutex>
#include <sys/resource.h>
#include <unordered_map>

namespace arahost
{

namespace
{

struct Open
{
    std::mutex lock;
    std::list<OpenFileLimit::Holder*> recent; // most recently read first
    // List iterators stay valid while other entries move or go, so they can be kept here.
    std::unordered_map<OpenFileLimit::Holder*, std::list<OpenFileLimit::Holder*>::iterator> where;
};

Open& open()
{
    static Open state;
    return state;
}

} // namespace

int OpenFileLimit::mostOpen()
{
    static const int most = []
    {
        struct rlimit limit = {};
        if (getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY)
            return 64;
        // A limit of 256 gives 32, 1024 gives 64 (128 capped) and 8 gives 2.
        return static_cast<int>(std::clamp<rlim_t>(limit.rlim_cur / 8, 2, 64));
    }();
    return most;
}

void OpenFileLimit::reading(Holder& holder)
{
    auto& state = open();
    const std::lock_guard<std::mutex> lock(state.lock);
    if (const auto found = state.where.find(&holder); found != state.where.end())
        state.recent.splice(state.recent.begin(), state.recent, found->second);
    else
        state.where[&holder] = state.recent.insert(state.recent.begin(), &holder);

    // A holder that is reading cannot be asked to wait here: it is skipped, and goes later.
    auto candidate = state.recent.end();
    // Stops short of the front entry, the holder now reading, even if the count is still too high.
    while (static_cast<int>(state.recent.size()) > mostOpen() &&
           candidate != std::next(state.recent.begin()))
    {
        --candidate;
        // Called with the lock held, so tryClose() must not call reading() or forget().
        if ((*candidate)->tryClose())
        {
            state.where.erase(*candidate);
            candidate = state.recent.erase(candidate);
        }
    }
}

void OpenFileLimit::forget(Holder& holder)
{
    auto& state = open();
    const std::lock_guard<std::mutex> lock(state.lock);
    if (const auto found = state.where.find(&holder); found != state.where.end())
    {
        state.recent.erase(found->second);
        state.where.erase(found);
    }
}

} // namespace arahost
