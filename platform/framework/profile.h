// The portable profile (INI) file engine, used by the back ends that have no
// profile functions of their own (the simulated desktop, X11). The Win32 back end
// uses the system's functions instead; both read and write the same files.
#pragma once

#include <cstddef>
#include <string>

// Longest value a read returns, as with a 256-byte buffer.
inline constexpr size_t kProfileValueMax = 255;

// The value of key in section of the file at path, cut to kProfileValueMax
// characters, or def (cut the same way) when the file, the section or the key is
// missing. Section and key names match regardless of ASCII case.
std::string ReadProfileString(const std::string& section, const std::string& key, const std::string& def,
                              const std::string& path);

// Sets key in section to value: replaces the key's value where it exists,
// otherwise adds the key to the section, the section to the file, or creates the
// file. Every other byte of the file stays as it was. The file is replaced
// atomically, so a failed write leaves the old file whole; a symbolic link is
// written through. Returns whether the file now holds the value: false also for
// an empty name, a name holding '=', '[', ']', a line end or NUL, a key starting
// with ';', and a value with a CR, NUL or LF anywhere but at its end.
bool WriteProfileString(const std::string& section, const std::string& key, const std::string& value,
                        const std::string& path);
