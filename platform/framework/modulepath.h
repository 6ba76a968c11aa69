// Where a file beside the executable lives, worked out from the executable's path
// the way the program always has: keep everything up to the last backslash, drop
// anything up to a double quote, append the name. The search goes character by
// character, so the second byte of a double-byte character is never taken for a
// backslash or a quote.
#pragma once

#include <string>

// isLeadByte tells whether a byte starts a double-byte character in the system's
// ANSI code page; null for a single-byte code page.
std::string PathBesideModule(const std::string& modulePath, const std::string& fileName,
                             bool (*isLeadByte)(unsigned char));

// Lead bytes of code page 932 (Japanese).
bool IsLeadByte932(unsigned char c);
