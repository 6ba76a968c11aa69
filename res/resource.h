// The program's resource and command ids and its tick, each written once. The C++
// and the Windows resource script (platform/win32/peepkin.rc) both include this
// file, so the ids are plain macros; what only the C++ needs sits below
// RC_INVOKED, which the resource compiler defines.
#pragma once

// Dialog templates, the menu and the string.
#define IDD_EYES 100
#define IDS_EYES_TITLE 103
#define IDR_CONTEXTMENU 141
#define IDD_ABOUT 150

// Commands of the context menu, an English and a Japanese id for each.
#define ID_QUIT 32772
#define ID_TOPMOST 32773
#define ID_ABOUT 32775
#define ID_TOPMOST_JP 32784
#define ID_ABOUT_JP 32793
#define ID_QUIT_JP 32794
#define ID_LOOK_STARRYNIGHT 32822
#define ID_LOOK_STAR 32823
#define ID_LOOK_SALMONPINK 32824
#define ID_LOOK_STARRYNIGHT_JP 32827
#define ID_LOOK_STAR_JP 32828
#define ID_LOOK_SALMONPINK_JP 32829
#define ID_LOOK_MONOCHROME 32830
#define ID_LOOK_PINKSNOW 32831
#define ID_LOOK_MONOCHROME_JP 32832
#define ID_LOOK_PINKSNOW_JP 32833
#define ID_GOACTIVE 32834
#define ID_GOACTIVE_JP 32835
#define ID_TASKLIST_JP 32836
#define ID_TASKLIST 32837

#ifndef RC_INVOKED
#include "platform/framework/resources.h"
#include "platform/framework/types.h"

// The eyes window's one timer: its id and its period, the tick.
inline constexpr UINT IDT_TICK = 0;
inline constexpr UINT TICK_PERIOD_MS = 50;

// The templates, the string and the images, which the program hands to the
// framework when it starts.
const CResourceSet& ProgramResources();
#endif
