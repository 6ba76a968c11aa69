// Modal dialogs built from the program's dialog templates.
#pragma once

#include "platform/framework/wnd.h"

class CDialog : public CWnd {
public:
    explicit CDialog(int templateId, CWnd* parent = nullptr) : m_nTemplateId(templateId), m_pParent(parent) {}

    // Creates the dialog, disables its owner, runs a nested message loop until
    // EndDialog, then destroys the window and gives the owner back its state.
    virtual int DoModal();
    virtual BOOL OnInitDialog() { return TRUE; }
    virtual void OnOK() { EndDialog(IDOK); }
    virtual void OnCancel() { EndDialog(IDCANCEL); }
    void EndDialog(int result);
    // The dialog keys: Enter is OK, Escape is Cancel.
    BOOL PreTranslateMessage(CMsg* pMsg) override;

    CWnd* GetParent() const { return m_pParent; }
    int TemplateId() const { return m_nTemplateId; }

    DECLARE_MESSAGE_TABLE()

    LRESULT HandleInitDialog();
    void OnClose();
    void OnOKCommand() { OnOK(); }
    void OnCancelCommand() { OnCancel(); }

    int m_nTemplateId;
    CWnd* m_pParent;
    bool m_bEnded = false;
    int m_nResult = IDCANCEL;
};
