/* The floor for any 20 Hz pointer poller on Windows: a borderless 35x17 tool
 * window with a 50 ms timer that asks where the pointer is on every tick and
 * draws one ready-made 35x17 picture when it moved (and on WM_PAINT). The
 * system's own message loop and nothing else: nothing a poller could leave out.
 * usage: poller [X Y]   (the window's place, default 100 600) */
#include <stdlib.h>
#include <windows.h>

enum { kWidth = 35, kHeight = 17, kTimer = 1, kPeriodMs = 50 };

static HBITMAP s_picture;
static POINT s_last = {-100000, -100000};

/* Two white eyes with black pupils on grey: any picture will do, it is made once. */
static HBITMAP MakePicture(void) {
    static DWORD pixels[kWidth * kHeight];
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            const int ex = x < 18 ? 8 : 26, dx = x - ex, dy = y - 8;
            DWORD pixel = 0x808080;
            if (dx * dx + dy * dy <= 64) pixel = 0xFFFFFF;
            if (dx * dx + dy * dy <= 4) pixel = 0x000000;
            pixels[y * kWidth + x] = pixel;
        }
    }
    BITMAPINFO info = {0};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = kWidth;
    info.bmiHeader.biHeight = -kHeight;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    HDC screen = GetDC(NULL);
    HBITMAP bitmap = CreateDIBitmap(screen, &info.bmiHeader, CBM_INIT, pixels, &info, DIB_RGB_COLORS);
    ReleaseDC(NULL, screen);
    return bitmap;
}

static void Draw(HDC dc) {
    HDC source = CreateCompatibleDC(dc);
    HGDIOBJ old = SelectObject(source, s_picture);
    BitBlt(dc, 0, 0, kWidth, kHeight, source, 0, 0, SRCCOPY);
    SelectObject(source, old);
    DeleteDC(source);
}

static LRESULT CALLBACK WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_TIMER: {
            POINT pt;
            GetCursorPos(&pt);
            if (pt.x != s_last.x || pt.y != s_last.y) {
                s_last = pt;
                HDC dc = GetDC(hwnd);
                Draw(dc);
                ReleaseDC(hwnd, dc);
            }
            return 0;
        }
        case WM_PAINT: {
            PAINTSTRUCT ps;
            Draw(BeginPaint(hwnd, &ps));
            EndPaint(hwnd, &ps);
            return 0;
        }
        case WM_DESTROY: PostQuitMessage(0); return 0;
    }
    return DefWindowProcW(hwnd, message, wParam, lParam);
}

int main(int argc, char** argv) {
    const int wx = argc > 2 ? atoi(argv[1]) : 100, wy = argc > 2 ? atoi(argv[2]) : 600;
    s_picture = MakePicture();
    WNDCLASSW wc = {0};
    wc.lpfnWndProc = WindowProc;
    wc.hInstance = GetModuleHandleW(NULL);
    wc.lpszClassName = L"PeepkinPoller";
    if (s_picture == NULL || !RegisterClassW(&wc)) return 1;
    HWND hwnd =
        CreateWindowExW(WS_EX_TOOLWINDOW | WS_EX_TOPMOST, wc.lpszClassName, L"peepkin-poller",
                        WS_POPUP | WS_VISIBLE, wx, wy, kWidth, kHeight, NULL, NULL, wc.hInstance, NULL);
    if (hwnd == NULL) return 1;
    SetTimer(hwnd, kTimer, kPeriodMs, NULL);
    MSG msg;
    while (GetMessageW(&msg, NULL, 0, 0) > 0) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
    return 0;
}
