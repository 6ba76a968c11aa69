// The program's resource and command ids and its tick, each written once. The C++
// and the Windows resource script (platform/win32/peepkin.rc) both include this
// file, so the ids the script names are plain macros; what only the C++ needs
// sits below RC_INVOKED, which the resource compiler defines.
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
#include "platform/framework/types.h"

// The images, named by what they show. The Starry Night, Star and Pink & Snow
// eyes share one set of eyeballs; the looks differ in their lids and pupils.
inline constexpr int IDB_LIDMASK1 = 129;
inline constexpr int IDB_LIDMASK2 = 132;
inline constexpr int IDB_LIDMASK3 = 134;
inline constexpr int IDB_EYES_OPEN = 138;
inline constexpr int IDB_EYES_FRAME1 = 130;
inline constexpr int IDB_EYES_FRAME2 = 133;
inline constexpr int IDB_EYES_FRAME3 = 135;
inline constexpr int IDB_EYES_SHUT = 137;
inline constexpr int IDB_MONO_OPEN = 150;
inline constexpr int IDB_MONO_FRAME1 = 145;
inline constexpr int IDB_MONO_FRAME2 = 146;
inline constexpr int IDB_MONO_FRAME3 = 148;
inline constexpr int IDB_MONO_SHUT = 149;
inline constexpr int IDB_SALMON_OPEN = 166;
inline constexpr int IDB_SALMON_FRAME1 = 199;
inline constexpr int IDB_SALMON_FRAME2 = 198;
inline constexpr int IDB_SALMON_FRAME3 = 197;
inline constexpr int IDB_SALMON_SHUT = 196;
inline constexpr int IDB_STARRY_LID1 = 178;
inline constexpr int IDB_STARRY_LID2 = 179;
inline constexpr int IDB_STARRY_LID3 = 180;
inline constexpr int IDB_STARRY_LIDSHUT = 181;
inline constexpr int IDB_STAR_LID1 = 186;
inline constexpr int IDB_STAR_LID2 = 187;
inline constexpr int IDB_STAR_LID3 = 185;
inline constexpr int IDB_STAR_LIDSHUT = 184;
inline constexpr int IDB_SALMON_LID1 = 169;
inline constexpr int IDB_SALMON_LID2 = 170;
inline constexpr int IDB_SALMON_LID3 = 171;
inline constexpr int IDB_SALMON_LIDSHUT = 173;
inline constexpr int IDB_PLAIN_LID = 172;  // Monochrome and Pink & Snow, every frame
inline constexpr int IDB_PUPIL_STARRYNIGHT = 151;
inline constexpr int IDB_PUPIL_STAR = 140;
inline constexpr int IDB_PUPIL_SALMONPINK = 175;
inline constexpr int IDB_PUPIL_MONOCHROME = 139;
inline constexpr int IDB_PUPIL_PINKSNOW = 141;

// The eyes window's one timer: its id and its period, the tick.
inline constexpr UINT IDT_TICK = 0;
inline constexpr UINT TICK_PERIOD_MS = 50;
#endif
