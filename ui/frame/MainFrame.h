// CMainFrame: the program's only top-level window. It carries the menu, a
// rebar with the tool bar and the resize bar, the status bar with the file
// count and total size, and one of two client layouts: a single thumbnail view,
// or a splitter with the compose view above a second thumbnail view. It keeps
// its placement and the splitter height in the settings file, turns the resize
// bar's control events into settings, and answers the application's two
// private messages.
#pragma once

#include "FrameWnd.h"
#include "ReBar.h"
#include "SplitterWnd.h"
#include "StatusBar.h"
#include "ToolBar.h"
#include "ui/compose/ComposePane.h"
#include "ui/frame/ImageFactorDlgBar.h"

class CQuillsnapDoc;
class CSetupInfo;

class CMainFrame : public CFrameWnd {
    DECLARE_DYNCREATE(CMainFrame)
    DECLARE_MESSAGE_MAP()
public:
    ~CMainFrame() override;

    // The view class created in the splitter's top row. It must also derive
    // from IComposePane. Tests put a stand-in here.
    static const CRuntimeClass* ComposeViewClass;

    // Exchanges the visible client window (single view or splitter).
    void SwapClientLayout();
    // Switches the layout when the settings now want the other one.
    void SyncClientLayout();

    // The view in the splitter's top row, in either layout.
    IComposePane* GetComposePane() const;
    // Whether the splitter is the visible client.
    bool IsSplitLayoutShown() const;
    CSplitterWnd& GetSplitter() { return m_wndSplitter; }
    CStatusBar& GetStatusBar() { return m_wndStatusBar; }
    CImageFactorDlgBar& GetResizeBar() { return m_wndResizeBar; }
    CReBar& GetReBar() { return m_wndReBar; }
    CToolBar& GetToolBar() { return m_wndToolBar; }
    // The smallest width the user can drag the window to.
    int MinimumTrackingWidth() const;

    BOOL PreCreateWindow(CREATESTRUCT& cs) override;
    BOOL OnCreateClient(LPCREATESTRUCT lpcs, CCreateContext* pContext) override;

protected:
    CMainFrame() = default;

    int OnCreate(LPCREATESTRUCT lpcs);
    void OnSizing(UINT side, LPRECT rect);
    void OnClose();
    void OnUpdateFileCount(CCmdUI* pCmdUI);
    void OnUpdateTotalSize(CCmdUI* pCmdUI);
    LRESULT OnCloseCandidates(WPARAM wParam, LPARAM lParam);
    LRESULT OnApplySettings(WPARAM wParam, LPARAM lParam);
    void OnWidthClicked();
    void OnHeightClicked();
    void OnOriginalClicked();
    void OnWidthChanged();
    void OnHeightChanged();
    void OnQualityDeltaPos(NMHDR* pNMHDR, LRESULT* pResult);

private:
    CQuillsnapDoc* Document();
    CSetupInfo* Settings();
    bool CreateBars();
    // The check box rules shared by the Width and Height boxes.
    void ApplyDimensionCheck(int checkId, int editId, int otherCheckId, BOOL CSetupInfo::*field);
    void ApplyDimensionText(int editId, int CSetupInfo::*field);

    CSplitterWnd m_wndSplitter;
    CStatusBar m_wndStatusBar;
    CToolBar m_wndToolBar;
    CReBar m_wndReBar;
    CImageFactorDlgBar m_wndResizeBar;
};
