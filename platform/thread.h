#pragma once
// Operating-system threads with a name, an optional suspended start and a priority hint.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace platform {

enum class ThreadPriority { Low, Normal, High, TimeCritical };

// Kernel id of the calling thread.
uint32_t currentThreadId();
// Names the calling thread as seen by debuggers and `top -H` (15 characters at most).
void setCurrentThreadName(const std::string& name);

class Thread {
public:
    Thread();
    ~Thread(); // joins a thread that is still running
    Thread(const Thread&) = delete;
    Thread& operator=(const Thread&) = delete;

    // Starts `body` on a new thread. With `suspended`, the body waits for resume().
    // False when the system refused the thread or one is already running.
    bool start(std::string name, std::function<void()> body, bool suspended = false);
    void resume();
    void join();
    bool joinable() const;
    // Best effort: raising priority needs privileges a desktop user usually lacks.
    bool setPriority(ThreadPriority priority);
    uint32_t id() const; // kernel id, 0 until the thread has begun running

private:
    struct State;
    std::unique_ptr<State> mState;
};

} // namespace platform
