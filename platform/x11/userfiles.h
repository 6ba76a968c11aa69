// The per-user places of the Linux program: the settings directory and the
// language of the user's locale. Plain POSIX, no X.
#pragma once

#include <cstdint>
#include <string>

// $XDG_CONFIG_HOME/peepkin/fileName, else ~/.config/peepkin/fileName.
std::string SettingsFilePath(const std::string& fileName);

// Creates the directories leading to path (not path itself), each new one 0700.
bool MakeParentDirectories(const std::string& path);

class CProfileFiles;
// The profile engine's files for the settings: POSIX files whose folders a save
// makes when they are missing.
CProfileFiles& UserProfileFiles();

// 0x0411 when the locale's primary language is Japanese, else 0x0409; the locale
// is the first set of LC_ALL, LC_MESSAGES and LANG.
uint32_t LocaleLanguageId();
