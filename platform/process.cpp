/*
 * Runs a program found on PATH and collects everything it prints. Its standard output and standard
 * error share one pipe, and its standard input comes from /dev/null. The pipe is read to its end
 * before the program is waited for. programExists answers the same PATH question without running
 * anything.
 */
#include "platform/process.h"

#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

extern char** environ;

namespace platform {

ProcessResult runProcess(const std::vector<std::string>& arguments)
{
    ProcessResult result;
    if (arguments.empty()) {
        result.output = "no program given";
        return result;
    }
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0) {
        result.output = std::string("cannot make a pipe: ") + std::strerror(errno);
        return result;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addclose(&actions, pipeEnds[0]);
    posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], STDERR_FILENO);
    posix_spawn_file_actions_addclose(&actions, pipeEnds[1]);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", 0, 0);

    std::vector<char*> argv;
    for (const std::string& a : arguments)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    pid_t pid = 0;
    // posix_spawnp returns its error number rather than setting errno; on failure `started` stays
    // false and `exitCode` stays -1.
    const int spawned = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // The parent's write end must be closed first, or read would never see end of file while the
    // parent itself still holds a writer.
    close(pipeEnds[1]);
    if (spawned != 0) {
        close(pipeEnds[0]);
        result.output = arguments[0] + ": " + std::strerror(spawned);
        return result;
    }
    result.started = true;
    char buffer[4096];
    // Draining before waitpid keeps a child that prints more than the pipe holds from blocking on
    // a full pipe. Reads cut short by a signal are retried.
    for (;;) {
        const ssize_t n = read(pipeEnds[0], buffer, sizeof buffer);
        if (n > 0)
            result.output.append(buffer, size_t(n));
        else if (n == 0 || errno != EINTR)
            break;
    }
    close(pipeEnds[0]);
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

bool programExists(const std::string& name)
{
    const char* path = std::getenv("PATH");
    if (!path || name.empty())
        return false;
    std::string paths = path;
    size_t start = 0;
    // The `<=` test visits a final empty entry too. For PATH "/usr/bin:/bin" the candidates are
    // "/usr/bin/name" (end 8) and "/bin/name" (start 9, end 13); then start is 14 and the loop
    // stops.
    while (start <= paths.size()) {
        size_t end = paths.find(':', start);
        if (end == std::string::npos)
            end = paths.size();
        std::string candidate = paths.substr(start, end - start) + "/" + name;
        struct stat info;
        if (stat(candidate.c_str(), &info) == 0 && S_ISREG(info.st_mode) && access(candidate.c_str(), X_OK) == 0)
            return true;
        start = end + 1;
    }
    return false;
}

} // namespace platform
