/*
 * Binds window objects to handles, routes their messages and gives them a picture to draw on.
 * Attach and Detach keep the current process's map from handle to object, which
 * FromHandlePermanent reads. WindowProc tries the class's tables and falls back to DefWindowProc.
 * Creation, timers, posting and invalidation go to the message system, while text, position,
 * capture and shape go to the desktop.
 */
#include "platform/framework/wnd.h"

#include <unordered_map>

#include "platform/framework/api.h"
#include "platform/framework/context.h"
#include "platform/framework/desktop.h"
#include "platform/framework/region.h"

namespace {

// The program's own windows of the current process, by handle; none outside a process.
std::unordered_map<HWND, CWnd*>* HandleMap() {
    CProcessContext* context = AfxGetContext();
    return context != nullptr ? &context->m_windows : nullptr;
}

CWindowProcObserver s_observer = nullptr;

}  // namespace

void SetWindowProcObserver(CWindowProcObserver observer) { s_observer = observer; }

const CMsgMapEntry CWnd::s_messageEntries[] = {
    CMsgMapEntry{WM_NULL, 0, nullptr, "end"},
};
// The span is empty because the array's one entry has no function to call. The null base ends
// RouteMessage's walk.
const CMessageMap CWnd::s_messageMap{nullptr, std::span(CWnd::s_messageEntries, 0)};

const CMessageMap* CWnd::GetMessageMap() const { return &s_messageMap; }

// The derived parts are gone by now, so messages sent during this DestroyWindow no longer reach
// their handlers. A class that needs them must call DestroyWindow in its own destructor or
// earlier.
CWnd::~CWnd() {
    // A window object that outlives the run (the process is ending) has no
    // window system left to ask.
    if (m_hWnd != nullptr && HasDesktop())
        DestroyWindow();
    else
        Detach();
}

BOOL CWnd::CreateEx(uint32_t exStyle, const std::string& className, const std::string& title, uint32_t style,
                    const CRect& rect, HWND owner) {
    CWindowSpec spec;
    spec.className = className;
    spec.title = title;
    spec.style = style;
    spec.exStyle = exStyle;
    spec.rect = rect;
    spec.owner = owner;
    return Messages().CreateOwnWindow(*this, spec) != nullptr;
}

BOOL CWnd::DestroyWindow() {
    if (m_hWnd == nullptr) return FALSE;
    Messages().DestroyOwnWindow(m_hWnd);
    Detach();  // in case the desktop did not
    return TRUE;
}

void CWnd::Attach(HWND hwnd) {
    m_hWnd = hwnd;
    if (auto* map = HandleMap()) (*map)[hwnd] = this;
}

// A second call does nothing, so DestroyWindow can call it in either case. The map entry goes
// first because m_hWnd is its key.
void CWnd::Detach() {
    if (m_hWnd == nullptr) return;
    if (auto* map = HandleMap()) map->erase(m_hWnd);
    m_hWnd = nullptr;
}

CWnd* CWnd::FromHandlePermanent(HWND hwnd) {
    const auto* map = HandleMap();
    if (map == nullptr) return nullptr;
    const auto it = map->find(hwnd);
    return it == map->end() ? nullptr : it->second;
}

// Walks from the most derived table to the base, and the first match wins. A command is matched by
// the low 16 bits of wParam: 0x00010064 looks for id 0x64, which is 100. The bool is separate from
// result because a handled message may well give 0.
bool CWnd::RouteMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) {
    const UINT commandId = static_cast<UINT>(wParam & 0xFFFF);
    for (const CMessageMap* map = GetMessageMap(); map != nullptr; map = map->base) {
        for (const CMsgMapEntry& entry : map->entries) {
            if (entry.message != message) continue;
            if (message == WM_COMMAND && entry.id != commandId) continue;
            result = entry.invoke(*this, wParam, lParam);
            return true;
        }
    }
    return false;
}

LRESULT CWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    const CCurrentMsg saved = m_currentMsg;
    m_currentMsg = {message, wParam, lParam};
    const HWND hwnd = m_hWnd;  // the window may be gone when the call ends
    if (s_observer != nullptr) s_observer({hwnd, message, wParam, lParam, 0, false});
    LRESULT result = 0;
    if (!RouteMessage(message, wParam, lParam, result)) result = DefWindowProc(message, wParam, lParam);
    if (s_observer != nullptr) s_observer({hwnd, message, wParam, lParam, result, true});
    // A handler that sends this window another message re-enters WindowProc, so the outer message
    // is put back for Default(). The handler may destroy the window but must not delete the
    // object, which is written to here.
    m_currentMsg = saved;
    return result;
}

BOOL CWnd::PreTranslateMessage(CMsg*) { return FALSE; }

LRESULT CWnd::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    return Messages().DefWindowProc(m_hWnd, message, wParam, lParam);
}

// Passes the parameters as they arrived, whatever the handler did to its own copies.
LRESULT CWnd::Default() {
    return DefWindowProc(m_currentMsg.message, m_currentMsg.wParam, m_currentMsg.lParam);
}

LRESULT CWnd::SendMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    return ::SendMessage(m_hWnd, message, wParam, lParam);
}

void CWnd::PostMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    Messages().PostMessage(m_hWnd, message, wParam, lParam);
}

void CWnd::SetTimer(UINT id, UINT periodMs) { Messages().SetTimer(m_hWnd, id, periodMs); }
void CWnd::KillTimer(UINT id) { Messages().KillTimer(m_hWnd, id); }
void CWnd::RestTimer(UINT id, UINT ticks) { Messages().RestTimer(m_hWnd, id, ticks); }
UINT CWnd::TicksLeftOut(UINT id) const { return Messages().TicksLeftOut(m_hWnd, id); }
UINT CWnd::TicksLeftOutSoFar(UINT id) const { return Messages().TicksLeftOutSoFar(m_hWnd, id); }
void CWnd::SetWindowText(const std::string& text) { Desktop().SetWindowText(m_hWnd, text); }
std::string CWnd::GetWindowText() const { return Desktop().WindowText(m_hWnd); }
CRect CWnd::GetWindowRect() const { return Desktop().WindowRect(m_hWnd); }

// A window at (100, 50, 164, 82) gives (0, 0, 64, 32).
CRect CWnd::GetClientRect() const {
    const CRect rc = GetWindowRect();
    return {0, 0, rc.Width(), rc.Height()};
}

// The program's windows that draw have no border or caption, so the client origin
// is the window's top-left corner.
CPoint CWnd::ScreenToClient(CPoint pt) const {
    const CRect rc = GetWindowRect();
    return {pt.x - rc.left, pt.y - rc.top};
}

CPoint CWnd::ClientToScreen(CPoint pt) const {
    const CRect rc = GetWindowRect();
    return {pt.x + rc.left, pt.y + rc.top};
}

void CWnd::SetWindowPos(ZPlace after, int32_t x, int32_t y, int32_t cx, int32_t cy, UINT flags) {
    Desktop().SetWindowPos(m_hWnd, after, x, y, cx, cy, flags);
}

void CWnd::MoveWindow(int32_t x, int32_t y, int32_t cx, int32_t cy, BOOL bRepaint) {
    Desktop().SetWindowPos(m_hWnd, ZPlace::Unchanged, x, y, cx, cy, SWP_NOZORDER | SWP_NOACTIVATE);
    if (bRepaint) Invalidate();
}

void CWnd::ShowWindow(int cmd) { Desktop().ShowWindow(m_hWnd, cmd); }
void CWnd::EnableWindow(BOOL bEnable) { Desktop().EnableWindow(m_hWnd, bEnable != FALSE); }
void CWnd::Invalidate() { Messages().InvalidateWindow(m_hWnd); }

HWND CWnd::SetCapture() {
    const HWND previous = Desktop().Capture();
    Desktop().SetCapture(m_hWnd);
    return previous;
}

BOOL CWnd::SetForegroundWindow() { return Desktop().SetForeground(m_hWnd) ? TRUE : FALSE; }

int CWnd::SetWindowRgn(CRgn&& rgn, BOOL bRedraw) {
    if (!rgn.IsValid()) return 0;
    const CRect rc = GetWindowRect();
    // The mask is cut to the present size, so resize the window before setting a larger shape.
    Desktop().SetWindowShape(m_hWnd, rgn.Mask().Clipped(rc.Width(), rc.Height()));
    if (bRedraw) Invalidate();
    return 1;
}

// Only the outermost one checks the size, so nested drawing never loses the picture. A changed
// size starts a new white picture; otherwise the earlier drawing stays.
CClientDC::CClientDC(CWnd* wnd) : m_wnd(wnd) {
    if (m_wnd->m_nDrawDepth++ == 0) {
        const CRect rc = m_wnd->GetClientRect();
        if (m_wnd->m_picture.Width() != rc.Width() || m_wnd->m_picture.Height() != rc.Height())
            m_wnd->m_picture = CSurface(rc.Width(), rc.Height(), 0x00FFFFFF);
    }
}

// The depth drops first, even if the window was destroyed while drawing; then nothing is shown.
// With a nested one it goes 2, 1, 0 and presents once, at 0.
CClientDC::~CClientDC() {
    if (--m_wnd->m_nDrawDepth == 0 && m_wnd->m_hWnd != nullptr)
        Desktop().PresentSurface(m_wnd->m_hWnd, m_wnd->m_picture);
}
