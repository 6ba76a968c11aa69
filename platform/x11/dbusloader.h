// The session bus's library, loaded when the eyes first want the bus: an X11
// session never needs it, and linked in it brings a dozen libraries of its own
// into every start. The program calls the library's functions by their own
// names; they forward to what was loaded.
#pragma once

inline constexpr const char* kDbusLibraryFile = "libdbus-1.so.3";

// Whether every function the eyes call was found in the library `file`. The
// first library that has them all stays loaded for the rest of the run; one
// that is missing, or lacks a function, leaves nothing behind.
bool LoadDbusLibrary(const char* file = kDbusLibraryFile);
