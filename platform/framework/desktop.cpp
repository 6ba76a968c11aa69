/*
 * Gives every back end the same profile access, move report and session end, built on the
 * ProfileFiles() it supplies. Messages go straight to WindowProc rather than through the queue, so
 * their handlers have finished when these functions return.
 */
#include "platform/framework/desktop.h"

#include "platform/framework/profile.h"
#include "platform/framework/wnd.h"

std::string CSystemDriver::ReadProfile(const std::string& section, const std::string& key,
                                       const std::string& def, const std::string& path) {
    return ReadProfileString(section, key, def, path, ProfileFiles());
}

bool CSystemDriver::WriteProfile(const std::string& section, const std::string& key, const std::string& value,
                                 const std::string& path) {
    return WriteProfileString(section, key, value, path, ProfileFiles());
}

void CSystemDriver::TidyProfile(const std::string& path) { ProfileFiles().RemoveLeftovers(path); }

void CDesktop::ReportMove(HWND hwnd, CPoint before, CPoint after) {
    if (after == before) return;
    if (CWnd* wnd = CWnd::FromHandlePermanent(hwnd))
        wnd->WindowProc(WM_MOVE, 0, MakePointParam(after.x, after.y));
}

bool QueryEndSession(const std::vector<HWND>& topLevels) {
    bool bAgreed = true;
    // A refusal does not stop the loop, so the remaining windows are still asked. Handles are
    // looked up one at a time, and one with no CWnd by then is skipped.
    for (HWND h : topLevels)
        if (CWnd* wnd = CWnd::FromHandlePermanent(h);
            wnd != nullptr && !wnd->WindowProc(WM_QUERYENDSESSION, 0, 0))
            bAgreed = false;
    return bAgreed;
}

bool EndSession(const std::vector<HWND>& topLevels, bool bRefusable) {
    // The question stands first so that || cannot skip it: with bRefusable false, a refusal gives
    // false || true and the session still ends.
    const bool bEnds = QueryEndSession(topLevels) || !bRefusable;
    for (HWND h : topLevels)
        if (CWnd* wnd = CWnd::FromHandlePermanent(h)) wnd->WindowProc(WM_ENDSESSION, bEnds ? TRUE : FALSE, 0);
    return bEnds;
}
