// The application object and the invisible window that owns the eyes.
#pragma once

#include <memory>

#include "eyes/eyesprocess.h"
#include "platform/framework/app.h"
#include "platform/framework/wnd.h"

// Invisible tool window: owns the eyes, keeps the program off the taskbar, and
// hears about the end of the user's session. The eyes live inside its creation.
class COwnerWnd : public CWnd {
public:
    static constexpr const char* kClassName = "PeepkinOwner";

    virtual BOOL Create();

    int OnCreate(const CWindowSpec* pCreate);
    BOOL OnQueryEndSession();

    DECLARE_MESSAGE_TABLE()
};

// The per-process values of the eyes (m_bJapanese, m_rcWindow, s_nIdleTicks,
// s_ptLastLook) are its own, from CEyesProcess.
class CEyesApp : public CWinApp, public CEyesProcess {
public:
    CEyesApp();
    BOOL InitInstance() override;
    int ExitInstance() override;

    void DetectJapaneseLocale();
    // Writes the eyes' latest position and how the program ended ("App" or "Wnd").
    void SaveWindowPos(const char* tag);

    int32_t m_bSkipSave = 1;

private:
    // The owner window lives as long as the process.
    std::unique_ptr<COwnerWnd> m_ownerWnd;
};

CEyesApp& EyesApp();
