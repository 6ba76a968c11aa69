/*
 * Converts text both ways in two system calls: the first only measures, the second fills a string
 * of that size.
 */
#include "platform/win32/wide.h"

#include "platform/win32/winapi.h"

std::wstring WideFromUtf8(const std::string& text) {
    // The system call fails on a length of zero, so empty text never reaches it.
    if (text.empty()) return {};
    const int n = MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    std::wstring wide(static_cast<size_t>(n), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), wide.data(), n);
    return wide;
}

std::string Utf8FromWide(const wchar_t* text, int length) {
    if (text == nullptr || length == 0) return {};
    // At length -1 the count includes the terminating zero: L"ab" measures 3 bytes and is returned
    // as 2.
    const int n = WideCharToMultiByte(CP_UTF8, 0, text, length, nullptr, 0, nullptr, nullptr);
    if (n <= 0) return {};
    std::string utf8(static_cast<size_t>(n), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text, length, utf8.data(), n, nullptr, nullptr);
    if (length < 0 && !utf8.empty()) utf8.pop_back();  // the terminating zero came along
    return utf8;
}
