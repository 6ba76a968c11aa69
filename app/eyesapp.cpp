#include "app/eyesapp.h"

#include "app/resources.h"
#include "eyes/eyesdlg.h"
#include "platform/framework/api.h"
#include "res/resource.h"

namespace {

// A locale's primary language is the low ten bits of its language; the rest
// name the country or region.
constexpr uint32_t kPrimaryLanguageMask = 0x3FF;
constexpr uint32_t PrimaryLanguage(uint32_t locale) { return locale & kPrimaryLanguageMask; }

}  // namespace

// The application object the current process runs: one per process, made where
// the program starts (its main, or the simulated desktop's maker of programs).
CEyesApp& EyesApp() { return static_cast<CEyesApp&>(*AfxGetApp()); }

CEyesApp::CEyesApp() : CWinApp(ProgramResources()) {}

BOOL CEyesApp::InitInstance() {
    if (!Desktop().CreateNamedMutex(m_pszExeName)) {
        // Another copy runs: bring its eyes to the front and end quietly.
        if (HWND running = FindWindow(nullptr, LoadString(IDS_EYES_TITLE).c_str()))
            SetForegroundWindow(running);
        return FALSE;
    }
    if (m_lpCmdLine[0] != '\0') return FALSE;

    // The flag starts at 1, so the early returns above leave the saved position untouched.
    m_bSkipSave = 0;
    DetectJapaneseLocale();
    m_ownerWnd = std::make_unique<COwnerWnd>();
    m_ownerWnd->Create();
    m_pMainWnd = m_ownerWnd.get();
    return TRUE;
}

int CEyesApp::ExitInstance() {
    if (m_bSkipSave == 0) SaveWindowPos("App");
    return CWinApp::ExitInstance();
}

void CEyesApp::DetectJapaneseLocale() {
    m_bJapanese = PrimaryLanguage(GetThreadLocale()) == LANG_JAPANESE ? 1 : 0;
}

const CMsgMapEntry COwnerWnd::s_messageEntries[] = {
    ON_MESSAGE(WM_CREATE, &COwnerWnd::OnCreate),
    ON_MESSAGE(WM_QUERYENDSESSION, &COwnerWnd::OnQueryEndSession),
};
DEFINE_MESSAGE_TABLE(COwnerWnd, CWnd)

BOOL COwnerWnd::Create() {
    return CreateEx(WS_EX_TOOLWINDOW, kClassName, "Peepkin Dummy Window.", 0, CRect{0, 0, 0, 0}, nullptr);
}

int COwnerWnd::OnCreate(const CWindowSpec*) {
    if (Default() == -1) return -1;
    {
        CEyesDlg dlg(this, EyesApp());
        dlg.DoModal();
        PostQuitMessage(0);
    }  // the eyes' images go with the dialog object
    return 0;
}

BOOL COwnerWnd::OnQueryEndSession() {
    // If the default handling refuses the session's end, nothing is saved here.
    if (!Default()) return FALSE;
    EyesApp().SaveWindowPos("Wnd");
    return TRUE;
}
