#include "foundation/main_system.h"

#include <algorithm>
#include <chrono>

#include "foundation/category.h"
#include "foundation/fatal.h"

namespace {

thread_local int tWorkerIndex = -1;

// A dynamic dispatch hands out chunks: a share of what is left, so the first chunks are large
// and the last single jobs, which keeps both tiny and heavy jobs balanced at one claim per chunk.
constexpr u32 kChunksPerThread = 4;
// How long a worker keeps looking for the next dispatch before it sleeps, and how long the
// main thread looks for the workers to leave before it sleeps: lines and passes dispatch one
// after another within a frame, and a sleeping thread takes far longer to wake.
constexpr auto kWorkerSpin = std::chrono::microseconds(50);
constexpr auto kMainSpin = std::chrono::microseconds(200);

inline void relax()
{
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#endif
}

// Spins until `done()` or the time runs out; true when done.
template <class Done> bool spinFor(std::chrono::microseconds limit, Done&& done)
{
    auto end = std::chrono::steady_clock::now() + limit;
    for (u32 round = 1;; ++round) {
        if (done())
            return true;
        relax();
        if (round % 64 == 0 && std::chrono::steady_clock::now() >= end)
            return false;
    }
}

} // namespace

void sMain::addJob(Job0 f, void* arg) { queueJob({reinterpret_cast<void (*)()>(f), arg, 0}); }
void sMain::addJob(Job1 f, void* arg) { queueJob({reinterpret_cast<void (*)()>(f), arg, 0}); }
void sMain::addJob(Job2 f, void* arg, intptr_t param) { queueJob({reinterpret_cast<void (*)()>(f), arg, param}); }
void sMain::addJob(Job3 f, void* arg, intptr_t param) { queueJob({reinterpret_cast<void (*)()>(f), arg, param}); }

void sMain::queueJob(const Job& job)
{
    mJobs.push_back(job);
    // A long producer (a line of thousands of units) outlasts a worker's spin: waking the
    // workers now and then while the list fills has them awake when the dispatch comes.
    if ((mJobs.size() & (kJobsPerHeadsUp - 1)) == 1 && mJobThreadsStarted && !mJobThreadsStopped && mActiveJobThreads > 1)
        wakeWorkers();
}

void sMain::wakeWorkers()
{
    mWake.fetch_add(1, std::memory_order_release);
    mWake.notify_all();
}

int sMain::currentJobThreadIndex() const
{
    if (tWorkerIndex > 0)
        return tWorkerIndex;
    return platform::currentThreadId() == mMainThreadId ? 0 : -1;
}

void sMain::setJobThreadValue(u32 index, void* value)
{
    if (index < kMaxJobThreads)
        mThreads[index].value = value;
}

void sMain::startJobThreads()
{
    mJobThreadsStarted = true;
    for (u32 i = 1; i < kMaxJobThreads; ++i) {
        ThreadRecord& record = mThreads[i];
        char name[8] = {'J', 'o', 'b', char('0' + i), 0};
        if (!record.thread.start(name, [this, i] { jobThreadMain(i); }, true))
            rkFatal("Could not start job thread %u.", i);
    }
    // Each worker signals once it runs, so a dispatch never races its start-up.
    for (u32 i = 1; i < kMaxJobThreads; ++i) {
        mThreads[i].thread.resume();
        mThreads[i].started.wait();
    }
}

u32 sMain::awaitDispatch(u32 seen, const ThreadRecord& record)
{
    auto arrived = [&] { return mWake.load(std::memory_order_acquire) != seen || record.quit.load(std::memory_order_relaxed); };
    if (!spinFor(kWorkerSpin, arrived))
        while (!arrived())
            mWake.wait(seen, std::memory_order_acquire);
    return mWake.load(std::memory_order_acquire);
}

void sMain::jobThreadMain(u32 index)
{
    tWorkerIndex = int(index);
    ThreadRecord& record = mThreads[index];
    // Read before signalling: the first dispatch may be published the moment this worker is
    // known to run, and it must count as new.
    u32 seen = mWake.load(std::memory_order_acquire);
    u32 handled = u32(mDispatch.load(std::memory_order_acquire) >> kNumberShift);
    record.started.set();
    for (;;) {
        seen = awaitDispatch(seen, record);
        if (record.quit.load(std::memory_order_relaxed))
            return;
        // The dispatch word may already belong to a later dispatch than the one that woke
        // this worker; each dispatch is taken part in once.
        u64 word = mDispatch.load(std::memory_order_acquire);
        u32 number = u32(word >> kNumberShift);
        u32 threads = u32(word >> kThreadsShift) & 0xFF;
        if (number == handled)
            continue;
        handled = number;
        if (index >= threads || !record.enabled)
            continue;
        if (word & kDispatchStatic) {
            runJobLoop(index, threads); // counted in by the main thread
            leaveDispatch();
            continue;
        }
        while (!(word & kDispatchClosed) && u32(word >> kNumberShift) == number) {
            if (mDispatch.compare_exchange_weak(word, word + 1, std::memory_order_acquire, std::memory_order_acquire)) {
                runJobLoop(index, threads);
                leaveDispatch();
                break;
            }
        }
    }
}

void sMain::leaveDispatch()
{
    u64 before = mDispatch.fetch_sub(1, std::memory_order_acq_rel);
    if ((before & kDispatchCount) == 1)
        mDispatch.notify_all();
}

void sMain::awaitWorkersLeft()
{
    auto left = [&] { return !(mDispatch.load(std::memory_order_acquire) & kDispatchCount); };
    if (spinFor(kMainSpin, left))
        return;
    for (u64 word; (word = mDispatch.load(std::memory_order_acquire)) & kDispatchCount;)
        mDispatch.wait(word, std::memory_order_acquire);
}

void sMain::runJobs(u32 begin, u32 end, u32 step, u32 threadIndex)
{
    const Job* jobs = mJobs.data();
    void* value = mThreads[threadIndex].value;
    switch (mJobMode & 3) {
    case 0:
        for (u32 j = begin; j < end; j += step)
            reinterpret_cast<Job0>(jobs[j].function)(jobs[j].arg);
        break;
    case 1:
        for (u32 j = begin; j < end; j += step)
            reinterpret_cast<Job1>(jobs[j].function)(jobs[j].arg, value);
        break;
    case 2:
        for (u32 j = begin; j < end; j += step)
            reinterpret_cast<Job2>(jobs[j].function)(jobs[j].arg, jobs[j].param);
        break;
    case 3:
        for (u32 j = begin; j < end; j += step)
            reinterpret_cast<Job3>(jobs[j].function)(jobs[j].arg, value, jobs[j].param);
        break;
    }
}

void sMain::runJobLoop(u32 threadIndex, u32 threadCount)
{
    const u32 count = u32(mJobs.size());
    if (mJobMode >= 4) {
        runJobs(threadIndex, count, threadCount, threadIndex);
        return;
    }
    for (;;) {
        u32 begin = mNextJob.load(std::memory_order_relaxed);
        u32 take;
        do {
            if (begin >= count)
                return;
            take = std::max(1u, (count - begin) / (threadCount * kChunksPerThread));
        } while (!mNextJob.compare_exchange_weak(begin, begin + take, std::memory_order_relaxed));
        runJobs(begin, begin + take, 1, threadIndex);
    }
}

void sMain::dispatchJobs(int mode)
{
    if (mJobs.empty())
        return;
    if (mode < 0 || mode > 3)
        rkFatal("Job dispatch mode %d does not exist.", mode);
    if (!mJobThreadsStarted && !mJobThreadsStopped)
        startJobThreads();
    mJobMode = mode + (mStaticJobScheduling ? 4 : 0);

    u32 threads = mJobThreadsStopped ? 1 : mActiveJobThreads;
    if (mJobs.size() > 1 && threads > 1) {
        gRkParallelSystems = true;
        gRkParallelAllocators = true;
        mNextJob.store(0, std::memory_order_relaxed);
        u64 word = (u64(++mDispatchNumber) << kNumberShift) | (u64(threads) << kThreadsShift);
        if (mStaticJobScheduling) {
            word |= kDispatchStatic;
            for (u32 i = 1; i < threads; ++i)
                word += mThreads[i].enabled ? 1 : 0;
        }
        mDispatch.store(word, std::memory_order_release);
        wakeWorkers();
        runJobLoop(0, threads);
        if (!mStaticJobScheduling)
            mDispatch.fetch_or(kDispatchClosed, std::memory_order_acq_rel);
        awaitWorkersLeft();
        gRkParallelSystems = false;
        gRkParallelAllocators = false;
    } else {
        runJobs(0, u32(mJobs.size()), 1, 0); // in list order
    }
    mJobs.clear();
}

void sMain::stopJobThreads()
{
    if (!mJobThreadsStarted || mJobThreadsStopped)
        return;
    mJobThreadsStopped = true;
    for (u32 i = 1; i < kMaxJobThreads; ++i)
        mThreads[i].quit = true;
    wakeWorkers();
    for (u32 i = 1; i < kMaxJobThreads; ++i)
        mThreads[i].thread.join();
}
