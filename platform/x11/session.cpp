#include "platform/x11/session.h"

#include <FL/Fl.H>
#include <X11/ICE/ICElib.h>
#include <X11/SM/SMlib.h>
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>

#include "platform/x11/x11desktop.h"

namespace {

int s_wakeFds[2] = {-1, -1};
std::vector<int> s_fds;  // the wake pipe's end and the session manager's connections

void OnSignal(int) {
    const char byte = 1;
    [[maybe_unused]] const ssize_t n = write(s_wakeFds[1], &byte, 1);
}

// Runs inside the event loop, never inside the signal handler.
void OnWake(int fd, void*) {
    char buf[16];
    while (read(fd, buf, sizeof buf) > 0) {
    }
    if (CX11Desktop* desktop = TheX11Desktop()) desktop->EndSession();
}

// Xlib calls this when the connection is gone and exits if it returns; the
// position is saved first. The program's handler only writes the settings file.
int OnIoError(Display*) {
    if (CX11Desktop* desktop = TheX11Desktop()) desktop->EndSession();
    _exit(0);
}

// --- XSMP: a save request for a shutdown is the question whether the session
// may end, the die message its end. Other save requests (the one a session
// manager sends every new client, a checkpoint) leave the session running and
// the settings file as it is.

void SmSaveYourself(SmcConn conn, SmPointer, int, Bool shutdown, int, Bool) {
    if (CX11Desktop* desktop = TheX11Desktop(); desktop != nullptr && shutdown) desktop->QueryEndSession();
    SmcSaveYourselfDone(conn, True);
}

void SmDie(SmcConn conn, SmPointer) {
    SmcCloseConnection(conn, 0, nullptr);
    if (CX11Desktop* desktop = TheX11Desktop()) desktop->EndSession();
    _exit(0);
}

void SmNothing(SmcConn, SmPointer) {}

void StopWatching(IceConn ice) {
    const int fd = IceConnectionNumber(ice);
    Fl::remove_fd(fd);
    s_fds.erase(std::remove(s_fds.begin(), s_fds.end(), fd), s_fds.end());
}

void OnIceInput(int, void* data) {
    auto* ice = static_cast<IceConn>(data);
    if (IceProcessMessages(ice, nullptr, nullptr) == IceProcessMessagesIOError) StopWatching(ice);
}

void OnIceWatch(IceConn ice, IcePointer, Bool opening, IcePointer*) {
    if (opening) {
        Fl::add_fd(IceConnectionNumber(ice), FL_READ, OnIceInput, ice);
        s_fds.push_back(IceConnectionNumber(ice));
    } else {
        StopWatching(ice);
    }
}

void ConnectSessionManager() {
    if (std::getenv("SESSION_MANAGER") == nullptr) return;
    IceAddConnectionWatch(OnIceWatch, nullptr);
    SmcCallbacks callbacks{};
    callbacks.save_yourself.callback = SmSaveYourself;
    callbacks.die.callback = SmDie;
    callbacks.save_complete.callback = SmNothing;
    callbacks.shutdown_cancelled.callback = SmNothing;
    char* clientId = nullptr;
    char error[256] = "";
    SmcConn conn = SmcOpenConnection(
        nullptr, nullptr, SmProtoMajor, SmProtoMinor,
        SmcSaveYourselfProcMask | SmcDieProcMask | SmcSaveCompleteProcMask | SmcShutdownCancelledProcMask,
        &callbacks, nullptr, &clientId, sizeof error, error);
    if (clientId != nullptr) free(clientId);
    (void)conn;  // lives as long as the process
}

}  // namespace

void WatchSession() {
    if (pipe2(s_wakeFds, O_CLOEXEC | O_NONBLOCK) == 0) {
        Fl::add_fd(s_wakeFds[0], FL_READ, OnWake, nullptr);
        s_fds.push_back(s_wakeFds[0]);
        struct sigaction sa {};
        sa.sa_handler = OnSignal;
        sigemptyset(&sa.sa_mask);
        sa.sa_flags = SA_RESTART;
        // Ctrl+C in the terminal ends the program as the end of the session does.
        for (int sig : {SIGTERM, SIGHUP, SIGINT}) sigaction(sig, &sa, nullptr);
    }
    // A closed pipe costs a write, not the program; a save past the file size
    // limit fails and leaves the old file, and the program goes on.
    signal(SIGPIPE, SIG_IGN);
    signal(SIGXFSZ, SIG_IGN);
    XSetIOErrorHandler(OnIoError);
    ConnectSessionManager();
}

const std::vector<int>& SessionDescriptors() { return s_fds; }
