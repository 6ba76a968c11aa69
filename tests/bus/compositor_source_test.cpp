// The compositor source on a private session bus: a stand-in compositor that
// owns the shell's name and calls the eyes as its helper would, and a stranger
// whose calls must change nothing.
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "platform/x11/compositorsource.h"
#include "platform/x11/dbusloader.h"

namespace {

// A dbus-daemon of the test's own, listening in a temporary folder.
class CPrivateBus {
public:
    // Every early return leaves m_address empty, which SetUp() takes as "no bus" and skips the
    // test. m_dir is set only once the folder exists, so the destructor removes nothing that was
    // not made here.
    CPrivateBus() {
        // mkdtemp writes the folder's real name over the six X's, so this has to be a writable
        // array and not a pointer to a literal.
        char dir[] = "/tmp/peepkin-bus-XXXXXX";
        if (mkdtemp(dir) == nullptr) return;
        m_dir = dir;
        const std::string config = m_dir + "/session.conf";
        // The stream is a temporary: it is flushed and closed at the end of this statement, before
        // the daemon is started and reads the file. The policy lets any client own any name, so a
        // plain test client can pose as a compositor.
        std::ofstream(config)
            << "<busconfig><type>session</type><listen>unix:dir=" << m_dir
            << "</listen><auth>EXTERNAL</auth><policy context=\"default\">"
               "<allow send_destination=\"*\" eavesdrop=\"true\"/><allow eavesdrop=\"true\"/>"
               "<allow own=\"*\"/></policy></busconfig>\n";
        // With --fork the started command ends once the daemon runs in the background, so pclose()
        // below does not wait for the daemon's whole life. Address and pid both go to descriptor
        // 1, the pipe, and are read as one line each, the address first.
        const std::string command =
            "dbus-daemon --config-file=" + config + " --fork --print-address=1 --print-pid=1";
        FILE* out = popen(command.c_str(), "r");
        if (out == nullptr) return;
        char line[512];
        if (std::fgets(line, sizeof line, out) != nullptr)
            m_address = std::string(line, std::strcspn(line, "\n"));
        if (std::fgets(line, sizeof line, out) != nullptr) m_pid = std::atoi(line);
        pclose(out);
    }
    ~CPrivateBus() {
        // The pid stays 0 when none was read, and kill() with 0 would signal the test's own
        // process group.
        if (m_pid > 0) kill(m_pid, SIGTERM);
        if (!m_dir.empty()) std::system(("rm -rf " + m_dir).c_str());
    }
    const std::string& Address() const { return m_address; }

private:
    std::string m_dir, m_address;
    pid_t m_pid = 0;
};

// A client of the bus, perhaps holding a well-known name.
class CPeer {
public:
    // A private connection gives each peer its own unique name on the bus. Shared connections to
    // one address would be a single client, and owner and stranger could not be told apart.
    CPeer(const std::string& address, const char* name = nullptr) {
        m_conn = dbus_connection_open_private(address.c_str(), nullptr);
        if (m_conn == nullptr) return;
        // With this flag on, libdbus ends the whole process when the connection drops.
        dbus_connection_set_exit_on_disconnect(m_conn, FALSE);
        dbus_bus_register(m_conn, nullptr);
        if (name != nullptr) Own(name);
    }
    ~CPeer() {
        if (m_conn == nullptr) return;
        // A private connection has to be closed by its owner before the last reference goes;
        // libdbus does not do it on unref.
        dbus_connection_close(m_conn);
        dbus_connection_unref(m_conn);
    }
    // True only when this call made the peer the owner. Without queueing, a name held by another
    // fails at once instead of falling to this peer later.
    bool Own(const char* name) {
        return dbus_bus_request_name(m_conn, name, DBUS_NAME_FLAG_DO_NOT_QUEUE, nullptr) ==
               DBUS_REQUEST_NAME_REPLY_PRIMARY_OWNER;
    }
    void Release(const char* name) { dbus_bus_release_name(m_conn, name, nullptr); }
    // The bus hands a broadcast signal only to clients with a matching rule, so this comes before
    // the signals a test wants to hear.
    void Subscribe() {
        dbus_bus_add_match(m_conn, "type='signal',interface='org.example.Peepkin.Desktop'", nullptr);
    }
    DBusConnection* Conn() const { return m_conn; }

private:
    DBusConnection* m_conn = nullptr;
};

// The caller owns the new message; SendNoReply() and CallAndAnswer() both release it after
// sending.
DBusMessage* EyesCall(const char* method) {
    return dbus_message_new_method_call(kEyesBusName, kEyesObjectPath, kEyesInterface, method);
}

// Sent as a helper sends, wanting no reply.
void SendNoReply(CPeer& peer, DBusMessage* msg) {
    dbus_message_set_no_reply(msg, TRUE);
    dbus_connection_send(peer.Conn(), msg, nullptr);
    // The connection keeps its own reference while the message is queued, so ours can go before
    // the flush.
    dbus_message_unref(msg);
    dbus_connection_flush(peer.Conn());
}

void Hello(CPeer& peer, const char* helper, bool canWarp) {
    DBusMessage* msg = EyesCall("Hello");
    dbus_uint32_t version = 1;
    // The variadic append reads a 32-bit dbus_bool_t through the pointer; a one-byte C++ bool
    // would be read past its end.
    dbus_bool_t warp = canWarp;
    dbus_message_append_args(msg, DBUS_TYPE_STRING, &helper, DBUS_TYPE_UINT32, &version, DBUS_TYPE_BOOLEAN,
                             &warp, DBUS_TYPE_INVALID);
    SendNoReply(peer, msg);
}

// Returned unsent, so that a test can choose between SendNoReply() and CallAndAnswer().
DBusMessage* PointerCall(int32_t x, int32_t y) {
    DBusMessage* msg = EyesCall("Pointer");
    dbus_message_append_args(msg, DBUS_TYPE_INT32, &x, DBUS_TYPE_INT32, &y, DBUS_TYPE_INVALID);
    return msg;
}

// The call carries a corner and a size, not two corners: {100, 50, 740, 530} goes out as 100, 50,
// 640, 480. An empty rectangle with empty texts says that nothing is active.
void ActiveWindow(CPeer& peer, CRect r, uint32_t xid, const char* title, const char* kind) {
    DBusMessage* msg = EyesCall("ActiveWindow");
    int32_t w = r.Width(), h = r.Height();
    dbus_message_append_args(msg, DBUS_TYPE_INT32, &r.left, DBUS_TYPE_INT32, &r.top, DBUS_TYPE_INT32, &w,
                             DBUS_TYPE_INT32, &h, DBUS_TYPE_UINT32, &xid, DBUS_TYPE_STRING, &title,
                             DBUS_TYPE_STRING, &kind, DBUS_TYPE_INVALID);
    SendNoReply(peer, msg);
}

// The source is dispatched until the condition holds, for two seconds at most.
template <typename Done>
bool DispatchUntil(CCompositorSource& source, Done done) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    // The condition is tested before the clock, so one that already holds succeeds without any
    // dispatch.
    while (!done()) {
        if (std::chrono::steady_clock::now() > end) return false;
        pollfd p{source.Descriptor(), POLLIN, 0};
        // Waits at most 20 ms for input. Dispatch() runs even when none came, because messages may
        // already have been read from the socket and sit in the queue.
        poll(&p, 1, 20);
        source.Dispatch();
    }
    return true;
}

// A call that wants its answer, while the source is dispatched; the error's name or "".
std::string CallAndAnswer(CPeer& peer, CCompositorSource& source, DBusMessage* msg) {
    // Caller and source share one thread, so a blocking call would wait for an answer the source
    // never gets to send. The call is sent as pending instead, and both ends are served in turn
    // until it completes.
    DBusPendingCall* pending = nullptr;
    dbus_connection_send_with_reply(peer.Conn(), msg, &pending, 2000);
    dbus_message_unref(msg);
    dbus_connection_flush(peer.Conn());
    DispatchUntil(source, [&] {
        // A timeout of 0 serves the peer's socket without waiting; reading the reply here is what
        // completes the pending call.
        dbus_connection_read_write_dispatch(peer.Conn(), 0);
        return dbus_pending_call_get_completed(pending) != 0;
    });
    // Returns at once when the call has completed; otherwise it waits for the reply or the 2000 ms
    // timeout, which libdbus turns into an error reply of its own.
    dbus_pending_call_block(pending);
    DBusMessage* reply = dbus_pending_call_steal_reply(pending);
    dbus_pending_call_unref(pending);
    std::string error;
    // The name points into the message, so it is copied before the reply is released.
    if (reply != nullptr && dbus_message_get_type(reply) == DBUS_MESSAGE_TYPE_ERROR)
        error = dbus_message_get_error_name(reply);
    if (reply != nullptr) dbus_message_unref(reply);
    return error;
}

// GoogleTest builds a new fixture for each test, so each has its own daemon and no name owned in
// one test is seen in the next. The bus is a member and outlives the peers and sources, which are
// locals of the test bodies.
class CompositorSourceTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A machine without the daemon skips the test, while a missing library fails it.
        if (m_bus.Address().empty()) GTEST_SKIP() << "no dbus-daemon";
        // The test's own clients call the library before the source loads it.
        ASSERT_TRUE(LoadDbusLibrary()) << kDbusLibraryFile << " is missing";
    }
    CPrivateBus m_bus;
};

TEST_F(CompositorSourceTest, TakesTheNameOnceAndNoBusIsNoSource) {
    // Kept alive through the next Open(), since it is this source's hold on the name that makes
    // the second one fail.
    auto source = CCompositorSource::Open(m_bus.Address());
    ASSERT_TRUE(source);
    // A second copy runs without a source.
    EXPECT_FALSE(CCompositorSource::Open(m_bus.Address()));
    EXPECT_FALSE(CCompositorSource::Open("unix:path=/nonexistent/peepkin-bus"));
}

TEST_F(CompositorSourceTest, HearsTheCompositorsHelper) {
    // The name is taken before the source opens, so ShellOnBus() has to be true straight away,
    // with nothing dispatched.
    CPeer shell(m_bus.Address(), kShellBusName);
    auto source = CCompositorSource::Open(m_bus.Address());
    ASSERT_TRUE(source);
    EXPECT_TRUE(source->ShellOnBus());
    EXPECT_FALSE(source->KWinOnBus());
    // A compositor on the bus is not yet a helper; that takes its Hello.
    EXPECT_FALSE(source->HasHelper());

    Hello(shell, "gnome-shell", true);
    SendNoReply(shell, PointerCall(-5, 700));
    ActiveWindow(shell, {100, 50, 740, 530}, 0, "Files", "normal");
    // The bus keeps the order of one sender's messages, so once the last of the three calls has
    // arrived, the Hello and the pointer have been handled too.
    ASSERT_TRUE(DispatchUntil(*source, [&] { return source->ActiveWindow().has_value(); }));
    EXPECT_EQ(source->Helper(), "gnome-shell");
    EXPECT_TRUE(source->CanWarp());
    EXPECT_EQ(source->Pointer(), (CPoint{-5, 700}));
    const CHelperWindow w = *source->ActiveWindow();
    EXPECT_EQ(w.frame, (CRect{100, 50, 740, 530}));
    EXPECT_EQ(w.xid, 0u);
    EXPECT_EQ(w.title, "Files");
    EXPECT_EQ(w.kind, "normal");

    // Nothing active.
    ActiveWindow(shell, {}, 0, "", "");
    // "Nothing active" is a value that was reported, distinct from the empty optional of a source
    // that was told nothing or lost its helper.
    ASSERT_TRUE(DispatchUntil(*source, [&] { return source->ActiveWindow()->Nothing(); }));

    // The shell gone, its helper's word goes with it.
    shell.Release(kShellBusName);
    ASSERT_TRUE(DispatchUntil(*source, [&] { return !source->ShellOnBus(); }));
    EXPECT_FALSE(source->HasHelper());
    EXPECT_FALSE(source->Pointer());
    EXPECT_FALSE(source->ActiveWindow());
}

TEST_F(CompositorSourceTest, RefusesEveryoneButTheCompositor) {
    CPeer kwin(m_bus.Address(), kKWinBusName);
    CPeer stranger(m_bus.Address());
    auto source = CCompositorSource::Open(m_bus.Address());
    ASSERT_TRUE(source);
    EXPECT_TRUE(source->KWinOnBus());

    EXPECT_EQ(CallAndAnswer(stranger, *source, PointerCall(1, 2)), DBUS_ERROR_ACCESS_DENIED);
    EXPECT_FALSE(source->Pointer());
    // Its name taken later by the stranger, a compositor's name is followed.
    kwin.Release(kKWinBusName);
    // Works only after the release above, as Own() does not queue for a name still held.
    ASSERT_TRUE(stranger.Own(kKWinBusName));
    // The right to call goes with the name and not with the connection: the former owner is now
    // refused and the new one heard.
    EXPECT_EQ(CallAndAnswer(kwin, *source, PointerCall(3, 4)), DBUS_ERROR_ACCESS_DENIED);
    EXPECT_EQ(CallAndAnswer(stranger, *source, PointerCall(5, 6)), "");
    EXPECT_EQ(source->Pointer(), (CPoint{5, 6}));

    // Wrong arguments and unknown methods change nothing and say so.
    DBusMessage* wrong = EyesCall("Pointer");
    const char* text = "10";
    dbus_message_append_args(wrong, DBUS_TYPE_STRING, &text, DBUS_TYPE_INVALID);
    // The stranger owns KWin's name by now, so these refusals are about the call's content and not
    // its sender.
    EXPECT_EQ(CallAndAnswer(stranger, *source, wrong), DBUS_ERROR_INVALID_ARGS);
    EXPECT_EQ(CallAndAnswer(stranger, *source, EyesCall("Explode")), DBUS_ERROR_UNKNOWN_METHOD);
    EXPECT_EQ(source->Pointer(), (CPoint{5, 6}));
}

// A script engine sends its numbers as doubles (KWin's does), perhaps in
// variants: they are taken as numbers, within range; no number is no call.
TEST_F(CompositorSourceTest, TakesAScriptEnginesNumbers) {
    CPeer kwin(m_bus.Address(), kKWinBusName);
    auto source = CCompositorSource::Open(m_bus.Address());
    ASSERT_TRUE(source);

    DBusMessage* hello = EyesCall("Hello");
    const char* name = "kwin";
    double version = 1, canWarp = 0;
    dbus_message_append_args(hello, DBUS_TYPE_STRING, &name, DBUS_TYPE_DOUBLE, &version, DBUS_TYPE_DOUBLE,
                             &canWarp, DBUS_TYPE_INVALID);
    EXPECT_EQ(CallAndAnswer(kwin, *source, hello), "");
    EXPECT_EQ(source->Helper(), "kwin");
    EXPECT_FALSE(source->CanWarp());

    // The cases run in order on one source. 1e300 and -1e300 stop at the 32-bit limits; the NaN
    // call is refused, so its expected pointer is the one the case before it left.
    struct Case {
        double x, y;
        std::string error;
        CPoint want;  // the pointer after the call
    } cases[] = {
        {640.0, -12.0, "", {640, -12}},
        {1e300, -1e300, "", {INT32_MAX, INT32_MIN}},
        {std::nan(""), 5.0, DBUS_ERROR_INVALID_ARGS, {INT32_MAX, INT32_MIN}},
    };
    for (const Case& c : cases) {
        DBusMessage* msg = EyesCall("Pointer");
        dbus_message_append_args(msg, DBUS_TYPE_DOUBLE, &c.x, DBUS_TYPE_DOUBLE, &c.y, DBUS_TYPE_INVALID);
        EXPECT_EQ(CallAndAnswer(kwin, *source, msg), c.error) << c.x;
        EXPECT_EQ(source->Pointer(), c.want) << c.x;
    }

    // A number in a variant, and an X window id past 32 bits: no X window.
    DBusMessage* active = EyesCall("ActiveWindow");
    // The frame is built with iterators because dbus_message_append_args() cannot write variants.
    DBusMessageIter it, variant;
    dbus_message_iter_init_append(active, &it);
    const double frame[] = {10, 20, 300, 200};
    for (double v : frame) {
        // "d" is the signature of the double inside. Each variant has to be closed before the
        // message takes its next argument.
        dbus_message_iter_open_container(&it, DBUS_TYPE_VARIANT, "d", &variant);
        dbus_message_iter_append_basic(&variant, DBUS_TYPE_DOUBLE, &v);
        dbus_message_iter_close_container(&it, &variant);
    }
    // 5,000,000,000 is above the 32-bit limit of 4,294,967,295. Cut to 32 bits it would name
    // window 705,032,704; the test wants 0, with the rest of the call still taken.
    const double xid = 5e9;
    const char *title = "Konsole", *kind = "normal";
    dbus_message_iter_append_basic(&it, DBUS_TYPE_DOUBLE, &xid);
    dbus_message_iter_append_basic(&it, DBUS_TYPE_STRING, &title);
    dbus_message_iter_append_basic(&it, DBUS_TYPE_STRING, &kind);
    EXPECT_EQ(CallAndAnswer(kwin, *source, active), "");
    ASSERT_TRUE(source->ActiveWindow());
    EXPECT_EQ(source->ActiveWindow()->frame, (CRect{10, 20, 310, 220}));
    EXPECT_EQ(source->ActiveWindow()->xid, 0u);
    EXPECT_EQ(source->ActiveWindow()->title, "Konsole");
}

TEST_F(CompositorSourceTest, TellsTheHelperWhatTheEyesWant) {
    CPeer shell(m_bus.Address(), kShellBusName);
    shell.Subscribe();
    auto source = CCompositorSource::Open(m_bus.Address());
    ASSERT_TRUE(source);
    source->EmitRefresh();
    source->EmitWarpPointer({12, 34});
    source->EmitBye();
    std::vector<std::string> heard;
    CPoint warp;
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    while (heard.size() < 3 && std::chrono::steady_clock::now() < end) {
        // Reads and writes without dispatching, so the messages stay queued for the pop below. The
        // source is not dispatched in this test: its signals have to go out with the Emit calls
        // themselves.
        dbus_connection_read_write(shell.Conn(), 20);
        while (DBusMessage* msg = dbus_connection_pop_message(shell.Conn())) {
            // The bus sends signals of its own, such as NameAcquired; the interface check keeps
            // them out of the list.
            if (dbus_message_get_type(msg) == DBUS_MESSAGE_TYPE_SIGNAL &&
                dbus_message_has_interface(msg, kEyesInterface)) {
                heard.push_back(dbus_message_get_member(msg));
                if (heard.back() == "WarpPointer")
                    dbus_message_get_args(msg, nullptr, DBUS_TYPE_INT32, &warp.x, DBUS_TYPE_INT32, &warp.y,
                                          DBUS_TYPE_INVALID);
            }
            dbus_message_unref(msg);
        }
    }
    EXPECT_EQ(heard, (std::vector<std::string>{"Refresh", "WarpPointer", "Bye"}));
    EXPECT_EQ(warp, (CPoint{12, 34}));
}

// A library that is missing or lacks a function is no source, and spoils
// nothing for the one that has them all. Run in a process of its own, where
// nothing was loaded yet.
TEST(DbusLibrary, TakesOnlyALibraryWithEveryFunction) {
    // In this style the child runs the test binary afresh instead of going on from a fork, so no
    // library loaded by an earlier test is present.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The child's exit code carries the verdict. libm does load but has none of the D-Bus
    // functions, and the real library comes last to show that the two failures left nothing
    // behind.
    EXPECT_EXIT(
        {
            const bool bMissing = LoadDbusLibrary("libpeepkin-nowhere.so.0");
            const bool bLacking = LoadDbusLibrary("libm.so.6");
            const bool bReal = LoadDbusLibrary();
            std::exit(!bMissing && !bLacking && bReal ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST(HelperFrame, KeepsEdgesWithin32Bits) {
    // In the third case the right edge would be INT32_MAX + 95 and stops at INT32_MAX. In the last
    // a negative width gives an empty rectangle at the corner, its height of 10 dropped as well.
    struct Case {
        int32_t x, y, w, h;
        CRect want;
    } cases[] = {
        {10, 20, 300, 200, {10, 20, 310, 220}},
        {-50, -20, 100, 40, {-50, -20, 50, 20}},
        {INT32_MAX - 5, 0, 100, 10, {INT32_MAX - 5, 0, INT32_MAX, 10}},
        {7, 8, -1, 10, {7, 8, 7, 8}},
    };
    for (const Case& c : cases) EXPECT_EQ(HelperFrame(c.x, c.y, c.w, c.h), c.want) << c.x << "," << c.w;
}

TEST(WithoutHelperHint, SaysWhatWouldHelp) {
    // Starts from a Wayland session with a working source and no known compositor, so each row
    // states only what differs from that.
    auto facts = [](auto change) {
        CHelperFacts f;
        f.bWayland = true;
        f.bSource = true;
        change(f);
        return f;
    };
    struct Case {
        CHelperFacts facts;
        std::string contains;  // "" for no line at all
    } cases[] = {
        {facts([](CHelperFacts& f) { f.bWayland = false; }), ""},
        {facts([](CHelperFacts& f) { f.bShell = true, f.shellMajor = 46; }),
         "gnome-extensions enable peepkin@example.org"},
        {facts([](CHelperFacts& f) { f.bShell = true, f.shellMajor = 43; }),
         "gnome-extensions enable peepkin-legacy@example.org"},
        {facts(
             [](CHelperFacts& f) { f.bKWin = true, f.kwinProblem = "KWin did not load /x/main.js: denied"; }),
         "KWin did not load /x/main.js: denied"},
        {facts([](CHelperFacts& f) { f.bSource = false; }), "no session bus"},
        {facts([](CHelperFacts& f) { f.bWlroots = true; }), "wlroots"},
    };
    for (const Case& c : cases) {
        const std::string line = WithoutHelperHint(c.facts);
        // An empty text needs its own comparison, since find("") succeeds in any line.
        if (c.contains.empty()) {
            EXPECT_EQ(line, "");
        } else {
            EXPECT_NE(line.find(c.contains), std::string::npos) << line;
            EXPECT_EQ(line.find('\n'), std::string::npos) << line;
        }
    }
}

}  // namespace
