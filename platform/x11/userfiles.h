// The per-user places of the Linux program: the single-instance lock, the
// settings directory, and the language of the user's locale. Plain POSIX, no X.
#pragma once

#include <cstdint>
#include <string>

// Takes the lock named name in the user's runtime directory ($XDG_RUNTIME_DIR, or
// a private directory of this user under /tmp) and keeps it for the life of the
// process. Returns false only when another process holds it; any other failure
// lets the program run, as a failed named object would.
bool TakeUserLock(const std::string& name);

// $XDG_CONFIG_HOME/peepkin/fileName, else ~/.config/peepkin/fileName.
std::string SettingsFilePath(const std::string& fileName);

// Creates the directories leading to path (not path itself), each new one 0700.
bool MakeParentDirectories(const std::string& path);

// 0x0411 when the locale's primary language is Japanese, else 0x0409; the locale
// is the first set of LC_ALL, LC_MESSAGES and LANG.
uint32_t LocaleLanguageId();
