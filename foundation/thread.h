#pragma once
// A system thread with a cooperative stop. Derive, override run(), create() then start();
// run() is expected to return soon after isStopRequested() turns true.
//
// A derived class must call stop() in its own destructor: by the time ~RkThread runs, the
// derived part that run() uses is gone.
#include <mutex>

#include "foundation/string.h"
#include "platform/thread.h"

class RkThread {
public:
    enum State : u32 { Created = 0, Running = 1, Finished = 2 };

    RkThread() = default;
    virtual ~RkThread();
    RkThread(const RkThread&) = delete;
    RkThread& operator=(const RkThread&) = delete;

    // Makes the thread, suspended, named `name` ("RkThread" when null or empty). The stack
    // size is a hint this system does not take: threads get the system's default stack.
    // False when a thread exists already or the system refused one.
    bool create(u32 stackSize, const char* name, void* argument = nullptr);
    // Lets a created thread run; nothing when there is none or it runs already.
    void start();
    // Asks the thread to stop and waits until its body has returned. A thread that was never
    // started ends without calling run(). Called from run() itself, it only asks; while
    // another caller already waits, it returns at once.
    void stop();

    bool isStopRequested() const;
    State state() const;
    const char* name() const { return mName.c_str(); }
    void* argument() const { return mpArgument; }

protected:
    virtual void run(void* argument);

private:
    void body();

    mutable std::mutex mLock;
    platform::Thread mThread;
    void* mpArgument = nullptr;
    RkString mName;
    bool mStopRequested = false;
    bool mCreated = false;
    bool mStarted = false;
    bool mStopping = false; // a caller waits for the end, or has waited
    State mState = Created;
};
