; The Windows installer: a per-user install that needs no administrator rights.
;   makensis -DVERSION=1.2.0 -DEXE=peepkin.exe -DTASKLIST=peepkin-tasklist.exe -DICON=peepkin.ico
;            -DOUTFILE=setup.exe peepkin.nsi
; (cmake/win32-packages.cmake runs it so).
; It puts peepkin.exe and its task list into the user's programs folder, a
; Start-menu entry, and on request a value that starts Peepkin with Windows; its
; uninstaller takes all of that away again, the settings file beside the program
; with it.
;
; Silent use: setup.exe /S [/AUTOSTART] [/D=folder] installs (the /D folder
; last on the line, unquoted), uninstall.exe /S removes.
; The program is 64-bit; so is its installer (and the Wine of the tests).
Target amd64-unicode
RequestExecutionLevel user
SetCompressor /SOLID lzma

!include "MUI2.nsh"
!include "FileFunc.nsh"

!ifndef VERSION
  !error "makensis -DVERSION=x.y.z"
!endif
!ifndef EXE
  !error "makensis -DEXE=path\peepkin.exe"
!endif
!ifndef TASKLIST
  !error "makensis -DTASKLIST=path\peepkin-tasklist.exe"
!endif
!ifndef ICON
  !error "makensis -DICON=path\peepkin.ico"
!endif
!ifndef OUTFILE
  !define OUTFILE "peepkin-${VERSION}-setup.exe"
!endif

!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Peepkin"
!define RUN_KEY "Software\Microsoft\Windows\CurrentVersion\Run"
; The eyes' window: its class and the title a second copy looks for.
!define EYES_CLASS "#32770"
!define EYES_TITLE "Peepkin for Win95!"

Name "Peepkin"
OutFile "${OUTFILE}"
; $LOCALAPPDATA\Programs is where Windows keeps programs installed for one user;
; the user may write there, so the settings file beside peepkin.exe can be saved.
InstallDir "$LOCALAPPDATA\Programs\Peepkin"
InstallDirRegKey HKCU "${UNINSTALL_KEY}" "InstallLocation"
VIProductVersion "${VERSION}.0"
VIAddVersionKey "ProductName" "Peepkin"
VIAddVersionKey "ProductVersion" "${VERSION}"
VIAddVersionKey "FileVersion" "${VERSION}"
VIAddVersionKey "FileDescription" "Peepkin installer"
VIAddVersionKey "CompanyName" "Peepkin developers"
VIAddVersionKey "LegalCopyright" "Copyright (C) the Peepkin developers."

!define MUI_ICON "${ICON}"
!define MUI_UNICON "${ICON}"
!define MUI_COMPONENTSPAGE_NODESC
!define MUI_FINISHPAGE_RUN "$INSTDIR\peepkin.exe"
!define MUI_FINISHPAGE_RUN_TEXT "Start Peepkin now"
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_COMPONENTS
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "English"

; The program's own task list's window, of the system's task list class.
!define TASKLIST_CLASS "MSTaskSwWClass"

; Asks the running eyes, if any, to quit as their menu's Quit does (they save
; their place), and waits up to five seconds for them to go, so that the
; program's file can be replaced or removed.
!macro QuitRunningEyesFunction un
  Function ${un}QuitRunningEyes
    StrCpy $1 0
    loop:
      FindWindow $0 "${EYES_CLASS}" "${EYES_TITLE}"
      StrCmp $0 0 gone
      IntCmp $1 0 0 asked asked
        SendMessage $0 ${WM_CLOSE} 0 0
      asked:
      IntOp $1 $1 + 1
      IntCmp $1 25 gone
      Sleep 200
      Goto loop
    gone:
    ; The program's task list, if open, goes too: its file is replaced or removed.
    FindWindow $0 "${TASKLIST_CLASS}" ""
    StrCmp $0 0 +3
      SendMessage $0 ${WM_CLOSE} 0 0
      StrCpy $1 1
    ; The window goes first, the process a moment later.
    IntCmp $1 0 +2
      Sleep 500
  FunctionEnd
!macroend
!insertmacro QuitRunningEyesFunction ""
!insertmacro QuitRunningEyesFunction "un."

Section "Peepkin" SecProgram
  SectionIn RO
  SetShellVarContext current
  Call QuitRunningEyes
  SetOutPath "$INSTDIR"
  File "/oname=peepkin.exe" "${EXE}"
  ; Show Task List starts it where Windows has no task list program.
  File "/oname=peepkin-tasklist.exe" "${TASKLIST}"
  WriteUninstaller "$INSTDIR\uninstall.exe"
  CreateShortCut "$SMPROGRAMS\Peepkin.lnk" "$INSTDIR\peepkin.exe"
  ; Apps & features lists it for this user, with its own uninstaller.
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayName" "Peepkin"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "Publisher" "Peepkin developers"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\peepkin.exe"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
  WriteRegStr HKCU "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoRepair" 1
  ; Not chosen this time: an earlier install's value goes.
  DeleteRegValue HKCU "${RUN_KEY}" "Peepkin"
SectionEnd

Section /o "Start Peepkin with Windows" SecAutostart
  WriteRegStr HKCU "${RUN_KEY}" "Peepkin" '"$INSTDIR\peepkin.exe"'
SectionEnd

; /AUTOSTART on the command line chooses the value, for a silent install.
Function .onInit
  ${GetParameters} $0
  ClearErrors
  ${GetOptions} $0 "/AUTOSTART" $1
  IfErrors +2
  SectionSetFlags ${SecAutostart} ${SF_SELECTED}
FunctionEnd

Section "Uninstall"
  SetShellVarContext current
  Call un.QuitRunningEyes
  Delete "$INSTDIR\peepkin.exe"
  Delete "$INSTDIR\peepkin-tasklist.exe"
  ; The settings live beside the program; they go with it.
  Delete "$INSTDIR\peepkin.ini"
  Delete "$INSTDIR\uninstall.exe"
  RMDir "$INSTDIR"
  ; Windows makes the user's programs folder again when something needs it.
  RMDir "$LOCALAPPDATA\Programs"
  Delete "$SMPROGRAMS\Peepkin.lnk"
  DeleteRegValue HKCU "${RUN_KEY}" "Peepkin"
  DeleteRegKey HKCU "${UNINSTALL_KEY}"
  ; This runs from a copy of the uninstaller in the temporary folder, which
  ; Windows removes at the next restart; its folder goes then too (only when
  ; empty: after the copy).
  RMDir /REBOOTOK "$EXEDIR"
SectionEnd
