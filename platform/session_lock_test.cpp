// The session-lock watch against a bus of the test's own (a private dbus-daemon), with a stand-in
// login manager on it that answers the session query and sends the lock signals.
#include <dbus/dbus.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "foundation/temp_folder_testing.h"
#include "platform/session_lock.h"

extern char** environ;

namespace {

using platform::WindowEvent;
using platform::WindowEventType;

constexpr const char* kSessionPath = "/org/freedesktop/login1/session/_31";

// A message bus that anyone on this machine's user may own names on, for the test's life.
class PrivateBus {
public:
    explicit PrivateBus(const std::string& folder)
    {
        const std::string config = folder + "/bus.conf";
        std::ofstream(config) << "<busconfig><type>session</type><listen>unix:dir=" << folder
                              << "</listen><auth>EXTERNAL</auth><policy context=\"default\">"
                                 "<allow send_destination=\"*\" eavesdrop=\"true\"/><allow eavesdrop=\"true\"/>"
                                 "<allow own=\"*\"/></policy></busconfig>";
        int out[2];
        if (pipe(out) != 0)
            return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, out[1], 1);
        posix_spawn_file_actions_addclose(&actions, out[0]);
        std::string program = "dbus-daemon", configArg = "--config-file=" + config, nofork = "--nofork",
                    print = "--print-address=1";
        char* argv[] = {program.data(), configArg.data(), nofork.data(), print.data(), nullptr};
        if (posix_spawnp(&mPid, program.c_str(), &actions, nullptr, argv, environ) != 0)
            mPid = 0;
        posix_spawn_file_actions_destroy(&actions);
        close(out[1]);
        char c;
        while (mPid && read(out[0], &c, 1) == 1 && c != '\n')
            mAddress += c;
        close(out[0]);
    }
    ~PrivateBus()
    {
        if (mPid) {
            kill(mPid, SIGTERM);
            waitpid(mPid, nullptr, 0);
        }
    }
    const std::string& address() const { return mAddress; }

private:
    pid_t mPid = 0;
    std::string mAddress;
};

DBusConnection* connect(const std::string& address)
{
    DBusError error;
    dbus_error_init(&error);
    DBusConnection* c = dbus_connection_open_private(address.c_str(), &error);
    if (c && !dbus_bus_register(c, &error)) {
        dbus_connection_close(c);
        dbus_connection_unref(c);
        c = nullptr;
    }
    dbus_error_free(&error);
    return c;
}

// A peer on the bus: under a name (the login manager's, unless empty), answering the session
// queries with kSessionPath when `answers`, and sending signals.
class Peer {
public:
    Peer(const std::string& address, const char* name, bool answers) : mAnswers(answers)
    {
        mBus = connect(address);
        if (mBus && name) {
            DBusError error;
            dbus_error_init(&error);
            dbus_bus_request_name(mBus, name, DBUS_NAME_FLAG_DO_NOT_QUEUE, &error);
            dbus_error_free(&error);
        }
        mThread = std::thread([this] { serve(); });
    }
    ~Peer()
    {
        mStop = true;
        mThread.join();
        if (mBus) {
            dbus_connection_close(mBus);
            dbus_connection_unref(mBus);
        }
    }
    bool ok() const { return mBus != nullptr; }

    void signal(const char* path, const char* interface, const char* member, int argType = DBUS_TYPE_INVALID,
                const void* arg = nullptr)
    {
        DBusMessage* m = dbus_message_new_signal(path, interface, member);
        if (argType != DBUS_TYPE_INVALID)
            dbus_message_append_args(m, argType, arg, DBUS_TYPE_INVALID);
        dbus_connection_send(mBus, m, nullptr);
        dbus_connection_flush(mBus);
        dbus_message_unref(m);
    }
    // PropertiesChanged of `interface` with the one property `name` = `value`.
    void propertyChanged(const char* interface, const char* name, bool value)
    {
        DBusMessage* m = dbus_message_new_signal(kSessionPath, "org.freedesktop.DBus.Properties", "PropertiesChanged");
        DBusMessageIter args, dict, entry, variant, invalidated;
        dbus_message_iter_init_append(m, &args);
        dbus_message_iter_append_basic(&args, DBUS_TYPE_STRING, &interface);
        dbus_message_iter_open_container(&args, DBUS_TYPE_ARRAY, "{sv}", &dict);
        dbus_message_iter_open_container(&dict, DBUS_TYPE_DICT_ENTRY, nullptr, &entry);
        dbus_message_iter_append_basic(&entry, DBUS_TYPE_STRING, &name);
        dbus_message_iter_open_container(&entry, DBUS_TYPE_VARIANT, "b", &variant);
        const dbus_bool_t b = value;
        dbus_message_iter_append_basic(&variant, DBUS_TYPE_BOOLEAN, &b);
        dbus_message_iter_close_container(&entry, &variant);
        dbus_message_iter_close_container(&dict, &entry);
        dbus_message_iter_close_container(&args, &dict);
        dbus_message_iter_open_container(&args, DBUS_TYPE_ARRAY, "s", &invalidated);
        dbus_message_iter_close_container(&args, &invalidated);
        dbus_connection_send(mBus, m, nullptr);
        dbus_connection_flush(mBus);
        dbus_message_unref(m);
    }

private:
    void serve()
    {
        while (!mStop && mBus && dbus_connection_read_write(mBus, 20)) {
            while (DBusMessage* m = dbus_connection_pop_message(mBus)) {
                const bool query = dbus_message_is_method_call(m, "org.freedesktop.login1.Manager", "GetSessionByPID") ||
                                   dbus_message_is_method_call(m, "org.freedesktop.login1.Manager", "GetSession");
                if (query) {
                    DBusMessage* reply = mAnswers ? dbus_message_new_method_return(m)
                                                  : dbus_message_new_error(m, "org.freedesktop.login1.NoSessionForPID",
                                                                           "no session");
                    const char* path = kSessionPath;
                    if (mAnswers)
                        dbus_message_append_args(reply, DBUS_TYPE_OBJECT_PATH, &path, DBUS_TYPE_INVALID);
                    dbus_connection_send(mBus, reply, nullptr);
                    dbus_message_unref(reply);
                }
                dbus_message_unref(m);
            }
        }
    }

    DBusConnection* mBus = nullptr;
    bool mAnswers;
    std::atomic<bool> mStop{false};
    std::thread mThread;
};

// The watch's events until `count` have come or two seconds have passed.
std::vector<WindowEventType> eventsOf(platform::SessionLockWatch& watch, size_t count)
{
    std::vector<WindowEventType> types;
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    while (types.size() < count && std::chrono::steady_clock::now() < until) {
        std::vector<WindowEvent> events;
        watch.pollEvents(events);
        for (const WindowEvent& e : events)
            types.push_back(e.type);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return types;
}

constexpr WindowEventType kLocked = WindowEventType::SessionLocked;
constexpr WindowEventType kUnlocked = WindowEventType::SessionUnlocked;

TEST(SessionLock, TheLoginManagersSignalsForThisSessionOnly)
{
    TestTempFolder folder;
    PrivateBus bus(folder.path());
    ASSERT_FALSE(bus.address().empty()) << "dbus-daemon did not start";
    Peer login(bus.address(), "org.freedesktop.login1", true);
    Peer stranger(bus.address(), nullptr, false);
    ASSERT_TRUE(login.ok() && stranger.ok());

    platform::SessionLockWatch watch;
    ASSERT_TRUE(watch.start({bus.address(), bus.address()}));
    EXPECT_TRUE(watch.watchesLoginSession());

    const char* session = "org.freedesktop.login1.Session";
    // Not counted: anyone else's Lock, another session's, another interface's property.
    stranger.signal(kSessionPath, session, "Lock");
    login.signal("/org/freedesktop/login1/session/_32", session, "Lock");
    login.propertyChanged("org.freedesktop.login1.User", "LockedHint", true);
    login.propertyChanged(session, "IdleHint", true);
    // Counted, in order.
    login.signal(kSessionPath, session, "Lock");
    login.signal(kSessionPath, session, "Unlock");
    login.propertyChanged(session, "LockedHint", true);
    login.propertyChanged(session, "LockedHint", false);
    EXPECT_EQ(eventsOf(watch, 5), (std::vector{kLocked, kUnlocked, kLocked, kUnlocked}));
}

TEST(SessionLock, TheScreenSaverWithoutALoginManager)
{
    TestTempFolder folder;
    PrivateBus bus(folder.path());
    ASSERT_FALSE(bus.address().empty()) << "dbus-daemon did not start";
    Peer saver(bus.address(), nullptr, false);
    ASSERT_TRUE(saver.ok());

    platform::SessionLockWatch watch;
    ASSERT_TRUE(watch.start({bus.address(), bus.address()}));
    EXPECT_FALSE(watch.watchesLoginSession()); // nobody answers for the login manager

    const dbus_bool_t on = true, off = false;
    saver.signal("/org/gnome/ScreenSaver", "org.gnome.ScreenSaver", "ActiveChanged", DBUS_TYPE_BOOLEAN, &on);
    saver.signal("/ScreenSaver", "org.freedesktop.ScreenSaver", "ActiveChanged", DBUS_TYPE_BOOLEAN, &off);
    saver.signal("/ScreenSaver", "org.freedesktop.ScreenSaver", "ActiveChanged"); // no argument: not counted
    saver.signal("/ScreenSaver", "org.example.ScreenSaver", "ActiveChanged", DBUS_TYPE_BOOLEAN, &on);
    EXPECT_EQ(eventsOf(watch, 3), (std::vector{kLocked, kUnlocked}));
}

TEST(SessionLock, NoBusIsNoError)
{
    TestTempFolder folder;
    const std::string nowhere = "unix:path=" + folder.path() + "/no-bus";
    platform::SessionLockWatch watch;
    EXPECT_FALSE(watch.start({nowhere, nowhere}));
    std::vector<WindowEvent> events;
    watch.pollEvents(events);
    EXPECT_TRUE(events.empty());
}

} // namespace
