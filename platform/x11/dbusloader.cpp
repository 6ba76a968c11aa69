#include "platform/x11/dbusloader.h"

#include <dbus/dbus.h>
#include <dlfcn.h>

#include <cstdarg>
#include <mutex>

// Every function of the library the program calls: its result, its name, its
// parameters and the arguments passed on. The two that take a variable list
// forward to their va_list forms.
#define PEEPKIN_DBUS_FUNCTIONS(F)                                                                           \
    F(void, dbus_bus_add_match, (DBusConnection * c, const char* rule, DBusError* e), (c, rule, e))         \
    F(dbus_bool_t, dbus_bus_register, (DBusConnection * c, DBusError * e), (c, e))                          \
    F(int, dbus_bus_request_name, (DBusConnection * c, const char* name, unsigned int flags, DBusError* e), \
      (c, name, flags, e))                                                                                  \
    F(void, dbus_connection_close, (DBusConnection * c), (c))                                               \
    F(void, dbus_connection_flush, (DBusConnection * c), (c))                                               \
    F(DBusDispatchStatus, dbus_connection_get_dispatch_status, (DBusConnection * c), (c))                   \
    F(dbus_bool_t, dbus_connection_get_is_connected, (DBusConnection * c), (c))                             \
    F(dbus_bool_t, dbus_connection_get_unix_fd, (DBusConnection * c, int* fd), (c, fd))                     \
    F(DBusConnection*, dbus_connection_open_private, (const char* address, DBusError* e), (address, e))     \
    F(DBusMessage*, dbus_connection_pop_message, (DBusConnection * c), (c))                                 \
    F(dbus_bool_t, dbus_connection_read_write, (DBusConnection * c, int timeout), (c, timeout))             \
    F(dbus_bool_t, dbus_connection_send, (DBusConnection * c, DBusMessage * m, dbus_uint32_t * serial),     \
      (c, m, serial))                                                                                       \
    F(DBusMessage*, dbus_connection_send_with_reply_and_block,                                              \
      (DBusConnection * c, DBusMessage * m, int timeout, DBusError* e), (c, m, timeout, e))                 \
    F(void, dbus_connection_set_exit_on_disconnect, (DBusConnection * c, dbus_bool_t exit), (c, exit))      \
    F(void, dbus_connection_unref, (DBusConnection * c), (c))                                               \
    F(void, dbus_error_free, (DBusError * e), (e))                                                          \
    F(void, dbus_error_init, (DBusError * e), (e))                                                          \
    F(dbus_bool_t, dbus_message_append_args_valist, (DBusMessage * m, int first, va_list args),             \
      (m, first, args))                                                                                     \
    F(dbus_bool_t, dbus_message_get_args_valist, (DBusMessage * m, DBusError * e, int first, va_list args), \
      (m, e, first, args))                                                                                  \
    F(const char*, dbus_message_get_interface, (DBusMessage * m), (m))                                      \
    F(const char*, dbus_message_get_member, (DBusMessage * m), (m))                                         \
    F(dbus_bool_t, dbus_message_get_no_reply, (DBusMessage * m), (m))                                       \
    F(const char*, dbus_message_get_path, (DBusMessage * m), (m))                                           \
    F(const char*, dbus_message_get_sender, (DBusMessage * m), (m))                                         \
    F(int, dbus_message_get_type, (DBusMessage * m), (m))                                                   \
    F(dbus_bool_t, dbus_message_has_sender, (DBusMessage * m, const char* name), (m, name))                 \
    F(dbus_bool_t, dbus_message_is_signal, (DBusMessage * m, const char* iface, const char* name),          \
      (m, iface, name))                                                                                     \
    F(dbus_bool_t, dbus_message_iter_append_basic, (DBusMessageIter * it, int type, const void* value),     \
      (it, type, value))                                                                                    \
    F(dbus_bool_t, dbus_message_iter_close_container, (DBusMessageIter * it, DBusMessageIter * sub),        \
      (it, sub))                                                                                            \
    F(int, dbus_message_iter_get_arg_type, (DBusMessageIter * it), (it))                                    \
    F(void, dbus_message_iter_get_basic, (DBusMessageIter * it, void* value), (it, value))                  \
    F(dbus_bool_t, dbus_message_iter_init, (DBusMessage * m, DBusMessageIter * it), (m, it))                \
    F(void, dbus_message_iter_init_append, (DBusMessage * m, DBusMessageIter * it), (m, it))                \
    F(dbus_bool_t, dbus_message_iter_next, (DBusMessageIter * it), (it))                                    \
    F(dbus_bool_t, dbus_message_iter_open_container,                                                        \
      (DBusMessageIter * it, int type, const char* signature, DBusMessageIter* sub),                        \
      (it, type, signature, sub))                                                                           \
    F(void, dbus_message_iter_recurse, (DBusMessageIter * it, DBusMessageIter * sub), (it, sub))            \
    F(DBusMessage*, dbus_message_new_error, (DBusMessage * to, const char* name, const char* text),         \
      (to, name, text))                                                                                     \
    F(DBusMessage*, dbus_message_new_method_call,                                                           \
      (const char* dest, const char* path, const char* iface, const char* method),                          \
      (dest, path, iface, method))                                                                          \
    F(DBusMessage*, dbus_message_new_method_return, (DBusMessage * call), (call))                           \
    F(DBusMessage*, dbus_message_new_signal, (const char* path, const char* iface, const char* name),       \
      (path, iface, name))                                                                                  \
    F(void, dbus_message_unref, (DBusMessage * m), (m))

namespace {

// The pointers have the header's own types: a forward whose parameters
// differed from the library's would not compile.
struct CDbusFunctions {
#define PEEPKIN_DBUS_POINTER(result, name, params, args) decltype(&::name) name = nullptr;
    PEEPKIN_DBUS_FUNCTIONS(PEEPKIN_DBUS_POINTER)
#undef PEEPKIN_DBUS_POINTER
};

std::mutex s_lock;
bool s_bLoaded = false;
CDbusFunctions s_dbus;

}  // namespace

bool LoadDbusLibrary(const char* file) {
    const std::lock_guard<std::mutex> hold(s_lock);
    if (s_bLoaded) return true;
    void* library = dlopen(file, RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr) return false;
    CDbusFunctions found;
    bool bAll = true;
#define PEEPKIN_DBUS_RESOLVE(result, name, params, args)                     \
    found.name = reinterpret_cast<decltype(&::name)>(dlsym(library, #name)); \
    bAll = bAll && found.name != nullptr;
    PEEPKIN_DBUS_FUNCTIONS(PEEPKIN_DBUS_RESOLVE)
#undef PEEPKIN_DBUS_RESOLVE
    if (!bAll) {
        dlclose(library);
        return false;
    }
    // Never closed again: the library's handlers at exit would run on unmapped code.
    s_dbus = found;
    s_bLoaded = true;
    return true;
}

// The library's functions by their own names, called only once the source is
// open, so after a load that found them all.
extern "C" {

#define PEEPKIN_DBUS_FORWARD(result, name, params, args) \
    result name params { return s_dbus.name args; }
PEEPKIN_DBUS_FUNCTIONS(PEEPKIN_DBUS_FORWARD)
#undef PEEPKIN_DBUS_FORWARD

dbus_bool_t dbus_message_append_args(DBusMessage* m, int first, ...) {
    va_list args;
    va_start(args, first);
    const dbus_bool_t ok = s_dbus.dbus_message_append_args_valist(m, first, args);
    va_end(args);
    return ok;
}

dbus_bool_t dbus_message_get_args(DBusMessage* m, DBusError* e, int first, ...) {
    va_list args;
    va_start(args, first);
    const dbus_bool_t ok = s_dbus.dbus_message_get_args_valist(m, e, first, args);
    va_end(args);
    return ok;
}

}  // extern "C"
