// A stand-in for a Wayland compositor on the session bus, for the X11 suite:
// it owns the shell's or KWin's name, calls the eyes as their helper would
// with what standard input says, and prints every call and signal it gets.
//   peepkin-fake-compositor gnome|kwin
// Input lines: hello HELPER CANWARP | pointer X Y | active X Y W H XID KIND [TITLE...]
// Output lines: call MEMBER ARGS... | signal MEMBER ARGS...
#include <dbus/dbus.h>
#include <poll.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <sstream>
#include <string>

namespace {

// Relays both ways between text lines and the bus in a single thread. main connects and claims the
// name, and only then prints "ready"; after that it loops, emptying the queue of received messages
// before it waits on standard input and the bus socket together. Whole input lines go to Command,
// which builds a message and hands it to Send, while incoming method calls go to Answer. All of
// them share this one connection, so it must be set before any of them runs.
DBusConnection* s_conn;

// Takes over the caller's reference to the message. The flush writes it out at once, since the
// main loop waits only for readable data.
void Send(DBusMessage* msg) {
    dbus_message_set_no_reply(msg, TRUE);
    dbus_connection_send(s_conn, msg, nullptr);
    dbus_message_unref(msg);
    dbus_connection_flush(s_conn);
}

DBusMessage* EyesCall(const char* method) {
    return dbus_message_new_method_call("org.example.Peepkin", "/org/example/Peepkin",
                                        "org.example.Peepkin.Desktop", method);
}

void Command(const std::string& line) {
    std::istringstream in(line);
    std::string what;
    in >> what;
    if (what == "hello") {
        std::string helper;
        int canWarp = 0;
        in >> helper >> canWarp;
        // libdbus takes the address of a char pointer for a string, so helper must stay alive
        // until the append has copied it.
        const char* h = helper.c_str();
        dbus_uint32_t version = 1;
        // D-Bus booleans are 32 bits wide, so the append needs a dbus_bool_t and not a C++ bool.
        dbus_bool_t warp = canWarp != 0;
        DBusMessage* msg = EyesCall("Hello");
        dbus_message_append_args(msg, DBUS_TYPE_STRING, &h, DBUS_TYPE_UINT32, &version, DBUS_TYPE_BOOLEAN,
                                 &warp, DBUS_TYPE_INVALID);
        Send(msg);
    } else if (what == "pointer") {
        dbus_int32_t x = 0, y = 0;
        in >> x >> y;
        DBusMessage* msg = EyesCall("Pointer");
        dbus_message_append_args(msg, DBUS_TYPE_INT32, &x, DBUS_TYPE_INT32, &y, DBUS_TYPE_INVALID);
        Send(msg);
    } else if (what == "active") {
        dbus_int32_t x = 0, y = 0, w = 0, h = 0;
        dbus_uint32_t xid = 0;
        std::string kind, title;
        in >> x >> y >> w >> h >> xid >> kind;
        // The title is the rest of the line, so it may hold blanks; with none given it stays
        // empty.
        std::getline(in >> std::ws, title);
        // A blank-separated field cannot be empty, so "-" stands for an empty kind.
        if (kind == "-") kind.clear();
        const char *k = kind.c_str(), *t = title.c_str();
        DBusMessage* msg = EyesCall("ActiveWindow");
        // The title goes before the kind here, the reverse of the input line.
        dbus_message_append_args(msg, DBUS_TYPE_INT32, &x, DBUS_TYPE_INT32, &y, DBUS_TYPE_INT32, &w,
                                 DBUS_TYPE_INT32, &h, DBUS_TYPE_UINT32, &xid, DBUS_TYPE_STRING, &t,
                                 DBUS_TYPE_STRING, &k, DBUS_TYPE_INVALID);
        Send(msg);
    }
}

// Puts a blank before each value, so a message without arguments adds nothing after its member
// name. Strings and 32-bit signed integers are printed; other types are passed over.
std::string Args(DBusMessage* msg) {
    std::string out;
    DBusMessageIter it;
    if (!dbus_message_iter_init(msg, &it)) return out;
    do {
        const int type = dbus_message_iter_get_arg_type(&it);
        if (type == DBUS_TYPE_STRING) {
            const char* s = nullptr;
            dbus_message_iter_get_basic(&it, &s);
            out += std::string(" ") + s;
        } else if (type == DBUS_TYPE_INT32) {
            dbus_int32_t v = 0;
            dbus_message_iter_get_basic(&it, &v);
            out += " " + std::to_string(v);
        }
    } while (dbus_message_iter_next(&it));
    return out;
}

// Prints the call even when the caller wants no reply. A member without a branch below gets an
// empty return, so its caller does not wait for a timeout.
void Answer(DBusMessage* msg) {
    const char* member = dbus_message_get_member(msg);
    std::printf("call %s%s\n", member, Args(msg).c_str());
    std::fflush(stdout);
    if (dbus_message_get_no_reply(msg)) return;
    DBusMessage* reply = dbus_message_new_method_return(msg);
    if (std::strcmp(member, "loadScript") == 0) {
        dbus_int32_t id = 7;
        dbus_message_append_args(reply, DBUS_TYPE_INT32, &id, DBUS_TYPE_INVALID);
    } else if (std::strcmp(member, "unloadScript") == 0) {
        dbus_bool_t done = TRUE;
        dbus_message_append_args(reply, DBUS_TYPE_BOOLEAN, &done, DBUS_TYPE_INVALID);
    } else if (std::strcmp(member, "Get") == 0) {
        // The shell's version: the older shape of the extension.
        DBusMessageIter it, variant;
        const char* version = "43.9";
        dbus_message_iter_init_append(reply, &it);
        // The value goes inside a variant, whose signature "s" must match the string appended to
        // it.
        dbus_message_iter_open_container(&it, DBUS_TYPE_VARIANT, "s", &variant);
        dbus_message_iter_append_basic(&variant, DBUS_TYPE_STRING, &version);
        dbus_message_iter_close_container(&it, &variant);
    }
    dbus_connection_send(s_conn, reply, nullptr);
    dbus_message_unref(reply);
    dbus_connection_flush(s_conn);
}

}  // namespace

int main(int argc, char** argv) {
    const std::string which = argc == 2 ? argv[1] : "";
    if (which != "gnome" && which != "kwin") {
        std::fprintf(stderr, "usage: peepkin-fake-compositor gnome|kwin\n");
        return 2;
    }
    DBusError err;
    dbus_error_init(&err);
    s_conn = dbus_bus_get_private(DBUS_BUS_SESSION, &err);
    if (s_conn == nullptr) {
        std::fprintf(stderr, "peepkin-fake-compositor: %s\n", err.message);
        return 1;
    }
    const char* name = which == "gnome" ? "org.gnome.Shell" : "org.kde.KWin";
    // Without queueing, a name that already has an owner fails here instead of leaving this
    // process waiting in line for it.
    if (dbus_bus_request_name(s_conn, name, DBUS_NAME_FLAG_DO_NOT_QUEUE, &err) !=
        DBUS_REQUEST_NAME_REPLY_PRIMARY_OWNER) {
        std::fprintf(stderr, "peepkin-fake-compositor: cannot own %s\n", name);
        return 1;
    }
    dbus_bus_add_match(s_conn, "type='signal',interface='org.example.Peepkin.Desktop'", nullptr);
    std::printf("ready\n");
    std::fflush(stdout);
    int fd = -1;
    dbus_connection_get_unix_fd(s_conn, &fd);
    std::string pending;
    for (;;) {
        // Messages libdbus has already read no longer make the socket readable, so poll could
        // sleep on them if the queue were not emptied first.
        while (DBusMessage* msg = dbus_connection_pop_message(s_conn)) {
            const int type = dbus_message_get_type(msg);
            if (type == DBUS_MESSAGE_TYPE_METHOD_CALL) Answer(msg);
            // The bus sends signals of its own, such as NameAcquired; the interface check keeps
            // them out of the output.
            if (type == DBUS_MESSAGE_TYPE_SIGNAL &&
                dbus_message_has_interface(msg, "org.example.Peepkin.Desktop")) {
                std::printf("signal %s%s\n", dbus_message_get_member(msg), Args(msg).c_str());
                std::fflush(stdout);
            }
            dbus_message_unref(msg);
        }
        pollfd fds[2] = {{0, POLLIN, 0}, {fd, POLLIN, 0}};
        if (poll(fds, 2, -1) < 0) continue;
        // Any event counts, not just POLLIN: a closed pipe may report only a hangup, and the read
        // then returns 0 and ends the program.
        if (fds[0].revents != 0) {
            char buf[512];
            const ssize_t n = read(0, buf, sizeof buf);
            if (n <= 0) return 0;  // the test is done with us
            pending.append(buf, static_cast<size_t>(n));
            // A read may stop in mid-line: "pointer 1" stays pending until "0 20\n" arrives, and
            // then runs as "pointer 10 20".
            for (size_t end; (end = pending.find('\n')) != std::string::npos; pending.erase(0, end + 1))
                Command(pending.substr(0, end));
        }
        // With a timeout of 0 this only moves waiting bytes into the queue, which the next turn
        // empties; false means the bus has disconnected.
        if (fds[1].revents != 0 && !dbus_connection_read_write(s_conn, 0)) return 1;
    }
}
