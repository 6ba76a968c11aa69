// The profile engine's files on a POSIX system: read whole, and replaced
// atomically through a temporary file beside them, so a failed write leaves the
// old file whole. A symbolic link is written through. Text is UTF-8 throughout.
#pragma once

#include <string>

#include "platform/framework/profile.h"

CProfileFiles& PosixProfileFiles();

// The engine over these files.
inline std::string ReadProfileString(const std::string& section, const std::string& key,
                                     const std::string& def, const std::string& path) {
    return ReadProfileString(section, key, def, path, PosixProfileFiles());
}
inline bool WriteProfileString(const std::string& section, const std::string& key, const std::string& value,
                               const std::string& path) {
    return WriteProfileString(section, key, value, path, PosixProfileFiles());
}
