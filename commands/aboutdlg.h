// The About box: opens beside the eyes, closes at a click in it or as soon as
// another window becomes active.
#pragma once

#include "platform/framework/dialog.h"

class CAboutDlg : public CDialog {
public:
    explicit CAboutDlg(CWnd* pParent);
    ~CAboutDlg() override = default;

    BOOL OnInitDialog() override;

    void OnLButtonDown(UINT nFlags, CPoint point);
    void OnPaint();
    void OnActivate(UINT nState, HWND pWndOther, BOOL bMinimized);

    DECLARE_MESSAGE_TABLE()
};

// Shows the box beside the eyes window until it closes.
void ShowAboutBox(CWnd& eyes);
