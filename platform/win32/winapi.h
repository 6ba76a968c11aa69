// The one way back-end files see the Windows API: our framework's headers first
// (they declare the message numbers and handle types with the system's own
// values), then <windows.h>, then away with the system's A/W name macros that
// would rename our framework's members of the same names.
#pragma once

#include "platform/framework/desktop.h"
#include "platform/framework/dialog.h"
#include "platform/framework/messages.h"
#include "platform/framework/region.h"
#include "platform/framework/surface.h"
#include "platform/framework/wnd.h"

#ifndef NOMINMAX
#define NOMINMAX
#endif
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#undef DefWindowProc
#undef DispatchMessage
#undef FindWindow
#undef GetMessage
#undef GetWindowText
#undef LoadString
#undef MessageBox
#undef PostMessage
#undef SendMessage
#undef SetWindowText
#undef WriteProfileString
