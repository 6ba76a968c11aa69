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

// Where the box goes: centred under the eyes E, kept inside the monitor D
// horizontally, and above the eyes when it would come within 20 pixels of the
// monitor's bottom edge. w and h are the box's size.
CPoint AboutBoxPosition(const CRect& eyes, const CRect& desktop, int32_t w, int32_t h);
