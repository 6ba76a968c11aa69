// The program's own windows: created by the system, handled by their CWnd.
//
// Every message of such a window goes to its CWnd once. A window is attached to
// its object the moment the system makes it (a CBT hook), so the object hears
// the creation's own messages too (its first WM_MOVE among them). Dialogs come
// from their templates in the resources; they are subclassed at that moment, and
// the dialog manager's class procedure is what Default() reaches, so the dialog
// manager never handles a message that the CWnd handled (a close request becomes
// the framework's Cancel once, never also the dialog manager's IDCANCEL).
#include <unordered_map>

#include "platform/win32/units.h"
#include "platform/win32/wide.h"
#include "platform/win32/win32desktop.h"
#include "platform/win32/winapi.h"

namespace {

// The object whose window is being created, and the class it is made of.
struct CCreation {
    CWnd* wnd;
    std::wstring className;
    bool bDialog;
};
CCreation* s_pCreation = nullptr;  // the program runs on one thread

constexpr UINT kDpiChanged = 0x02E0;  // WM_DPICHANGED

// The dialog manager's class procedure of each of the program's dialogs.
std::unordered_map<HWND, WNDPROC>& DialogProcs() {
    static std::unordered_map<HWND, WNDPROC> procs;
    return procs;
}

LRESULT CALLBACK OwnWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    // Sent to every top-level window when a monitor comes, goes, moves or
    // changes its resolution or scale, or the work area changes.
    if (message == WM_DISPLAYCHANGE || message == WM_SETTINGCHANGE || message == kDpiChanged)
        ForgetMonitors();
    if (HearForTimers(hwnd, message, wParam)) return DefWindowProcW(hwnd, message, wParam, lParam);
    CWnd* wnd = CWnd::FromHandlePermanent(hwnd);
    if (wnd == nullptr) return DefWindowProcW(hwnd, message, wParam, lParam);
    // The scale stays that of the start (units.cpp): neither the dialog manager
    // nor anyone else resizes the windows for a monitor of another DPI.
    if (message == kDpiChanged) return 0;
    lParam = MessageToUnits(message, lParam);
    // The framework's own windows are told what they were created with.
    if (message == WM_CREATE && DialogProcs().count(hwnd) == 0)
        lParam = reinterpret_cast<LPARAM>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams);
    const LRESULT result = wnd->WindowProc(message, wParam, lParam);
    TimerHandled(hwnd, message, wParam);
    if (message == WM_NCDESTROY) {
        DialogProcs().erase(hwnd);
        wnd->Detach();
    }
    return result;
}

// Everything of a dialog is handled by its subclass; what reaches the dialog
// procedure is the default handling, which the dialog manager then does.
INT_PTR CALLBACK DialogManagerProc(HWND, UINT, WPARAM, LPARAM) { return FALSE; }

LRESULT CALLBACK CatchCreation(int code, WPARAM wParam, LPARAM lParam) {
    if (code == HCBT_CREATEWND && s_pCreation != nullptr) {
        const HWND hwnd = reinterpret_cast<HWND>(wParam);
        wchar_t name[64] = {};
        GetClassNameW(hwnd, name, 64);
        // Only the window asked for: not a child control, not the IME's window.
        if (lstrcmpiW(name, s_pCreation->className.c_str()) == 0) {
            CCreation& creation = *s_pCreation;
            s_pCreation = nullptr;
            creation.wnd->Attach(hwnd);
            if (creation.bDialog)
                DialogProcs()[hwnd] = reinterpret_cast<WNDPROC>(
                    SetWindowLongPtrW(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&OwnWindowProc)));
        }
    }
    return CallNextHookEx(nullptr, code, wParam, lParam);
}

// A class of the program's own: no class style, cursor, background or icon.
void RegisterOwnClass(const std::wstring& name) {
    const HINSTANCE instance = GetModuleHandleW(nullptr);
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    if (GetClassInfoExW(instance, name.c_str(), &wc)) return;
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = OwnWindowProc;
    wc.hInstance = instance;
    wc.lpszClassName = name.c_str();
    RegisterClassExW(&wc);
}

}  // namespace

HWND CWin32Desktop::CreateOwnWindow(CWnd& wnd, const CWindowSpec& spec) {
    const HINSTANCE instance = GetModuleHandleW(nullptr);
    const bool bDialog = spec.dialog != nullptr;
    const std::wstring className = bDialog ? L"#32770" : WideFromUtf8(spec.className);
    if (!bDialog) RegisterOwnClass(className);

    CCreation creation{&wnd, className, bDialog};
    CCreation* const outer = s_pCreation;
    s_pCreation = &creation;
    const HHOOK hook = SetWindowsHookExW(WH_CBT, CatchCreation, nullptr, GetCurrentThreadId());
    HWND hwnd = nullptr;
    if (bDialog) {
        // The template's own resource: style, size, caption, font and texts.
        hwnd =
            CreateDialogParamW(instance, MAKEINTRESOURCEW(spec.dialog->id), spec.owner, DialogManagerProc, 0);
        // The dialog class has no icon of its own: the program's (icon 1 of
        // peepkin.rc) stands for the box wherever the system shows a window's.
        if (hwnd != nullptr) {
            for (const auto& [kind, metric] :
                 {std::pair{ICON_BIG, SM_CXICON}, std::pair{ICON_SMALL, SM_CXSMICON}}) {
                const int size = GetSystemMetrics(metric);
                if (HANDLE icon =
                        LoadImageW(instance, MAKEINTRESOURCEW(1), IMAGE_ICON, size, size, LR_SHARED))
                    ::SendMessageW(hwnd, WM_SETICON, kind, reinterpret_cast<LPARAM>(icon));
            }
        }
    } else {
        const CRect r = Win32Scale().RectToDevice(spec.rect);
        hwnd = CreateWindowExW(spec.exStyle, className.c_str(), WideFromUtf8(spec.title).c_str(), spec.style,
                               r.left, r.top, r.Width(), r.Height(), spec.owner, nullptr, instance,
                               const_cast<CWindowSpec*>(&spec));
    }
    if (hook != nullptr) UnhookWindowsHookEx(hook);
    s_pCreation = outer;
    return hwnd;
}

void CWin32Desktop::DestroyOwnWindow(HWND hwnd) {
    ::DestroyWindow(hwnd);
    // A window that was already gone never said WM_NCDESTROY to its object.
    if (CWnd* wnd = CWnd::FromHandlePermanent(hwnd)) wnd->Detach();
    DialogProcs().erase(hwnd);
}

LRESULT CWin32Desktop::DefWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    lParam = MessageToDevice(message, lParam);
    const auto dialog = DialogProcs().find(hwnd);
    if (dialog != DialogProcs().end()) return CallWindowProcW(dialog->second, hwnd, message, wParam, lParam);
    // The framework's WM_CREATE carries the window's description, not the system's.
    if (message == WM_CREATE) return 0;
    return DefWindowProcW(hwnd, message, wParam, lParam);
}

void CWin32Desktop::SetWindowText(HWND hwnd, const std::string& text) {
    SetWindowTextW(hwnd, WideFromUtf8(text).c_str());
}

void CWin32Desktop::SetWindowPos(HWND hwnd, ZPlace after, int32_t x, int32_t y, int32_t cx, int32_t cy,
                                 UINT flags) {
    HWND insertAfter = nullptr;
    switch (after) {
        case ZPlace::Unchanged: flags |= SWP_NOZORDER; break;
        case ZPlace::Top: insertAfter = HWND_TOP; break;
        case ZPlace::TopMost: insertAfter = HWND_TOPMOST; break;
        case ZPlace::NoTopMost: insertAfter = HWND_NOTOPMOST; break;
    }
    const CDisplayScale& scale = Win32Scale();
    ::SetWindowPos(hwnd, insertAfter, scale.ToDevice(x), scale.ToDevice(y), scale.ToDevice(cx),
                   scale.ToDevice(cy), flags);
}

// The shape was computed by the framework as pixels; the region is made of one
// rectangle per run of set pixels, so it is the same shape on every back end,
// each pixel a block of the screen's at a scale.
void CWin32Desktop::SetWindowShape(HWND hwnd, const CPixelMask& mask) {
    HRGN shape = CreateRectRgn(0, 0, 0, 0);
    if (shape == nullptr) return;
    const CDisplayScale& scale = Win32Scale();
    for (const CRect& run : mask.Runs()) {
        const CRect r = scale.RectToDevice(run);
        if (HRGN part = CreateRectRgn(r.left, r.top, r.right, r.bottom)) {
            CombineRgn(shape, shape, part, RGN_OR);
            DeleteObject(part);
        }
    }
    // The window owns the region from here on.
    if (!SetWindowRgn(hwnd, shape, TRUE)) DeleteObject(shape);
}

// The picture's words are B, G, R, 0 in memory: a top-down 32-bit DIB as it is,
// widened to the scale (an enlargement repeats each pixel: crisp blocks).
void CWin32Desktop::PresentSurface(HWND hwnd, const CSurface& surface) {
    if (surface.IsEmpty()) return;
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = surface.Width();
    info.bmiHeader.biHeight = -surface.Height();
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    const HDC dc = GetDC(hwnd);
    if (dc == nullptr) return;
    const CSize size = Win32Scale().SizeToDevice({surface.Width(), surface.Height()});
    SetStretchBltMode(dc, COLORONCOLOR);
    StretchDIBits(dc, 0, 0, size.cx, size.cy, 0, 0, surface.Width(), surface.Height(),
                  surface.Pixels().data(), &info, DIB_RGB_COLORS, SRCCOPY);
    ReleaseDC(hwnd, dc);
}

// Every paint of the program's windows draws the whole picture, so there is
// nothing to erase first.
void CWin32Desktop::InvalidateWindow(HWND hwnd) { InvalidateRect(hwnd, nullptr, FALSE); }
void CWin32Desktop::ValidateWindow(HWND hwnd) { ValidateRect(hwnd, nullptr); }
void CWin32Desktop::EnableWindow(HWND hwnd, bool bEnable) { ::EnableWindow(hwnd, bEnable ? TRUE : FALSE); }
HWND CWin32Desktop::ActiveWindow() { return GetActiveWindow(); }
void CWin32Desktop::SetCapture(HWND hwnd) { ::SetCapture(hwnd); }
void CWin32Desktop::ReleaseCapture() { ::ReleaseCapture(); }
HWND CWin32Desktop::Capture() { return GetCapture(); }
