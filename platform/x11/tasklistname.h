// The window class by which the program finds its task list window (the
// helper program peepkin-tasklist sets it).
#pragma once

inline constexpr const char* kTaskListWindowClass = "peepkin-tasklist";
