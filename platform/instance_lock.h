#pragma once
// Keeps a second copy of the program from running for the same user: an exclusive lock on a
// file, held for the life of the object and dropped by the system however the process ends.
#include <string>

namespace platform {

class InstanceLock {
public:
    enum class Result { Acquired, HeldElsewhere, Failed };

    InstanceLock() = default;
    ~InstanceLock() { release(); }
    InstanceLock(const InstanceLock&) = delete;
    InstanceLock& operator=(const InstanceLock&) = delete;

    // Creates `path` when missing and takes the lock without waiting. HeldElsewhere when another
    // holder has it (another process, or another InstanceLock); Failed, with `error`, when the
    // file cannot be opened or locked.
    Result acquire(const std::string& path, std::string& error);
    void release();
    bool held() const { return mFd >= 0; }

private:
    int mFd = -1;
};

} // namespace platform
