#include "platform/session_lock.h"

#include <dbus/dbus.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <iterator>

namespace platform {

namespace {

constexpr const char* kLogin = "org.freedesktop.login1";
constexpr const char* kLoginSession = "org.freedesktop.login1.Session";
constexpr const char* kProperties = "org.freedesktop.DBus.Properties";
constexpr const char* kScreenSavers[] = {"org.freedesktop.ScreenSaver", "org.gnome.ScreenSaver"};
// How long a call may wait for its answer, and how long the thread waits for traffic before
// looking whether it is to stop.
constexpr int kCallMilliseconds = 1000;
constexpr int kWaitMilliseconds = 50;

DBusConnection* openBus(const std::string& address, DBusBusType type)
{
    DBusError error;
    dbus_error_init(&error);
    DBusConnection* c = nullptr;
    if (address.empty()) {
        c = dbus_bus_get_private(type, &error);
    } else {
        c = dbus_connection_open_private(address.c_str(), &error);
        if (c && !dbus_bus_register(c, &error)) {
            dbus_connection_close(c);
            dbus_connection_unref(c);
            c = nullptr;
        }
    }
    dbus_error_free(&error);
    if (c)
        dbus_connection_set_exit_on_disconnect(c, false);
    return c;
}

void closeBus(DBusConnection*& c)
{
    if (!c)
        return;
    dbus_connection_close(c);
    dbus_connection_unref(c);
    c = nullptr;
}

// The one value of type `replyType` (a text or an object path) that a call answers, or empty.
std::string callForText(DBusConnection* c, const char* destination, const char* path, const char* interface,
                        const char* method, int argType, const void* arg, int replyType)
{
    DBusMessage* call = dbus_message_new_method_call(destination, path, interface, method);
    if (!call)
        return {};
    std::string text;
    if (dbus_message_append_args(call, argType, arg, DBUS_TYPE_INVALID)) {
        DBusError error;
        dbus_error_init(&error);
        if (DBusMessage* reply = dbus_connection_send_with_reply_and_block(c, call, kCallMilliseconds, &error)) {
            const char* found = nullptr;
            if (dbus_message_get_args(reply, &error, replyType, &found, DBUS_TYPE_INVALID) && found)
                text = found;
            dbus_message_unref(reply);
        }
        dbus_error_free(&error);
    }
    dbus_message_unref(call);
    return text;
}

// The object path of a login-manager call's answer, or empty.
std::string callForPath(DBusConnection* c, const char* method, int argType, const void* arg)
{
    return callForText(c, kLogin, "/org/freedesktop/login1", "org.freedesktop.login1.Manager", method, argType, arg,
                       DBUS_TYPE_OBJECT_PATH);
}

// This process's login session, or the one logind takes it to be in; empty without one.
std::string loginSessionPath(DBusConnection* c)
{
    const dbus_uint32_t pid = dbus_uint32_t(getpid());
    std::string path = callForPath(c, "GetSessionByPID", DBUS_TYPE_UINT32, &pid);
    if (path.empty()) {
        const char* automatic = "auto";
        path = callForPath(c, "GetSession", DBUS_TYPE_STRING, &automatic);
    }
    return path;
}

bool addMatch(DBusConnection* c, const std::string& rule)
{
    DBusError error;
    dbus_error_init(&error);
    dbus_bus_add_match(c, rule.c_str(), &error); // blocks for the bus's answer
    const bool ok = !dbus_error_is_set(&error);
    dbus_error_free(&error);
    return ok;
}

// The unique name (":1.N") that owns `name` now, or empty when none does.
std::string nameOwner(DBusConnection* c, const char* name)
{
    return callForText(c, DBUS_SERVICE_DBUS, DBUS_PATH_DBUS, DBUS_INTERFACE_DBUS, "GetNameOwner", DBUS_TYPE_STRING,
                       &name, DBUS_TYPE_STRING);
}

// Subscribes to the bus's word on who owns `name` from now on. Subscribed before the owner is
// asked for, so that no change falls between the answer and the subscription.
bool followOwner(DBusConnection* c, const char* name)
{
    return addMatch(c, std::string("type='signal',sender='") + DBUS_SERVICE_DBUS + "',path='" + DBUS_PATH_DBUS +
                           "',interface='" + DBUS_INTERFACE_DBUS + "',member='NameOwnerChanged',arg0='" + name + "'");
}

// A change of a name's owner as told by the bus itself (no client can send as the bus): the
// name and its new owner, empty when it has none. False for any other message.
bool ownerChangeOf(DBusMessage* m, std::string& name, std::string& owner)
{
    if (!dbus_message_is_signal(m, DBUS_INTERFACE_DBUS, "NameOwnerChanged") ||
        !dbus_message_has_sender(m, DBUS_SERVICE_DBUS))
        return false;
    const char *changed = nullptr, *before = nullptr, *after = nullptr;
    DBusError error;
    dbus_error_init(&error);
    const bool read = dbus_message_get_args(m, &error, DBUS_TYPE_STRING, &changed, DBUS_TYPE_STRING, &before,
                                            DBUS_TYPE_STRING, &after, DBUS_TYPE_INVALID);
    dbus_error_free(&error);
    if (!read || !changed || !after)
        return false;
    name = changed;
    owner = after;
    return true;
}

// Whether `m` was sent by `owner`, a unique name; nobody is the sender when there is no owner.
bool sentBy(DBusMessage* m, const std::string& owner)
{
    const char* sender = dbus_message_get_sender(m);
    return !owner.empty() && sender && owner == sender;
}

// The LockedHint of a PropertiesChanged signal's changed properties: 1 locked, 0 unlocked, -1
// not among them.
int lockedHintOf(DBusMessage* m)
{
    DBusMessageIter args;
    if (!dbus_message_iter_init(m, &args) || dbus_message_iter_get_arg_type(&args) != DBUS_TYPE_STRING)
        return -1;
    const char* interface = nullptr;
    dbus_message_iter_get_basic(&args, &interface);
    if (!interface || std::strcmp(interface, kLoginSession) != 0 || !dbus_message_iter_next(&args) ||
        dbus_message_iter_get_arg_type(&args) != DBUS_TYPE_ARRAY)
        return -1;
    DBusMessageIter entries;
    dbus_message_iter_recurse(&args, &entries);
    for (; dbus_message_iter_get_arg_type(&entries) == DBUS_TYPE_DICT_ENTRY; dbus_message_iter_next(&entries)) {
        DBusMessageIter entry, value;
        dbus_message_iter_recurse(&entries, &entry);
        if (dbus_message_iter_get_arg_type(&entry) != DBUS_TYPE_STRING)
            continue;
        const char* name = nullptr;
        dbus_message_iter_get_basic(&entry, &name);
        if (!name || std::strcmp(name, "LockedHint") != 0 || !dbus_message_iter_next(&entry) ||
            dbus_message_iter_get_arg_type(&entry) != DBUS_TYPE_VARIANT)
            continue;
        dbus_message_iter_recurse(&entry, &value);
        if (dbus_message_iter_get_arg_type(&value) != DBUS_TYPE_BOOLEAN)
            return -1;
        dbus_bool_t locked = false;
        dbus_message_iter_get_basic(&value, &locked);
        return locked ? 1 : 0;
    }
    return -1;
}

// A login session's Lock, Unlock or change of LockedHint: 1 locked, 0 unlocked, -1 something
// else.
int sessionLockOf(DBusMessage* m)
{
    if (dbus_message_is_signal(m, kLoginSession, "Lock"))
        return 1;
    if (dbus_message_is_signal(m, kLoginSession, "Unlock"))
        return 0;
    if (dbus_message_is_signal(m, kProperties, "PropertiesChanged"))
        return lockedHintOf(m);
    return -1;
}

// A screen saver's ActiveChanged, sent by the owner of one of the screen savers' names: 1
// active, 0 not, -1 something else.
int screenSaverActiveOf(DBusMessage* m, const std::string (&owners)[std::size(kScreenSavers)])
{
    for (const char* interface : kScreenSavers) {
        if (!dbus_message_is_signal(m, interface, "ActiveChanged"))
            continue;
        if (std::none_of(std::begin(owners), std::end(owners), [m](const std::string& o) { return sentBy(m, o); }))
            return -1;
        dbus_bool_t active = false;
        DBusError error;
        dbus_error_init(&error);
        const bool read = dbus_message_get_args(m, &error, DBUS_TYPE_BOOLEAN, &active, DBUS_TYPE_INVALID);
        dbus_error_free(&error);
        return read ? (active ? 1 : 0) : -1;
    }
    return -1;
}

} // namespace

struct SessionLockWatch::Connections {
    DBusConnection* system = nullptr;
    DBusConnection* session = nullptr;
    std::string sessionPath;
    // The unique names owning the login manager's and the screen savers' names, as last told
    // by the bus; empty while unowned.
    std::string loginOwner;
    std::string screenSaverOwners[std::size(kScreenSavers)];

    ~Connections()
    {
        closeBus(system);
        closeBus(session);
    }
};

bool SessionLockWatch::start(const SessionBuses& buses)
{
    stop();
    auto* c = new Connections();
    c->system = openBus(buses.system, DBUS_BUS_SYSTEM);
    c->session = openBus(buses.session, DBUS_BUS_SESSION);
    if (!c->system && !c->session) {
        delete c;
        return false;
    }
    mStop = false;
    mSourcesReady = false;
    // The login manager may be slow to answer: it is asked on the watch's thread, so that the
    // window does not wait for it.
    mThread = std::thread([this, c] {
        findSources(*c);
        watch(c);
        delete c;
    });
    return true;
}

void SessionLockWatch::findSources(Connections& c)
{
    // Only the login manager's own signals for this session, and the screen saver's own, count.
    // Anyone may send signals, and one sent straight to this connection passes by the match
    // rules: the thread checks each sender against the owners of those names, and follows them
    // (the login manager may restart, the screen saver start after us).
    if (c.system) {
        if (followOwner(c.system, kLogin)) {
            c.loginOwner = nameOwner(c.system, kLogin);
            c.sessionPath = loginSessionPath(c.system);
        }
        if (c.sessionPath.empty() ||
            !addMatch(c.system, "type='signal',sender='" + std::string(kLogin) + "',path='" + c.sessionPath + "'"))
            closeBus(c.system);
    }
    if (c.session) {
        bool any = false;
        for (size_t i = 0; i < std::size(kScreenSavers); ++i) {
            const std::string name = kScreenSavers[i];
            if (!followOwner(c.session, name.c_str()))
                continue;
            c.screenSaverOwners[i] = nameOwner(c.session, name.c_str());
            any |= addMatch(c.session, "type='signal',sender='" + name + "',member='ActiveChanged'");
        }
        if (!any)
            closeBus(c.session);
    }
    std::lock_guard<std::mutex> guard(mLock);
    mSessionFound = c.system != nullptr;
    mSourcesReady = true;
    mSourcesFound.notify_all();
}

bool SessionLockWatch::watchesLoginSession()
{
    std::unique_lock<std::mutex> guard(mLock);
    mSourcesFound.wait(guard, [this] { return mSourcesReady || !mThread.joinable(); });
    return mSessionFound;
}

void SessionLockWatch::stop()
{
    mStop = true;
    if (mThread.joinable())
        mThread.join();
    std::lock_guard<std::mutex> guard(mLock);
    mSessionFound = false;
    mSourcesReady = false;
}

void SessionLockWatch::pollEvents(std::vector<WindowEvent>& out)
{
    std::lock_guard<std::mutex> guard(mLock);
    out.insert(out.end(), mPending.begin(), mPending.end());
    mPending.clear();
}

void SessionLockWatch::push(bool locked)
{
    WindowEvent event;
    event.type = locked ? WindowEventType::SessionLocked : WindowEventType::SessionUnlocked;
    std::lock_guard<std::mutex> guard(mLock);
    mPending.push_back(event);
}

void SessionLockWatch::watch(Connections* c)
{
    while (!mStop) {
        for (DBusConnection* bus : {c->system, c->session}) {
            if (!bus)
                continue;
            // A bus that has gone is dropped (it would answer at once, every time); the other
            // source, if any, carries on.
            bool gone = !dbus_connection_get_is_connected(bus) || !dbus_connection_read_write(bus, kWaitMilliseconds);
            while (DBusMessage* m = gone ? nullptr : dbus_connection_pop_message(bus)) {
                int locked = -1;
                std::string name, owner;
                if (dbus_message_is_signal(m, DBUS_INTERFACE_LOCAL, "Disconnected")) {
                    gone = true;
                } else if (ownerChangeOf(m, name, owner)) {
                    if (bus == c->system && name == kLogin)
                        c->loginOwner = owner;
                    for (size_t i = 0; bus == c->session && i < std::size(kScreenSavers); ++i)
                        if (name == kScreenSavers[i])
                            c->screenSaverOwners[i] = owner;
                } else if (bus == c->system) {
                    if (sentBy(m, c->loginOwner) && dbus_message_has_path(m, c->sessionPath.c_str()))
                        locked = sessionLockOf(m);
                } else {
                    locked = screenSaverActiveOf(m, c->screenSaverOwners);
                }
                dbus_message_unref(m);
                if (locked >= 0)
                    push(locked == 1);
            }
            if (gone)
                closeBus(bus == c->system ? c->system : c->session);
        }
        if (!c->system && !c->session)
            break;
    }
}

} // namespace platform
