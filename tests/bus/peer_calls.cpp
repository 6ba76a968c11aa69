// The calls the test's own bus clients make beyond those the eyes make: taken
// from the library the eyes loaded, by the same names, since the test links
// the eyes' forwarding functions and so cannot link the library as well.
#include <dbus/dbus.h>
#include <dlfcn.h>

#include <cstdlib>

#include "platform/x11/dbusloader.h"

namespace {

template <typename F>
F Resolve(F, const char* name) {
    static void* library = LoadDbusLibrary() ? dlopen(kDbusLibraryFile, RTLD_NOW | RTLD_LOCAL) : nullptr;
    void* found = library != nullptr ? dlsym(library, name) : nullptr;
    if (found == nullptr) std::abort();
    return reinterpret_cast<F>(found);
}

}  // namespace

#define PEEPKIN_PEER_CALL(result, name, params, args)  \
    extern "C" result name params {                    \
        static const auto f = Resolve(&::name, #name); \
        return f args;                                 \
    }

PEEPKIN_PEER_CALL(void, dbus_message_set_no_reply, (DBusMessage * m, dbus_bool_t no), (m, no))
PEEPKIN_PEER_CALL(dbus_bool_t, dbus_connection_send_with_reply,
                  (DBusConnection * c, DBusMessage* m, DBusPendingCall** pending, int timeout),
                  (c, m, pending, timeout))
PEEPKIN_PEER_CALL(dbus_bool_t, dbus_connection_read_write_dispatch, (DBusConnection * c, int timeout),
                  (c, timeout))
PEEPKIN_PEER_CALL(dbus_bool_t, dbus_pending_call_get_completed, (DBusPendingCall * p), (p))
PEEPKIN_PEER_CALL(void, dbus_pending_call_block, (DBusPendingCall * p), (p))
PEEPKIN_PEER_CALL(DBusMessage*, dbus_pending_call_steal_reply, (DBusPendingCall * p), (p))
PEEPKIN_PEER_CALL(void, dbus_pending_call_unref, (DBusPendingCall * p), (p))
PEEPKIN_PEER_CALL(const char*, dbus_message_get_error_name, (DBusMessage * m), (m))
PEEPKIN_PEER_CALL(dbus_bool_t, dbus_message_has_interface, (DBusMessage * m, const char* iface), (m, iface))
PEEPKIN_PEER_CALL(int, dbus_bus_release_name, (DBusConnection * c, const char* name, DBusError* e),
                  (c, name, e))
