// The application object and the invisible window that owns the eyes.
#pragma once

#include <memory>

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

class CEyesApp : public CWinApp {
public:
    CEyesApp();
    BOOL InitInstance() override;
    int ExitInstance() override;

    void DetectJapaneseLocale();
    // Writes the eyes' latest position and how the program ended ("App" or "Wnd").
    void SaveWindowPos(const char* tag);

    int32_t m_bJapanese = 0;
    CRect m_rcWindow;
    int32_t m_bSkipSave = 1;

    // Ticks since the cursor last moved, and the point of the latest LookAt
    // drawing: one of each per process, so they live with the process's
    // application object.
    int32_t s_nIdleTicks = 0;
    CPoint s_ptLastLook{0, 0};

private:
    // The owner window lives as long as the process.
    std::unique_ptr<COwnerWnd> m_ownerWnd;
};

CEyesApp& EyesApp();
