// The session-lock watch against a bus of the test's own (a private dbus-daemon), with a stand-in
// login manager on it that answers the session query and sends the lock signals, a stand-in
// screen saver, and strangers that send the same signals.
#include <dbus/dbus.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "foundation/temp_folder_testing.h"
#include "platform/session_lock.h"

// Passed to posix_spawnp so dbus-daemon gets this process's environment.
extern char** environ;

namespace {

using platform::WindowEvent;
using platform::WindowEventType;

constexpr const char* kSessionPath = "/org/freedesktop/login1/session/_31";

// A message bus that anyone on this machine's user may own names on, for the test's life.
class PrivateBus {
public:
    // Writes a config listening in `folder` that lets any connection own any name, then starts
    // dbus-daemon on it without forking. It reads the address the daemon prints on standard output
    // up to the newline. If the pipe or spawn fails, the address stays empty, which each test
    // checks first.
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
        // Closing the parent's write end lets the read loop end at end of file, rather than block,
        // if the daemon exits before printing.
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

// Opens the bus at `address` and registers, which gives the connection its unique name; null on
// either failure.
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

constexpr const char* kLogin = "org.freedesktop.login1";
constexpr const char* kSession = "org.freedesktop.login1.Session";
constexpr const char* kGnomeSaver = "org.gnome.ScreenSaver";
constexpr const char* kSaver = "org.freedesktop.ScreenSaver";

// A peer on the bus, under `names`. A login manager (`answers`) answers the session queries with
// kSessionPath on a thread of its own; the others only send.
class Peer {
public:
    // Names are requested without queueing, so a name already owned fails the test at once rather
    // than waiting in line.
    explicit Peer(const std::string& address, std::vector<const char*> names = {}, bool answers = false)
    {
        mBus = connect(address);
        for (const char* name : names) {
            DBusError error;
            dbus_error_init(&error);
            if (mBus && dbus_bus_request_name(mBus, name, DBUS_NAME_FLAG_DO_NOT_QUEUE, &error) !=
                            DBUS_REQUEST_NAME_REPLY_PRIMARY_OWNER)
                ADD_FAILURE() << "could not take " << name;
            dbus_error_free(&error);
        }
        if (answers)
            mThread = std::thread([this] { serve(); });
    }
    ~Peer()
    {
        // The answering thread reads `mBus`, so it is stopped before the connection is closed.
        stopAnswering();
        if (mBus) {
            dbus_connection_close(mBus);
            dbus_connection_unref(mBus);
        }
    }
    bool ok() const { return mBus != nullptr; }
    std::string uniqueName() const { return mBus ? dbus_bus_get_unique_name(mBus) : ""; }

    // Needed before this peer calls the bus: the answering thread would race the call for its reply.
    void stopAnswering()
    {
        mStop = true;
        if (mThread.joinable())
            mThread.join();
    }
    void disown(const char* name)
    {
        DBusError error;
        dbus_error_init(&error);
        EXPECT_EQ(dbus_bus_release_name(mBus, name, &error), DBUS_RELEASE_NAME_REPLY_RELEASED) << name;
        dbus_error_free(&error);
    }
    // Returns once the bus has passed on all this peer has sent: its answer comes after them.
    void settle()
    {
        // Because of this, a signal another peer sends after settle() reaches the watch's
        // connection behind this peer's earlier ones.
        if (DBusMessage* reply = callBus("GetId"))
            dbus_message_unref(reply);
    }
    // The unique names on the bus but this peer's and `others'`.
    std::vector<std::string> everyoneBut(std::initializer_list<const Peer*> others)
    {
        // Lists every name on the bus and keeps only unique ones (starting with ':'), which leaves
        // out well-known names and the bus's own. Null entries in `others` are skipped, so a Scene
        // can pass peers it has not made.
        std::vector<std::string> found;
        DBusMessage* reply = callBus("ListNames");
        char** names = nullptr;
        int count = 0;
        if (reply && dbus_message_get_args(reply, nullptr, DBUS_TYPE_ARRAY, DBUS_TYPE_STRING, &names, &count,
                                           DBUS_TYPE_INVALID)) {
            for (int i = 0; i < count; ++i) {
                const std::string name = names[i];
                bool known = name == uniqueName();
                for (const Peer* other : others)
                    known |= other && name == other->uniqueName();
                if (name.starts_with(':') && !known)
                    found.push_back(name);
            }
            dbus_free_string_array(names);
        }
        if (reply)
            dbus_message_unref(reply);
        return found;
    }

    // Signals go to everyone subscribed, or only to `to` when given (whatever its subscriptions).
    void signal(const char* path, const char* interface, const char* member, int argType = DBUS_TYPE_INVALID,
                const void* arg = nullptr, const char* to = nullptr)
    {
        // Without `argType` the signal carries no arguments, as the screen saver's argument-less
        // case needs.
        DBusMessage* m = dbus_message_new_signal(path, interface, member);
        if (argType != DBUS_TYPE_INVALID)
            dbus_message_append_args(m, argType, arg, DBUS_TYPE_INVALID);
        send(m, to);
    }
    // PropertiesChanged of `interface` with the one property `name` = `value`.
    void propertyChanged(const char* interface, const char* name, bool value, const char* to = nullptr)
    {
        // Builds a string, an array of one {string, variant} entry and an empty array of
        // invalidated names, which is the layout lockedHintOf walks. It is always sent from
        // kSessionPath.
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
        send(m, to);
    }
    // The bus's NameOwnerChanged, as told by this peer instead.
    void ownerChanged(const char* name, const std::string& before, const std::string& after, const char* to)
    {
        // The three strings match the bus's own signal, but the sender is this peer's unique name.
        // ownerChangeOf rejects it, because it accepts only messages from the bus.
        DBusMessage* m = dbus_message_new_signal(DBUS_PATH_DBUS, DBUS_INTERFACE_DBUS, "NameOwnerChanged");
        const char *oldOwner = before.c_str(), *newOwner = after.c_str();
        dbus_message_append_args(m, DBUS_TYPE_STRING, &name, DBUS_TYPE_STRING, &oldOwner, DBUS_TYPE_STRING, &newOwner,
                                 DBUS_TYPE_INVALID);
        send(m, to);
    }

private:
    void send(DBusMessage* m, const char* to)
    {
        // With a destination, the signal goes to that connection alone, past its match rules.
        // Flushing makes it leave before send returns.
        if (to)
            dbus_message_set_destination(m, to);
        dbus_connection_send(mBus, m, nullptr);
        dbus_connection_flush(mBus);
        dbus_message_unref(m);
    }
    // Blocks up to two seconds for the bus's answer and flags a missing one; the caller unrefs the
    // reply.
    DBusMessage* callBus(const char* method)
    {
        EXPECT_FALSE(mThread.joinable()) << "an answering peer calls the bus";
        DBusMessage* call =
            dbus_message_new_method_call(DBUS_SERVICE_DBUS, DBUS_PATH_DBUS, DBUS_INTERFACE_DBUS, method);
        DBusError error;
        dbus_error_init(&error);
        DBusMessage* reply = dbus_connection_send_with_reply_and_block(mBus, call, 2000, &error);
        EXPECT_TRUE(reply) << method << ": " << (error.message ? error.message : "");
        dbus_error_free(&error);
        dbus_message_unref(call);
        return reply;
    }

    // Answers both session queries with kSessionPath whatever their argument, and drops every
    // other message. The loop ends on a stop request or when read_write reports the connection
    // gone.
    void serve()
    {
        while (!mStop && mBus && dbus_connection_read_write(mBus, 20)) {
            while (DBusMessage* m = dbus_connection_pop_message(mBus)) {
                if (dbus_message_is_method_call(m, "org.freedesktop.login1.Manager", "GetSessionByPID") ||
                    dbus_message_is_method_call(m, "org.freedesktop.login1.Manager", "GetSession")) {
                    DBusMessage* reply = dbus_message_new_method_return(m);
                    const char* path = kSessionPath;
                    dbus_message_append_args(reply, DBUS_TYPE_OBJECT_PATH, &path, DBUS_TYPE_INVALID);
                    dbus_connection_send(mBus, reply, nullptr);
                    dbus_message_unref(reply);
                }
                dbus_message_unref(m);
            }
        }
    }

    DBusConnection* mBus = nullptr;
    std::atomic<bool> mStop{false};
    std::thread mThread;
};

// The watch's events until `count` have come or two seconds have passed.
std::vector<WindowEventType> eventsOf(platform::SessionLockWatch& watch, size_t count)
{
    // Polls every 5 ms and returns once `count` types have come. A case asking for one more than
    // it expects waits the full two seconds, so a late extra event shows. A case asking for
    // exactly what it expects relies on a wrong event coming first.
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
// Signal arguments are passed by address, so these booleans need storage of their own.
constexpr dbus_bool_t kActive = true, kInactive = false;

TEST(SessionLock, TheLoginManagersSignalsForThisSessionOnly)
{
    TestTempFolder folder;
    PrivateBus bus(folder.path());
    ASSERT_FALSE(bus.address().empty()) << "dbus-daemon did not start";
    Peer login(bus.address(), {kLogin}, true);
    Peer stranger(bus.address());
    ASSERT_TRUE(login.ok() && stranger.ok());

    platform::SessionLockWatch watch;
    // Both addresses name the private bus, so the watch's system and session connections both go
    // to it.
    ASSERT_TRUE(watch.start({bus.address(), bus.address()}));
    EXPECT_TRUE(watch.watchesLoginSession());

    // The stranger's Lock fails the sender check and session _32's Lock fails the path check. The
    // User interface's LockedHint fails lockedHintOf's interface test, and IdleHint fails its
    // property-name test.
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
    // Five are asked for and four expected, so the wait runs its full length and any stray that
    // counted would show.
    EXPECT_EQ(eventsOf(watch, 5), (std::vector{kLocked, kUnlocked, kLocked, kUnlocked}));
}

TEST(SessionLock, TheScreenSaverWithoutALoginManager)
{
    TestTempFolder folder;
    PrivateBus bus(folder.path());
    ASSERT_FALSE(bus.address().empty()) << "dbus-daemon did not start";
    Peer saver(bus.address(), {kGnomeSaver, kSaver});
    ASSERT_TRUE(saver.ok());

    platform::SessionLockWatch watch;
    // With nobody owning the login manager's name, the session queries return no path. The watch
    // closes its system connection and keeps only the screen saver.
    ASSERT_TRUE(watch.start({bus.address(), bus.address()}));
    EXPECT_FALSE(watch.watchesLoginSession()); // nobody answers for the login manager

    // Either interface counts when sent by an owner of either name: the first signal gives Locked,
    // the second Unlocked.
    saver.signal("/org/gnome/ScreenSaver", kGnomeSaver, "ActiveChanged", DBUS_TYPE_BOOLEAN, &kActive);
    saver.signal("/ScreenSaver", kSaver, "ActiveChanged", DBUS_TYPE_BOOLEAN, &kInactive);
    saver.signal("/ScreenSaver", kSaver, "ActiveChanged"); // no argument: not counted
    // An interface not among the screen savers' gives nothing. Asking for three against two
    // expected keeps the wait at its full length.
    saver.signal("/ScreenSaver", "org.example.ScreenSaver", "ActiveChanged", DBUS_TYPE_BOOLEAN, &kActive);
    EXPECT_EQ(eventsOf(watch, 3), (std::vector{kLocked, kUnlocked}));
}

// A case's bus with a login manager, a stranger under no name, a screen saver under both screen
// savers' names unless the case starts its own, and the watch, subscribed to its sources.
struct Scene {
    // Members are built in declaration order, so the folder and bus exist before this body runs.
    // The watch, declared after the peers, is destroyed and stopped before they are.
    explicit Scene(bool withSaver)
    {
        // Without a bus nothing is made; ok() then fails on `started` before it touches the null
        // peers.
        if (bus.address().empty())
            return;
        login = std::make_unique<Peer>(bus.address(), std::vector{kLogin}, true);
        stranger = std::make_unique<Peer>(bus.address());
        if (withSaver)
            saver = std::make_unique<Peer>(bus.address(), std::vector{kGnomeSaver, kSaver});
        // The scene counts as started only if the watch also found the login session.
        started = watch.start({bus.address(), bus.address()}) && watch.watchesLoginSession();
    }
    bool ok() const { return started && login->ok() && stranger->ok() && (!saver || saver->ok()); }
    // The watch's own connections: everyone on the bus but the scene's peers.
    std::vector<std::string> watchNames() { return stranger->everyoneBut({login.get(), saver.get(), next.get()}); }

    TestTempFolder folder;
    PrivateBus bus{folder.path()};
    std::unique_ptr<Peer> login, stranger, saver;
    std::unique_ptr<Peer> next; // one that takes a name over during the case
    platform::SessionLockWatch watch;
    bool started = false;
};

// Lock signals of anyone but the login manager or the screen saver, and the login manager's for
// another session, broadcast or sent straight to the watch (where match rules do not apply), and
// a stranger's word that it now owns a name: none counts. Each case is followed by the real
// source's unlocking, which counts; a stray that counted would come before it.
TEST(SessionLock, OnlyTheOwnersOfTheNamesAreBelieved)
{
    struct Case {
        const char* what;
        bool screenSaver; // whose unlocking follows
        std::function<void(Scene&, const char* to)> stray; // to everyone when `to` is null
    } cases[] = {
        {"a stranger's Lock of this session", false,
         [](Scene& s, const char* to) {
             s.stranger->signal(kSessionPath, kSession, "Lock", DBUS_TYPE_INVALID, nullptr, to);
         }},
        {"a stranger's LockedHint of this session", false,
         [](Scene& s, const char* to) { s.stranger->propertyChanged(kSession, "LockedHint", true, to); }},
        {"the login manager's Lock of another session", false,
         [](Scene& s, const char* to) {
             s.login->signal("/org/freedesktop/login1/session/_32", kSession, "Lock", DBUS_TYPE_INVALID, nullptr, to);
         }},
        {"a stranger claiming the login manager's name, then its Lock", false,
         [](Scene& s, const char* to) {
             s.stranger->ownerChanged(kLogin, s.login->uniqueName(), s.stranger->uniqueName(), to);
             s.stranger->signal(kSessionPath, kSession, "Lock", DBUS_TYPE_INVALID, nullptr, to);
         }},
        {"a stranger's org.gnome.ScreenSaver ActiveChanged", true,
         [](Scene& s, const char* to) {
             s.stranger->signal("/org/gnome/ScreenSaver", kGnomeSaver, "ActiveChanged", DBUS_TYPE_BOOLEAN, &kActive,
                                to);
         }},
        {"a stranger's org.freedesktop.ScreenSaver ActiveChanged", true,
         [](Scene& s, const char* to) {
             s.stranger->signal("/ScreenSaver", kSaver, "ActiveChanged", DBUS_TYPE_BOOLEAN, &kActive, to);
         }},
        {"a stranger claiming the screen saver's name, then its ActiveChanged", true,
         [](Scene& s, const char* to) {
             s.stranger->ownerChanged(kGnomeSaver, s.saver->uniqueName(), s.stranger->uniqueName(), to);
             s.stranger->signal("/org/gnome/ScreenSaver", kGnomeSaver, "ActiveChanged", DBUS_TYPE_BOOLEAN, &kActive,
                                to);
         }},
    };
    // Each case runs twice on a fresh Scene: once broadcast, and once sent straight to each of the
    // watch's connections.
    for (const Case& c : cases) {
        for (const bool direct : {false, true}) {
            SCOPED_TRACE(std::string(c.what) + (direct ? ", sent to the watch" : ", broadcast"));
            Scene s(true);
            ASSERT_TRUE(s.ok());
            const std::vector<std::string> watchNames = s.watchNames();
            // With both a login manager and a screen saver present, the watch keeps both
            // connections open.
            ASSERT_EQ(watchNames.size(), 2u) << "the watch's system and session connections";
            if (direct) {
                for (const std::string& to : watchNames)
                    c.stray(s, to.c_str());
            } else {
                c.stray(s, nullptr);
            }
            // The stranger's messages are all routed before the real unlocking is sent. So a stray
            // that counted would come first, and the single event would be Locked.
            s.stranger->settle();
            if (c.screenSaver)
                s.saver->signal("/org/gnome/ScreenSaver", kGnomeSaver, "ActiveChanged", DBUS_TYPE_BOOLEAN, &kInactive);
            else
                s.login->signal(kSessionPath, kSession, "Unlock");
            // One event is asked for, so the wait ends at the first; anything but Unlocked fails
            // the case.
            EXPECT_EQ(eventsOf(s.watch, 1), std::vector{kUnlocked});
        }
    }
}

// The names change hands after the watch has started: the new owner is believed, the old one no
// longer, even when it sends straight to the watch.
TEST(SessionLock, FollowsTheNamesToTheirNewOwners)
{
    struct Case {
        const char* what;
        bool saverFromStart;
        std::function<void(Scene&)> act;
        std::vector<WindowEventType> expected;
    } cases[] = {
        {"a screen saver started after the watch", false,
         [](Scene& s) {
             // Though no saver owned the name at start, the watch kept its session connection
             // because its subscriptions succeeded. It learns of the new owner from the bus's
             // NameOwnerChanged.
             s.next = std::make_unique<Peer>(s.bus.address(), std::vector{kGnomeSaver});
             s.next->signal("/org/gnome/ScreenSaver", kGnomeSaver, "ActiveChanged", DBUS_TYPE_BOOLEAN, &kActive);
             s.next->signal("/org/gnome/ScreenSaver", kGnomeSaver, "ActiveChanged", DBUS_TYPE_BOOLEAN, &kInactive);
         },
         {kLocked, kUnlocked}},
        {"a screen saver that gave its names up, and the one that took one", true,
         [](Scene& s) {
             const std::vector<std::string> watchNames = s.watchNames();
             // Once both names are released, the old saver's broadcast and direct signals no
             // longer count. Only the new owner of kSaver, made after settle(), is believed.
             s.saver->disown(kGnomeSaver);
             s.saver->disown(kSaver);
             s.saver->signal("/org/gnome/ScreenSaver", kGnomeSaver, "ActiveChanged", DBUS_TYPE_BOOLEAN, &kActive);
             for (const std::string& to : watchNames)
                 s.saver->signal("/ScreenSaver", kSaver, "ActiveChanged", DBUS_TYPE_BOOLEAN, &kActive, to.c_str());
             s.saver->settle();
             s.next = std::make_unique<Peer>(s.bus.address(), std::vector{kSaver});
             s.next->signal("/ScreenSaver", kSaver, "ActiveChanged", DBUS_TYPE_BOOLEAN, &kInactive);
         },
         {kUnlocked}},
        {"a login manager that gave its name up, and the one that took it", true,
         [](Scene& s) {
             const std::vector<std::string> watchNames = s.watchNames();
             // The old login manager must stop answering before its blocking calls to the bus. The
             // new one need not answer, since the watch found the session path at start.
             s.login->stopAnswering();
             s.login->disown(kLogin);
             s.login->signal(kSessionPath, kSession, "Lock");
             for (const std::string& to : watchNames)
                 s.login->signal(kSessionPath, kSession, "Lock", DBUS_TYPE_INVALID, nullptr, to.c_str());
             s.login->settle();
             s.next = std::make_unique<Peer>(s.bus.address(), std::vector{kLogin});
             // Had the old owner's Lock counted, the two events would be Locked, Locked.
             s.next->signal(kSessionPath, kSession, "Lock");
             s.next->signal(kSessionPath, kSession, "Unlock");
         },
         {kLocked, kUnlocked}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Scene s(c.saverFromStart);
        ASSERT_TRUE(s.ok());
        c.act(s);
        EXPECT_EQ(eventsOf(s.watch, c.expected.size()), c.expected);
    }
}

TEST(SessionLock, NoBusIsNoError)
{
    TestTempFolder folder;
    // A socket path in an empty folder: both connections fail, start returns false without a
    // thread, and nothing is there to poll.
    const std::string nowhere = "unix:path=" + folder.path() + "/no-bus";
    platform::SessionLockWatch watch;
    EXPECT_FALSE(watch.start({nowhere, nowhere}));
    std::vector<WindowEvent> events;
    watch.pollEvents(events);
    EXPECT_TRUE(events.empty());
}

} // namespace
