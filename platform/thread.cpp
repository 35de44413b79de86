/*
 * Wraps std::thread in a State that Thread owns and that the thread's lambda reaches by raw
 * pointer. The new thread first stores its kernel id and name. It then blocks on the condition
 * variable until released is true, and only then runs its body. resume() sets that flag. The
 * destructor resumes before joining, so a suspended thread still runs its body once.
 */
#include "platform/thread.h"

#include <pthread.h>
#include <sched.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace platform {

uint32_t currentThreadId()
{
    // Asked on every allocation: one system call per thread is enough.
    thread_local const uint32_t id = uint32_t(syscall(SYS_gettid));
    return id;
}

void setCurrentThreadName(const std::string& name)
{
    // Linux thread names hold 15 characters plus the terminator, and a longer name makes the call
    // fail, so the name is cut first.
    pthread_setname_np(pthread_self(), name.substr(0, 15).c_str());
}

struct Thread::State {
    std::thread thread;
    std::mutex mutex;
    std::condition_variable cond;
    bool released = false;
    std::atomic<uint32_t> tid{0};
};

Thread::Thread() = default;

Thread::~Thread()
{
    if (joinable()) {
        resume();
        join();
    }
}

bool Thread::start(std::string name, std::function<void()> body, bool suspended)
{
    if (joinable())
        return false;
    mState = std::make_unique<State>();
    // This is set before the thread exists, so a thread started without `suspended` passes the
    // wait at once.
    mState->released = !suspended;
    State* state = mState.get();
    try {
        state->thread = std::thread([state, name = std::move(name), body = std::move(body)] {
            state->tid = currentThreadId();
            setCurrentThreadName(name);
            {
                std::unique_lock<std::mutex> lock(state->mutex);
                // The predicate covers a release that came before the wait began, as well as
                // spurious wake-ups.
                state->cond.wait(lock, [state] { return state->released; });
            }
            body();
        });
    } catch (const std::system_error&) {
        // std::thread throws system_error when the system refuses a thread; dropping State leaves
        // this object unstarted and able to start again.
        mState.reset();
        return false;
    }
    return true;
}

void Thread::resume()
{
    if (!mState)
        return;
    {
        std::lock_guard<std::mutex> lock(mState->mutex);
        mState->released = true;
    }
    mState->cond.notify_all();
}

void Thread::join()
{
    if (mState && mState->thread.joinable())
        mState->thread.join();
}

bool Thread::joinable() const { return mState && mState->thread.joinable(); }

uint32_t Thread::id() const { return mState ? mState->tid.load() : 0; }

bool Thread::setPriority(ThreadPriority priority)
{
    if (!joinable())
        return false;
    // Linux threads share the process policy; a nice value per thread is what an unprivileged
    // process may change (lowering always works, raising only with CAP_SYS_NICE).
    int nice = 0;
    switch (priority) {
    case ThreadPriority::Low: nice = 5; break;
    case ThreadPriority::Normal: nice = 0; break;
    case ThreadPriority::High: nice = -5; break;
    case ThreadPriority::TimeCritical: nice = -10; break;
    }
    // The tid is stored by the new thread itself, so this yields up to 1000 times for it to appear
    // and returns false if it never does.
    for (int i = 0; i < 1000 && id() == 0; ++i)
        std::this_thread::yield();
    uint32_t tid = id();
    return tid != 0 && setpriority(PRIO_PROCESS, tid, nice) == 0;
}

} // namespace platform
