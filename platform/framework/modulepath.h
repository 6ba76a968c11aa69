// Where a file beside the executable lives, worked out from the executable's path
// the way the program always has: keep everything up to the last backslash, drop
// anything up to a double quote, append the name. The search goes character by
// character, so the second byte of a double-byte character is never taken for a
// backslash or a quote.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

// isLeadByte tells whether a byte starts a double-byte character in the system's
// ANSI code page; null for a single-byte code page.
std::string PathBesideModule(const std::string& modulePath, const std::string& fileName,
                             bool (*isLeadByte)(unsigned char));

// Lead bytes of code page 932 (Japanese).
bool IsLeadByte932(unsigned char c);

// The whole path of the executable from a call like GetModuleFileNameA, which
// writes at most size bytes and returns how many it wrote: size itself when the
// path was cut (and then perhaps without a terminating NUL), 0 on failure. The
// buffer grows until the path fits, so the file beside the executable is never
// looked for in a folder cut short. Empty on failure.
std::string WholeModulePath(const std::function<uint32_t(char* buffer, uint32_t size)>& getModuleFileName);
