#pragma once

#include <pthread.h>
#include <sched.h>
#include <time.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

// Threads that stand for a host's audio threads, the k-th pinned to the k-th core the process may
// use (`taskset` chooses them), so that tracks run side by side rather than taking turns. A job
// starts on the chosen threads together, and each measures its own CPU time for it: the time a
// busy, shared machine gives other processes is not counted. Its wall-clock time is kept beside
// it: a thread that waited, for a lock or for the machine, took longer than its CPU time.
class PinnedThreads
{
public:
    explicit PinnedThreads(int count)
    {
        cpu_set_t allowed;
        CPU_ZERO(&allowed);
        sched_getaffinity(0, sizeof(allowed), &allowed);
        std::vector<int> cores;
        for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu)
            if (CPU_ISSET(cpu, &allowed))
                cores.push_back(cpu);
        sharesCores = static_cast<int>(cores.size()) < count;
        seconds.resize(static_cast<size_t>(count));
        wall.resize(static_cast<size_t>(count));
        for (int k = 0; k < count; ++k)
        {
            threads.emplace_back([this, k] { serve(k); });
            cpu_set_t one;
            CPU_ZERO(&one);
            CPU_SET(cores[static_cast<size_t>(k) % cores.size()], &one);
            pthread_setaffinity_np(threads.back().native_handle(), sizeof(one), &one);
        }
    }

    ~PinnedThreads()
    {
        {
            const std::lock_guard<std::mutex> lock(mutex);
            stopping = true;
        }
        wake.notify_all();
        for (auto& thread : threads)
            thread.join();
    }

    PinnedThreads(const PinnedThreads&) = delete;
    PinnedThreads& operator=(const PinnedThreads&) = delete;

    // Runs job(k) on thread k for every k in `which`, all starting at once, and returns the CPU
    // seconds each took (0 for the others); wallSeconds() has their wall-clock time.
    const std::vector<double>& run(const std::vector<int>& which, std::function<void(int)> task)
    {
        std::unique_lock<std::mutex> lock(mutex);
        job = std::move(task);
        chosen.assign(threads.size(), false);
        for (const int k : which)
            chosen[static_cast<size_t>(k)] = true;
        std::fill(seconds.begin(), seconds.end(), 0.0);
        std::fill(wall.begin(), wall.end(), 0.0);
        participants = static_cast<int>(which.size());
        arrived = 0;
        finished = 0;
        ++generation;
        wake.notify_all();
        done.wait(lock, [this] { return finished == participants; });
        return seconds;
    }

    const std::vector<double>& wallSeconds() const { return wall; }

    // Fewer cores than threads: some threads take turns on one core.
    bool sharesCores = false;

private:
    static double threadCpuSeconds()
    {
        timespec t{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
        return static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec);
    }

    void serve(int k)
    {
        long long seen = 0;
        for (;;)
        {
            {
                std::unique_lock<std::mutex> lock(mutex);
                wake.wait(lock, [&] { return stopping || generation != seen; });
                if (stopping)
                    return;
                seen = generation;
                if (!chosen[static_cast<size_t>(k)])
                    continue;
            }
            // Every chosen thread is awake before any starts.
            arrived.fetch_add(1);
            while (arrived.load() < participants)
                std::this_thread::yield();
            const auto wallStart = std::chrono::steady_clock::now();
            const double start = threadCpuSeconds();
            job(k);
            const double spent = threadCpuSeconds() - start;
            const std::chrono::duration<double> took = std::chrono::steady_clock::now() - wallStart;
            {
                const std::lock_guard<std::mutex> lock(mutex);
                seconds[static_cast<size_t>(k)] = spent;
                wall[static_cast<size_t>(k)] = took.count();
                ++finished;
            }
            done.notify_one();
        }
    }

    std::vector<std::thread> threads;
    std::mutex mutex;
    std::condition_variable wake, done;
    std::function<void(int)> job;
    std::vector<bool> chosen;
    std::vector<double> seconds, wall;
    int participants = 0;
    std::atomic<int> arrived{0};
    int finished = 0;
    long long generation = 0;
    bool stopping = false;
};
