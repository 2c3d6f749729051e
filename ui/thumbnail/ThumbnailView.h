// CThumbnailView: the attachment pane. One cell per photo of the document, in
// rows: the thumbnail, the attachment name, the pixel size and the byte size.
// With no photos it invites the user to drop some and offers up to three
// shell links. Either mouse button selects; the right button opens a context
// menu (properties, rotations, delete); the wheel scrolls; dropped files and
// folders become photos. The frame holds two of these, one per client layout.
#pragma once

#include "Gdi.h"
#include "ScrollView.h"
#include "ui/thumbnail/ThumbnailGeometry.h"

#include <memory>

class CQuillsnapDoc;
class CPhotoItem;
class CStringArray;
class CPreviewWnd;

class CThumbnailView : public CScrollView {
    DECLARE_DYNCREATE(CThumbnailView)
    DECLARE_MESSAGE_MAP()
public:
    ~CThumbnailView() override;

    struct ShellLinkEntry {
        HICON Icon = nullptr;
        CString Name;
        CRect Rect;
        bool Hot = false;
    };

    CQuillsnapDoc* GetDocument() const;

    void OnInitialUpdate() override;
    void OnUpdate(CView* pSender, LPARAM lHint, CCmdTarget* pHint) override;
    void OnDraw(CDC* pDC) override;
    BOOL PreCreateWindow(CREATESTRUCT& cs) override;

    // State, for the frame and for tests.
    int GetSelectedIndex() const { return m_selectedIndex; }
    int GetHoverIndex() const { return m_hoverIndex; }
    const ThumbnailGeometry::CellLayout& GetLayout() const { return m_layout; }
    const ShellLinkEntry& GetLink(int index) const { return m_links[index]; }
    SIZE GetLinkIconSize() const { return SIZE{m_linkIconWidth, m_linkIconHeight}; }
    CRect GetPreviewRect() const { return m_previewRect; }
    bool IsPreviewMaximized() const { return m_previewMaximized; }
    // The open preview window, null when none.
    CPreviewWnd* GetPreview() const { return m_preview.get(); }
    // Item under a point in scroll coordinates, -1 when none.
    int ItemFromPoint(CPoint point) const;
    // The rectangle of item index, in scroll coordinates.
    CRect GetItemCellRect(int index) const;
    // Builds the context menu for the selected item (the caller destroys it).
    HMENU BuildContextMenu() const;

protected:
    CThumbnailView();

    void OnSize(UINT nType, int cx, int cy);
    BOOL OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message);
    void OnTimer(UINT_PTR nIDEvent);
    void OnLButtonDown(UINT nFlags, CPoint point);
    void OnLButtonUp(UINT nFlags, CPoint point);
    void OnRButtonDown(UINT nFlags, CPoint point);
    void OnRButtonUp(UINT nFlags, CPoint point);
    void OnLButtonDblClk(UINT nFlags, CPoint point);
    BOOL OnMouseWheel(UINT nFlags, short zDelta, CPoint pt);
    void OnDropFiles(HDROP hDropInfo);
    void OnDestroy();
    void OnDeleteItem();
    void OnRotate(UINT nID);
    void OnProperties();
    LRESULT OnPreviewClose(WPARAM wParam, LPARAM lParam);
    LRESULT OnPreviewNext(WPARAM wParam, LPARAM lParam);
    LRESULT OnPreviewPrev(WPARAM wParam, LPARAM lParam);

private:
    int ItemCount() const;
    CPhotoItem* Item(int index) const;
    void RecalcScrollSizes();
    void InvalidateItem(int index);
    void MoveSelection(int index);
    void SetStatusText(const char* text);
    // Refreshes the status bar's photo count and total size now.
    void UpdateStatusCounts();
    void SetIdleStatusText();
    void OpenLink(int index);
    void RefreshLastFolderLink();
    void DrawCell(CDC& dc, int index);
    void DrawEmptyView(CDC& dc);
    void WritePreviewPlacement() const;
    void SetPreviewPlacement(const CRect& rect, bool maximized);
    void ShowSelectedInPreview();
    // Enables the main window again (and activates it when asked), remembers
    // the preview's placement and destroys the preview.
    void ClosePreview(bool activateMain);

    ThumbnailGeometry::CellLayout m_layout;
    CFont m_inviteFont;
    CFont m_linkFont;
    CFont m_cellFont;
    int m_hoverIndex = -1;
    int m_selectedIndex = -1;
    ShellLinkEntry m_links[ThumbnailGeometry::kLinkCount];
    int m_linkIconWidth = 0;
    int m_linkIconHeight = 0;
    HCURSOR m_handCursor = nullptr;
    std::unique_ptr<CPreviewWnd> m_preview;
    CRect m_previewRect;
    bool m_previewMaximized = false;
};
