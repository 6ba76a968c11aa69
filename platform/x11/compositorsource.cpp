#include "platform/x11/compositorsource.h"

#include <poll.h>
#include <sys/stat.h>

#include <cmath>
#include <cstdarg>
#include <cstdlib>
#include <cstring>

#include "platform/x11/dbusloader.h"

namespace {

// Start-up questions to the bus and calls to the compositor wait no longer:
// a bus that does not answer must not hold the eyes back.
constexpr int kCallTimeoutMs = 1000;
// How many reads one Dispatch takes at most, so a flood cannot hold the loop.
constexpr int kMaxReadsPerDispatch = 64;

constexpr const char* kIntrospection =
    "<!DOCTYPE node PUBLIC \"-//freedesktop//DTD D-BUS Object Introspection 1.0//EN\" "
    "\"http://www.freedesktop.org/standards/dbus/1.0/introspect.dtd\">\n"
    "<node><interface name=\"org.example.Peepkin.Desktop\">"
    "<method name=\"Hello\"><arg type=\"s\" name=\"helper\"/><arg type=\"u\" name=\"version\"/>"
    "<arg type=\"b\" name=\"canWarp\"/></method>"
    "<method name=\"Pointer\"><arg type=\"i\" name=\"x\"/><arg type=\"i\" name=\"y\"/></method>"
    "<method name=\"ActiveWindow\"><arg type=\"i\" name=\"x\"/><arg type=\"i\" name=\"y\"/>"
    "<arg type=\"i\" name=\"width\"/><arg type=\"i\" name=\"height\"/><arg type=\"u\" name=\"xid\"/>"
    "<arg type=\"s\" name=\"title\"/><arg type=\"s\" name=\"kind\"/></method>"
    "<signal name=\"Refresh\"/>"
    "<signal name=\"WarpPointer\"><arg type=\"i\" name=\"x\"/><arg type=\"i\" name=\"y\"/></signal>"
    "<signal name=\"Bye\"/>"
    "</interface></node>\n";

int32_t Clamp32(int64_t v) {
    if (v > INT32_MAX) return INT32_MAX;
    if (v < INT32_MIN) return INT32_MIN;
    return static_cast<int32_t>(v);
}

// The arguments of a helper's call, one after the other. A script engine
// sends its numbers as whatever type it likes (KWin's as doubles), so any
// number is taken, within 64 bits; a value may come wrapped in a variant.
class CHelperArgs {
public:
    explicit CHelperArgs(DBusMessage* msg) : m_bMore(dbus_message_iter_init(msg, &m_it) != 0) {}

    std::optional<int64_t> Number() {
        DBusMessageIter value;
        if (!Take(value)) return std::nullopt;
        return NumberOf(value);
    }

    std::optional<std::string> Text() {
        DBusMessageIter value;
        if (!Take(value) || dbus_message_iter_get_arg_type(&value) != DBUS_TYPE_STRING) return std::nullopt;
        const char* text = nullptr;
        dbus_message_iter_get_basic(&value, &text);
        return std::string(text);
    }

    // A boolean, or a number that says it.
    std::optional<bool> Flag() {
        DBusMessageIter value;
        if (!Take(value)) return std::nullopt;
        if (dbus_message_iter_get_arg_type(&value) == DBUS_TYPE_BOOLEAN) {
            dbus_bool_t b = FALSE;
            dbus_message_iter_get_basic(&value, &b);
            return b != FALSE;
        }
        const std::optional<int64_t> n = NumberOf(value);
        if (!n) return std::nullopt;
        return *n != 0;
    }

private:
    static std::optional<int64_t> NumberOf(DBusMessageIter& value) {
        DBusBasicValue v{};
        switch (dbus_message_iter_get_arg_type(&value)) {
            case DBUS_TYPE_BYTE: dbus_message_iter_get_basic(&value, &v); return v.byt;
            case DBUS_TYPE_INT16: dbus_message_iter_get_basic(&value, &v); return v.i16;
            case DBUS_TYPE_UINT16: dbus_message_iter_get_basic(&value, &v); return v.u16;
            case DBUS_TYPE_INT32: dbus_message_iter_get_basic(&value, &v); return v.i32;
            case DBUS_TYPE_UINT32: dbus_message_iter_get_basic(&value, &v); return v.u32;
            case DBUS_TYPE_INT64: dbus_message_iter_get_basic(&value, &v); return v.i64;
            case DBUS_TYPE_UINT64:
                dbus_message_iter_get_basic(&value, &v);
                return v.u64 > static_cast<uint64_t>(INT64_MAX) ? INT64_MAX : static_cast<int64_t>(v.u64);
            case DBUS_TYPE_DOUBLE:
                dbus_message_iter_get_basic(&value, &v);
                // Converting a double outside the range, or no number at all, is undefined.
                if (!std::isfinite(v.dbl)) return std::nullopt;
                if (v.dbl >= 9.2e18) return INT64_MAX;
                if (v.dbl <= -9.2e18) return INT64_MIN;
                return static_cast<int64_t>(v.dbl);
            default: return std::nullopt;
        }
    }

    bool Take(DBusMessageIter& value) {
        if (!m_bMore || dbus_message_iter_get_arg_type(&m_it) == DBUS_TYPE_INVALID) return false;
        value = m_it;
        if (dbus_message_iter_get_arg_type(&value) == DBUS_TYPE_VARIANT)
            dbus_message_iter_recurse(&m_it, &value);
        m_bMore = dbus_message_iter_next(&m_it) != 0;
        return true;
    }

    DBusMessageIter m_it{};
    bool m_bMore;
};

// The user's bus as the environment names it, or the usual socket in the
// runtime directory. Never started on demand: without a bus there is no helper
// to hear from, and starting one would leave a daemon behind.
std::string SessionBusAddress() {
    if (const char* a = std::getenv("DBUS_SESSION_BUS_ADDRESS"); a != nullptr && *a != '\0') return a;
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (runtime == nullptr || *runtime == '\0') return {};
    const std::string path = std::string(runtime) + "/bus";
    struct stat st {};
    if (stat(path.c_str(), &st) != 0 || !S_ISSOCK(st.st_mode)) return {};
    return "unix:path=" + path;
}

std::string MatchOwnerChanged(const char* name) {
    return std::string(
               "type='signal',sender='org.freedesktop.DBus',path='/org/freedesktop/DBus',"
               "interface='org.freedesktop.DBus',member='NameOwnerChanged',arg0='") +
           name + "'";
}

}  // namespace

bool IsPerchKind(const std::string& kind) { return kind == "normal" || kind == "dialog"; }

CRect HelperFrame(int32_t x, int32_t y, int32_t width, int32_t height) {
    if (width < 0 || height < 0) return {x, y, x, y};
    return {x, y, Clamp32(int64_t{x} + width), Clamp32(int64_t{y} + height)};
}

std::unique_ptr<CCompositorSource> CCompositorSource::Open(const std::string& address) {
    const std::string where = address.empty() ? SessionBusAddress() : address;
    if (where.empty() || !LoadDbusLibrary()) return nullptr;
    DBusError err;
    dbus_error_init(&err);
    DBusConnection* conn = dbus_connection_open_private(where.c_str(), &err);
    if (conn == nullptr) {
        dbus_error_free(&err);
        return nullptr;
    }
    // A bus that goes away ends the source, never the program.
    dbus_connection_set_exit_on_disconnect(conn, FALSE);
    if (!dbus_bus_register(conn, &err) ||
        dbus_bus_request_name(conn, kEyesBusName, DBUS_NAME_FLAG_DO_NOT_QUEUE, &err) !=
            DBUS_REQUEST_NAME_REPLY_PRIMARY_OWNER) {
        dbus_error_free(&err);
        dbus_connection_close(conn);
        dbus_connection_unref(conn);
        return nullptr;
    }
    // The owners are followed before they are asked, so no change falls between.
    for (const char* name : {kShellBusName, kKWinBusName}) {
        dbus_bus_add_match(conn, MatchOwnerChanged(name).c_str(), &err);
        dbus_error_free(&err);
    }
    std::unique_ptr<CCompositorSource> source(new CCompositorSource(conn));
    source->m_shellOwner = source->OwnerOf(kShellBusName);
    source->m_kwinOwner = source->OwnerOf(kKWinBusName);
    return source;
}

CCompositorSource::CCompositorSource(DBusConnection* conn) : m_conn(conn) {
    if (!dbus_connection_get_unix_fd(m_conn, &m_fd)) m_fd = -1;
}

CCompositorSource::~CCompositorSource() {
    dbus_connection_flush(m_conn);
    dbus_connection_close(m_conn);
    dbus_connection_unref(m_conn);
}

std::string CCompositorSource::OwnerOf(const char* name) {
    DBusMessage* call = dbus_message_new_method_call("org.freedesktop.DBus", "/org/freedesktop/DBus",
                                                     "org.freedesktop.DBus", "GetNameOwner");
    dbus_message_append_args(call, DBUS_TYPE_STRING, &name, DBUS_TYPE_INVALID);
    DBusMessage* reply = nullptr;
    std::string owner;
    // No owner is an error reply, and an empty answer here.
    if (Call(call, &reply).empty()) {
        const char* unique = nullptr;
        if (dbus_message_get_args(reply, nullptr, DBUS_TYPE_STRING, &unique, DBUS_TYPE_INVALID))
            owner = unique;
        dbus_message_unref(reply);
    }
    return owner;
}

std::string CCompositorSource::Call(DBusMessage* call, DBusMessage** reply) {
    if (reply != nullptr) *reply = nullptr;
    if (call == nullptr) return "out of memory";
    DBusError err;
    dbus_error_init(&err);
    DBusMessage* answer = dbus_connection_send_with_reply_and_block(m_conn, call, kCallTimeoutMs, &err);
    dbus_message_unref(call);
    if (answer == nullptr) {
        std::string what =
            err.message != nullptr ? err.message : (err.name != nullptr ? err.name : "no answer");
        dbus_error_free(&err);
        return what.empty() ? "no answer" : what;
    }
    if (reply != nullptr)
        *reply = answer;
    else
        dbus_message_unref(answer);
    return {};
}

int CCompositorSource::ShellMajorVersion() {
    DBusMessage* call = dbus_message_new_method_call(kShellBusName, "/org/gnome/Shell",
                                                     "org.freedesktop.DBus.Properties", "Get");
    const char* iface = kShellBusName;
    const char* property = "ShellVersion";
    dbus_message_append_args(call, DBUS_TYPE_STRING, &iface, DBUS_TYPE_STRING, &property, DBUS_TYPE_INVALID);
    DBusMessage* reply = nullptr;
    if (!Call(call, &reply).empty()) return 0;
    int major = 0;
    DBusMessageIter it, variant;
    if (dbus_message_iter_init(reply, &it) && dbus_message_iter_get_arg_type(&it) == DBUS_TYPE_VARIANT) {
        dbus_message_iter_recurse(&it, &variant);
        if (dbus_message_iter_get_arg_type(&variant) == DBUS_TYPE_STRING) {
            const char* text = nullptr;
            dbus_message_iter_get_basic(&variant, &text);
            // "43.9", "45.beta": the digits before the first point; far too big a number is no version.
            for (const char* p = text; *p >= '0' && *p <= '9' && major < 100000; ++p)
                major = major * 10 + (*p - '0');
        }
    }
    dbus_message_unref(reply);
    return major;
}

void CCompositorSource::Dispatch() {
    if (m_fd < 0) return;
    // Whatever a blocking call left waiting is taken first, then each read
    // while the socket has more.
    for (int reads = 0; reads < kMaxReadsPerDispatch; ++reads) {
        while (DBusMessage* msg = dbus_connection_pop_message(m_conn)) {
            Handle(msg);
            dbus_message_unref(msg);
        }
        pollfd p{m_fd, POLLIN, 0};
        if (poll(&p, 1, 0) <= 0) break;
        if (!dbus_connection_read_write(m_conn, 0)) break;
        if ((p.revents & (POLLHUP | POLLERR)) != 0 &&
            dbus_connection_get_dispatch_status(m_conn) == DBUS_DISPATCH_COMPLETE)
            break;
    }
    if (!dbus_connection_get_is_connected(m_conn)) {
        // The bus is gone: so is everything a helper said.
        m_fd = -1;
        m_shellOwner.clear();
        m_kwinOwner.clear();
        Forget();
    }
}

void CCompositorSource::Handle(DBusMessage* msg) {
    switch (dbus_message_get_type(msg)) {
        case DBUS_MESSAGE_TYPE_METHOD_CALL: HandleCall(msg); break;
        case DBUS_MESSAGE_TYPE_SIGNAL:
            if (dbus_message_is_signal(msg, "org.freedesktop.DBus", "NameOwnerChanged") &&
                dbus_message_has_sender(msg, "org.freedesktop.DBus")) {
                const char *name = nullptr, *from = nullptr, *to = nullptr;
                if (dbus_message_get_args(msg, nullptr, DBUS_TYPE_STRING, &name, DBUS_TYPE_STRING, &from,
                                          DBUS_TYPE_STRING, &to, DBUS_TYPE_INVALID))
                    OnOwnerChanged(name, to);
            }
            break;
        default: break;  // replies to calls no longer waited for
    }
}

void CCompositorSource::OnOwnerChanged(const std::string& name, const std::string& owner) {
    std::string* known = name == kShellBusName  ? &m_shellOwner
                         : name == kKWinBusName ? &m_kwinOwner
                                                : nullptr;
    if (known == nullptr) return;
    // The compositor restarted or gave up its name: its helper's word is void.
    if (!m_helperSender.empty() && *known == m_helperSender) Forget();
    *known = owner;
}

bool CCompositorSource::FromCompositor(const char* sender) const {
    return sender != nullptr && ((!m_shellOwner.empty() && m_shellOwner == sender) ||
                                 (!m_kwinOwner.empty() && m_kwinOwner == sender));
}

void CCompositorSource::Forget() {
    m_helperSender.clear();
    m_helper.clear();
    m_bCanWarp = false;
    m_pointer.reset();
    m_active.reset();
}

void CCompositorSource::HandleCall(DBusMessage* msg) {
    const char* member = dbus_message_get_member(msg);
    const char* iface = dbus_message_get_interface(msg);
    const char* path = dbus_message_get_path(msg);
    const char* sender = dbus_message_get_sender(msg);
    auto answer = [&](DBusMessage* reply) {
        if (reply == nullptr) return;
        if (!dbus_message_get_no_reply(msg)) dbus_connection_send(m_conn, reply, nullptr);
        dbus_message_unref(reply);
    };
    auto error = [&](const char* name, const char* text) { answer(dbus_message_new_error(msg, name, text)); };
    if (member == nullptr || path == nullptr || std::strcmp(path, kEyesObjectPath) != 0) {
        error(DBUS_ERROR_UNKNOWN_OBJECT, "no such object");
        return;
    }
    if (iface != nullptr && std::strcmp(iface, DBUS_INTERFACE_INTROSPECTABLE) == 0 &&
        std::strcmp(member, "Introspect") == 0) {
        DBusMessage* reply = dbus_message_new_method_return(msg);
        const char* xml = kIntrospection;
        dbus_message_append_args(reply, DBUS_TYPE_STRING, &xml, DBUS_TYPE_INVALID);
        answer(reply);
        return;
    }
    if (iface != nullptr && std::strcmp(iface, kEyesInterface) != 0) {
        error(DBUS_ERROR_UNKNOWN_INTERFACE, "no such interface");
        return;
    }
    // Only the compositor knows where the pointer is; anyone else could steer the eyes.
    if (!FromCompositor(sender)) {
        error(DBUS_ERROR_ACCESS_DENIED, "only the compositor tells the eyes where things are");
        return;
    }
    // A new helper (the other compositor's, or a restarted one) replaces the old one's word.
    auto fromHelper = [&] {
        if (m_helperSender != sender) {
            Forget();
            m_helperSender = sender;
        }
    };
    CHelperArgs args(msg);
    if (std::strcmp(member, "Hello") == 0) {
        const std::optional<std::string> helper = args.Text();
        const std::optional<int64_t> version = args.Number();
        const std::optional<bool> canWarp = args.Flag();
        if (!helper || !version || !canWarp) {
            error(DBUS_ERROR_INVALID_ARGS, "Hello takes a name, a version and whether it can warp");
            return;
        }
        fromHelper();
        // A helper that names nothing is still one.
        m_helper = helper->empty() ? "helper" : *helper;
        m_bCanWarp = *canWarp;
    } else if (std::strcmp(member, "Pointer") == 0) {
        const std::optional<int64_t> x = args.Number(), y = args.Number();
        if (!x || !y) {
            error(DBUS_ERROR_INVALID_ARGS, "Pointer takes x and y");
            return;
        }
        fromHelper();
        m_pointer = CPoint{Clamp32(*x), Clamp32(*y)};
    } else if (std::strcmp(member, "ActiveWindow") == 0) {
        const std::optional<int64_t> x = args.Number(), y = args.Number(), width = args.Number(),
                                     height = args.Number(), xid = args.Number();
        const std::optional<std::string> title = args.Text(), kind = args.Text();
        if (!x || !y || !width || !height || !xid || !title || !kind) {
            error(DBUS_ERROR_INVALID_ARGS, "ActiveWindow takes x, y, width, height, xid, title and kind");
            return;
        }
        fromHelper();
        // An id X cannot have is no X window.
        const uint32_t window = *xid > 0 && *xid <= UINT32_MAX ? static_cast<uint32_t>(*xid) : 0;
        m_active = CHelperWindow{HelperFrame(Clamp32(*x), Clamp32(*y), Clamp32(*width), Clamp32(*height)),
                                 window, *title, *kind};
    } else {
        error(DBUS_ERROR_UNKNOWN_METHOD, "no such method");
        return;
    }
    answer(dbus_message_new_method_return(msg));
}

void CCompositorSource::Emit(const char* signal, int first, ...) {
    if (m_fd < 0) return;
    DBusMessage* msg = dbus_message_new_signal(kEyesObjectPath, kEyesInterface, signal);
    if (msg == nullptr) return;
    va_list args;
    va_start(args, first);
    if (first != DBUS_TYPE_INVALID) dbus_message_append_args_valist(msg, first, args);
    va_end(args);
    dbus_connection_send(m_conn, msg, nullptr);
    dbus_message_unref(msg);
    dbus_connection_flush(m_conn);
}

void CCompositorSource::EmitRefresh() { Emit("Refresh", DBUS_TYPE_INVALID); }

void CCompositorSource::EmitWarpPointer(CPoint logical) {
    dbus_int32_t x = logical.x, y = logical.y;
    Emit("WarpPointer", DBUS_TYPE_INT32, &x, DBUS_TYPE_INT32, &y, DBUS_TYPE_INVALID);
}

void CCompositorSource::EmitBye() { Emit("Bye", DBUS_TYPE_INVALID); }

std::string WithoutHelperHint(const CHelperFacts& f) {
    const std::string lead = "peepkin: the eyes follow the pointer only over X11 windows here: ";
    if (f.bWlroots)
        return lead +
               "this compositor (wlroots) tells no program where the pointer is or which window is active";
    if (!f.bWayland) return {};
    if (!f.bSource) return lead + "there is no session bus to hear the compositor's helper on";
    if (f.bShell) {
        // 43 and 44 take the extension in its older shape, under a name of its own.
        const bool legacy = f.shellMajor == 43 || f.shellMajor == 44;
        return lead + "enable the extension with `gnome-extensions enable " +
               (legacy ? "peepkin-legacy@example.org" : "peepkin@example.org") +
               "` (the first time, log out and in again)";
    }
    if (f.bKWin)
        return lead + (f.kwinProblem.empty() ? std::string("KWin ran the eyes' script, but it sent nothing")
                                             : f.kwinProblem);
    return lead + "only GNOME Shell and KDE's KWin have a helper that tells the eyes where the pointer is";
}
