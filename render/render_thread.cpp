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
        mStart.wait();
        if (mTask)
            mTask(mArg);
        bool quit = mQuit;
        mDone.set();
        if (quit)
            return;
    }
}

bool RenderThread::onThread() const { return mThreadId.load() == platform::currentThreadId(); }

void RenderThread::post(Task task, void* arg)
{
    wait();
    if (!mRunning) { // no thread (it never started, or it has ended): the caller's thread does it
        task(arg);
        return;
    }
    mTask = task;
    mArg = arg;
    mPosted = true;
    mStart.set();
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
    mStart.set();
    mDone.wait();
    mThread.join();
    mRunning = false;
}
