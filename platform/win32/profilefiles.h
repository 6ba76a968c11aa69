// The profile engine's files on Windows: read whole, and replaced through a
// temporary file beside them that is flushed to disk and then moved over the
// old one, so that a kill or a power cut during a save never leaves a torn
// file. Paths and the program's text are in the system's ANSI code page.
#pragma once

#include "platform/framework/profile.h"

CProfileFiles& Win32ProfileFiles();
