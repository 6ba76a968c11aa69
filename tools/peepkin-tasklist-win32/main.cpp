// peepkin-tasklist.exe: the task list the eyes bring up next to the cursor on a
// Windows that has no task list program of its own. A list of the windows a
// taskbar shows; Switch To activates the chosen one and ends the list, End Task
// asks it to close, Cancel (or Escape, or a close request) ends the list. Its
// window has the class by which the eyes find a task list, so they place it,
// keep off it and close it on Quit as the system's own.
#define WIN32_LEAN_AND_MEAN
#define NOMINMAX
#include <windows.h>

#include <string>
#include <utility>
#include <vector>

namespace {

constexpr wchar_t kClass[] = L"MSTaskSwWClass";
constexpr wchar_t kTitle[] = L"Task List";
constexpr int kWidth = 300;  // as the eyes place it
constexpr int kHeight = 200;

// The dialog keys give IDOK for Enter and IDCANCEL for Escape.
enum : int { kList = 100, kSwitchTo = IDOK, kEndTask = 101, kCancel = IDCANCEL };
constexpr UINT_PTR kRefreshTimer = 1;
constexpr UINT kRefreshMs = 500;  // windows come and go: the list follows

// Layout, in pixels at 96 dots per inch.
constexpr int kMargin = 8;
constexpr int kButtonWidth = 88;
constexpr int kButtonHeight = 26;

struct CTaskList {
    HWND window = nullptr;
    HWND list = nullptr;
    HWND buttons[3] = {};
    HFONT font = nullptr;
    std::vector<std::pair<HWND, std::wstring>> rows;  // the listed windows, in the list's order
};

CTaskList g_tasks;

std::wstring TitleOf(HWND hwnd) {
    const int length = GetWindowTextLengthW(hwnd);
    if (length <= 0) return {};
    std::wstring text(static_cast<size_t>(length) + 1, L'\0');
    text.resize(static_cast<size_t>(GetWindowTextW(hwnd, text.data(), length + 1)));
    return text;
}

bool IsClass(HWND hwnd, const wchar_t* name) {
    wchar_t cls[64] = {};
    GetClassNameW(hwnd, cls, 64);
    return lstrcmpiW(cls, name) == 0;
}

// The windows a taskbar shows: visible, titled, not owned (unless they ask for
// a button), not tool windows; neither the shell's own windows nor this list.
bool IsListed(HWND hwnd) {
    if (hwnd == g_tasks.window || !IsWindowVisible(hwnd)) return false;
    const LONG_PTR exStyle = GetWindowLongPtrW(hwnd, GWL_EXSTYLE);
    if ((exStyle & WS_EX_TOOLWINDOW) != 0) return false;
    if (GetWindow(hwnd, GW_OWNER) != nullptr && (exStyle & WS_EX_APPWINDOW) == 0) return false;
    if (IsClass(hwnd, L"Shell_TrayWnd") || IsClass(hwnd, L"Progman")) return false;
    return GetWindowTextLengthW(hwnd) > 0;
}

std::vector<std::pair<HWND, std::wstring>> ListedWindows() {
    std::vector<std::pair<HWND, std::wstring>> rows;
    EnumWindows(
        [](HWND hwnd, LPARAM lp) -> BOOL {
            if (IsListed(hwnd))
                reinterpret_cast<std::vector<std::pair<HWND, std::wstring>>*>(lp)->emplace_back(
                    hwnd, TitleOf(hwnd));
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&rows));
    return rows;
}

HWND Selected() {
    const LRESULT row = SendMessageW(g_tasks.list, LB_GETCURSEL, 0, 0);
    return row >= 0 && static_cast<size_t>(row) < g_tasks.rows.size()
               ? g_tasks.rows[static_cast<size_t>(row)].first
               : nullptr;
}

// Shows the windows as they are now, keeping the chosen one chosen; an
// unchanged list is left alone, so that it does not flicker.
void Refresh() {
    auto rows = ListedWindows();
    if (rows == g_tasks.rows) return;
    const HWND selected = Selected();
    SendMessageW(g_tasks.list, WM_SETREDRAW, FALSE, 0);
    SendMessageW(g_tasks.list, LB_RESETCONTENT, 0, 0);
    int select = 0;
    for (size_t i = 0; i < rows.size(); ++i) {
        SendMessageW(g_tasks.list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(rows[i].second.c_str()));
        if (rows[i].first == selected) select = static_cast<int>(i);
    }
    if (!rows.empty()) SendMessageW(g_tasks.list, LB_SETCURSEL, static_cast<WPARAM>(select), 0);
    SendMessageW(g_tasks.list, WM_SETREDRAW, TRUE, 0);
    InvalidateRect(g_tasks.list, nullptr, TRUE);
    g_tasks.rows = std::move(rows);
    EnableWindow(g_tasks.buttons[0], !g_tasks.rows.empty());
    EnableWindow(g_tasks.buttons[1], !g_tasks.rows.empty());
}

void SwitchTo() {
    const HWND target = Selected();
    if (target == nullptr) return;
    if (IsIconic(target)) ShowWindow(target, SW_RESTORE);
    SetForegroundWindow(target);
    DestroyWindow(g_tasks.window);
}

// Asked, never forced: the program may want to save its work first. Posted, so
// that a program that does not answer does not hold up the list.
void EndTask() {
    if (const HWND target = Selected()) PostMessageW(target, WM_CLOSE, 0, 0);
}

int Scaled(int pixels) {
    const HDC screen = GetDC(nullptr);
    const int dpi = screen != nullptr ? GetDeviceCaps(screen, LOGPIXELSY) : 96;
    if (screen != nullptr) ReleaseDC(nullptr, screen);
    return MulDiv(pixels, dpi, 96);
}

// The list above, the three buttons in a row along the bottom.
void Layout(int width, int height) {
    const int margin = Scaled(kMargin), buttonWidth = Scaled(kButtonWidth),
              buttonHeight = Scaled(kButtonHeight);
    MoveWindow(g_tasks.list, margin, margin, width - 2 * margin, height - 3 * margin - buttonHeight, TRUE);
    const int gap = (width - 2 * margin - 3 * buttonWidth) / 2;
    for (int i = 0; i < 3; ++i)
        MoveWindow(g_tasks.buttons[i], margin + i * (buttonWidth + gap), height - margin - buttonHeight,
                   buttonWidth, buttonHeight, TRUE);
}

HWND Child(HWND parent, const wchar_t* cls, const wchar_t* text, DWORD style, int id) {
    const HWND child = CreateWindowExW(cls == std::wstring(L"LISTBOX") ? WS_EX_CLIENTEDGE : 0, cls, text,
                                       WS_CHILD | WS_VISIBLE | WS_TABSTOP | style, 0, 0, 0, 0, parent,
                                       reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)),
                                       GetModuleHandleW(nullptr), nullptr);
    SendMessageW(child, WM_SETFONT, reinterpret_cast<WPARAM>(g_tasks.font), FALSE);
    return child;
}

LRESULT CALLBACK WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_CREATE:
            g_tasks.window = hwnd;
            g_tasks.list =
                Child(hwnd, L"LISTBOX", L"", LBS_NOTIFY | LBS_NOINTEGRALHEIGHT | WS_VSCROLL, kList);
            g_tasks.buttons[0] = Child(hwnd, L"BUTTON", L"Switch To", BS_DEFPUSHBUTTON, kSwitchTo);
            g_tasks.buttons[1] = Child(hwnd, L"BUTTON", L"End Task", BS_PUSHBUTTON, kEndTask);
            g_tasks.buttons[2] = Child(hwnd, L"BUTTON", L"Cancel", BS_PUSHBUTTON, kCancel);
            Refresh();
            SetTimer(hwnd, kRefreshTimer, kRefreshMs, nullptr);
            return 0;
        case WM_SIZE: Layout(LOWORD(lParam), HIWORD(lParam)); return 0;
        case WM_TIMER: Refresh(); return 0;
        case WM_ACTIVATE:
            if (LOWORD(wParam) != WA_INACTIVE) SetFocus(g_tasks.list);
            return 0;
        case WM_COMMAND:
            switch (LOWORD(wParam)) {
                case kSwitchTo: SwitchTo(); return 0;
                case kEndTask: EndTask(); return 0;
                case kCancel: DestroyWindow(hwnd); return 0;
                case kList:
                    if (HIWORD(wParam) == LBN_DBLCLK) SwitchTo();
                    return 0;
            }
            break;
        case WM_DESTROY: PostQuitMessage(0); return 0;
    }
    return DefWindowProcW(hwnd, message, wParam, lParam);
}

}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, LPWSTR, int show) {
    // Drawn at the screen's own pixels, as the eyes that place it count them.
    SetProcessDPIAware();
    NONCLIENTMETRICSW metrics{};
    metrics.cbSize = sizeof metrics;
    g_tasks.font = SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0)
                       ? CreateFontIndirectW(&metrics.lfMessageFont)
                       : static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));

    WNDCLASSW wc{};
    wc.lpfnWndProc = WindowProc;
    wc.hInstance = instance;
    wc.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
    wc.hIcon = LoadIconW(instance, MAKEINTRESOURCEW(1));
    wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    wc.lpszClassName = kClass;
    if (RegisterClassW(&wc) == 0) return 1;
    const HWND window = CreateWindowExW(
        0, kClass, kTitle, WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX, CW_USEDEFAULT,
        CW_USEDEFAULT, Scaled(kWidth), Scaled(kHeight), nullptr, nullptr, instance, nullptr);
    if (window == nullptr) return 1;
    ShowWindow(window, show);
    UpdateWindow(window);

    MSG msg;
    while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
        // Tab moves between the controls, Enter switches, Escape cancels.
        if (IsDialogMessageW(window, &msg)) continue;
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
    return static_cast<int>(msg.wParam);
}
