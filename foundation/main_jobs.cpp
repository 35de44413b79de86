#include "foundation/main_system.h"

#include "foundation/category.h"
#include "foundation/fatal.h"

namespace {
thread_local int tWorkerIndex = -1;
} // namespace

void sMain::addJob(Job0 f, void* arg) { mJobs.push_back({reinterpret_cast<void (*)()>(f), arg, 0}); }
void sMain::addJob(Job1 f, void* arg) { mJobs.push_back({reinterpret_cast<void (*)()>(f), arg, 0}); }
void sMain::addJob(Job2 f, void* arg, intptr_t param) { mJobs.push_back({reinterpret_cast<void (*)()>(f), arg, param}); }
void sMain::addJob(Job3 f, void* arg, intptr_t param) { mJobs.push_back({reinterpret_cast<void (*)()>(f), arg, param}); }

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
        mThreads[i].done.wait();
    }
}

void sMain::jobThreadMain(u32 index)
{
    tWorkerIndex = int(index);
    ThreadRecord& record = mThreads[index];
    for (;;) {
        record.done.set();
        if (record.quit)
            return;
        record.start.wait();
        if (record.quit)
            return;
        runJobLoop(index, mActiveJobThreads);
    }
}

void sMain::runJob(const Job& job, u32 threadIndex)
{
    void* value = mThreads[threadIndex].value;
    switch (mJobMode & 3) {
    case 0: reinterpret_cast<Job0>(job.function)(job.arg); break;
    case 1: reinterpret_cast<Job1>(job.function)(job.arg, value); break;
    case 2: reinterpret_cast<Job2>(job.function)(job.arg, job.param); break;
    case 3: reinterpret_cast<Job3>(job.function)(job.arg, value, job.param); break;
    }
}

void sMain::runJobLoop(u32 threadIndex, u32 threadCount)
{
    const u32 count = u32(mJobs.size());
    if (mJobMode >= 4) {
        for (u32 j = threadIndex; j < count; j += threadCount)
            runJob(mJobs[j], threadIndex);
        return;
    }
    for (;;) {
        u32 k = mNextJob.fetch_add(1, std::memory_order_relaxed) + 1;
        if (k > count)
            break;
        runJob(mJobs[k - 1], threadIndex);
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
    mNextJob = 0;
    mJobMode = mode + (mStaticJobScheduling ? 4 : 0);

    u32 threads = mJobThreadsStopped ? 1 : mActiveJobThreads;
    if (mJobs.size() > 1 && threads > 1) {
        gRkParallelSystems = true;
        gRkParallelAllocators = true;
        u32 woken[kMaxJobThreads];
        u32 wokenCount = 0;
        for (u32 i = 1; i < threads; ++i) {
            if (!mThreads[i].enabled)
                continue;
            mThreads[i].done.reset();
            mThreads[i].start.set();
            woken[wokenCount++] = i;
        }
        runJobLoop(0, threads);
        for (u32 n = 0; n < wokenCount; ++n)
            mThreads[woken[n]].done.wait();
        gRkParallelSystems = false;
        gRkParallelAllocators = false;
    } else {
        runJobLoop(0, 1);
    }
    mJobs.clear();
}

void sMain::stopJobThreads()
{
    if (!mJobThreadsStarted || mJobThreadsStopped)
        return;
    mJobThreadsStopped = true;
    for (u32 i = 1; i < kMaxJobThreads; ++i) {
        ThreadRecord& record = mThreads[i];
        record.quit = true;
        record.done.reset();
        record.start.set();
        record.thread.join();
    }
}
