/*
 * Runs the rendering thread's loop. The main thread hands over one task at a time through mTask
 * and mArg, calls signalTask, and later waits on mDone. Any thread can queue an Aside on mAsides
 * and block on mAsideDone until the loop has run it. Both kinds of work are waited for under mLock
 * on mWake, and queued asides always run before the main task is taken. stop hands over a last
 * task with mQuit set. After that task the loop drains the asides still queued and clears
 * mRunning, so later post and runAside calls run on the caller's thread.
 */
#include "render/render_thread.h"

bool RenderThread::start()
{
    if (mRunning)
        return true;
    mQuit = false;
    mRunning = mThread.start("RenderingThread", [this] { main(); });
    return mRunning;
}

void RenderThread::main()
{
    mThreadId = platform::currentThreadId();
    for (;;) {
        {
            std::unique_lock lock(mLock);
            mWake.wait(lock, [this] { return mTaskWaiting || !mAsides.empty(); });
            runAsides(lock);
            // Only asides were waiting, so the loop goes back to waiting without touching mTask.
            if (!mTaskWaiting)
                continue;
            mTaskWaiting = false;
        }
        if (mTask)
            mTask(mArg);
        bool quit = mQuit;
        if (quit) {
            // Done under mLock, so no runAside can queue between this drain and clearing mRunning:
            // every aside is either run here or runs on its caller's thread.
            std::unique_lock lock(mLock);
            runAsides(lock); // nobody is left waiting when the thread ends ...
            mRunning = false; // ... and later callers run their own
        }
        mDone.set();
        if (quit)
            return;
    }
}

void RenderThread::runAsides(std::unique_lock<std::mutex>& lock)
{
    while (!mAsides.empty()) {
        Aside* aside = mAsides.front();
        mAsides.pop_front();
        // The lock is dropped while the task runs so that other threads can queue more asides
        // meanwhile. The Aside lives on the waiting caller's stack, so it is marked done only
        // after its task has finished and is not touched after that.
        lock.unlock();
        aside->task(aside->arg);
        lock.lock();
        aside->done = true;
        mAsideDone.notify_all();
    }
}

void RenderThread::runAside(Task task, void* arg)
{
    // Queuing from the rendering thread would wait forever, since only this thread's loop runs
    // asides.
    if (onThread()) {
        task(arg);
        return;
    }
    std::unique_lock lock(mLock);
    // Without a thread the task runs here while mLock is still held, so such callers run one at a
    // time.
    if (!mRunning) {
        task(arg);
        return;
    }
    Aside aside{task, arg};
    mAsides.push_back(&aside);
    mWake.notify_one();
    // aside lives in this frame; the wait keeps it alive until runAsides has set done under the
    // same lock.
    mAsideDone.wait(lock, [&] { return aside.done; });
}

void RenderThread::signalTask()
{
    std::lock_guard lock(mLock);
    mTaskWaiting = true;
    mWake.notify_one();
}

bool RenderThread::onThread() const { return mThreadId.load() == platform::currentThreadId(); }

void RenderThread::post(Task task, void* arg)
{
    // Only one handed-over task exists at a time, because mTask and mArg are reused; a posted task
    // is finished first.
    wait();
    if (!mRunning) { // no thread (it never started, or it has ended): the caller's thread does it
        task(arg);
        return;
    }
    mTask = task;
    mArg = arg;
    mPosted = true;
    signalTask();
}

void RenderThread::wait()
{
    if (!mPosted)
        return;
    mDone.wait();
    mPosted = false;
}

void RenderThread::stop(Task last, void* arg)
{
    wait();
    if (!mRunning) {
        if (last)
            last(arg);
        return;
    }
    mTask = last;
    mArg = arg;
    mQuit = true;
    signalTask();
    // mDone fires only after the loop has drained the asides and cleared mRunning, so the join
    // that follows waits just for the thread's return.
    mDone.wait();
    mThread.join();
    std::lock_guard lock(mLock);
    mRunning = false;
}
