#pragma once
// The rendering thread: the one thread that holds the graphics device. The main thread hands it
// one task at a time (replay a frame, present, reset the device) and later waits for it; two
// auto-reset events pass each task over and back.
#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>

#include "platform/event.h"
#include "platform/thread.h"

class RenderThread {
public:
    using Task = void (*)(void* arg);

    RenderThread() = default;
    ~RenderThread() { stop(); }
    RenderThread(const RenderThread&) = delete;
    RenderThread& operator=(const RenderThread&) = delete;

    // Starts the thread named "RenderingThread"; false when the system refuses a thread.
    bool start();
    // Hands `task` over and returns; a task still running is waited for first.
    void post(Task task, void* arg);
    // Waits until the task handed over has finished; at once when there is none.
    void wait();
    void run(Task task, void* arg)
    {
        post(task, arg);
        wait();
    }
    bool busy() const { return mPosted; }
    // Runs `task` on the thread and waits for it; from any thread, besides the tasks the main
    // thread hands over (loads make their device objects this way). On the thread itself it runs
    // at once; without a thread, on the caller's thread, one caller at a time.
    void runAside(Task task, void* arg);
    // Runs `task` (when given) as the thread's last work, then ends the thread.
    void stop(Task last = nullptr, void* arg = nullptr);
    bool running() const { return mRunning; }
    // True on the rendering thread itself.
    bool onThread() const;

private:
    struct Aside {
        Task task;
        void* arg;
        bool done = false;
    };
    void main();
    void runAsides(std::unique_lock<std::mutex>& lock);
    void signalTask();

    platform::Thread mThread;
    platform::AutoResetEvent mDone;
    std::atomic<bool> mQuit{false};
    Task mTask = nullptr;
    void* mArg = nullptr;
    bool mPosted = false;
    std::atomic<bool> mRunning{false};
    // The main thread's task waiting to be taken, and the tasks from other threads.
    std::mutex mLock;
    std::condition_variable mWake, mAsideDone;
    bool mTaskWaiting = false;
    std::deque<Aside*> mAsides;
    std::atomic<uint32_t> mThreadId{0};
};
