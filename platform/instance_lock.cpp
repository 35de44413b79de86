/*
 * Takes the single-instance lock with flock on a descriptor kept in mFd; release() unlocks and
 * closes it, and acquire() releases first, so one object holds at most one lock.
 */
#include "platform/instance_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace platform {

InstanceLock::Result InstanceLock::acquire(const std::string& path, std::string& error)
{
    release();
    // O_NOFOLLOW refuses a symbolic link at the path; 0600 applies only to a newly created file.
    int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) {
        error = "cannot open " + path + ": " + std::strerror(errno);
        return Result::Failed;
    }
    int result;
    do
        result = ::flock(fd, LOCK_EX | LOCK_NB);
    while (result != 0 && errno == EINTR);
    if (result != 0) {
        // errno is saved before close() can change it.
        int reason = errno;
        ::close(fd);
        if (reason == EWOULDBLOCK)
            return Result::HeldElsewhere;
        error = "cannot lock " + path + ": " + std::strerror(reason);
        return Result::Failed;
    }
    mFd = fd;
    return Result::Acquired;
}

void InstanceLock::release()
{
    if (mFd < 0)
        return;
    ::flock(mFd, LOCK_UN);
    ::close(mFd);
    mFd = -1;
}

} // namespace platform
