#pragma once
// Whether the user's desktop session is locked, as the window events SessionLocked and
// SessionUnlocked. Two sources, each optional:
//   login manager  on the system bus, logind's Lock and Unlock signals for this process's session
//                  and changes of the session's LockedHint (set by the screen locker);
//   screen saver   on the session bus, ActiveChanged of org.freedesktop.ScreenSaver or
//                  org.gnome.ScreenSaver (the lock screen of most desktops).
// Only signals sent by the current owners of those names count (anyone may send signals, even
// straight to this process). A missing bus, login manager or session is no error: that source
// stays silent.
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/window_event.h"

namespace platform {

struct SessionBuses {
    // Bus addresses; empty: the system's own bus of that kind.
    std::string system, session;
};

class SessionLockWatch {
public:
    SessionLockWatch() = default;
    ~SessionLockWatch() { stop(); }
    SessionLockWatch(const SessionLockWatch&) = delete;
    SessionLockWatch& operator=(const SessionLockWatch&) = delete;

    // Starts watching on a thread of its own, which first looks for the login session and
    // subscribes to both sources. False when neither bus can be reached.
    bool start(const SessionBuses& buses = {});
    void stop();
    // Appends the lock changes seen since the last call, in order.
    void pollEvents(std::vector<WindowEvent>& out);
    // Waits until the thread has subscribed to its sources, then tells whether the login
    // manager's session of this process was found (for tests).
    bool watchesLoginSession();

private:
    struct Connections;
    void findSources(Connections& connections);
    void watch(Connections* connections);
    void push(bool locked);

    std::thread mThread;
    std::atomic<bool> mStop{false};
    std::mutex mLock; // guards the three below
    std::condition_variable mSourcesFound;
    bool mSourcesReady = false;
    bool mSessionFound = false;
    std::vector<WindowEvent> mPending;
};

} // namespace platform
