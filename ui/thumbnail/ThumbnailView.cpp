// The thumbnail view's life cycle, layout, hover, selection, context menu,
// item commands and the preview window it owns. Painting is in
// ThumbnailViewPaint.cpp, dropping files in ThumbnailViewDrop.cpp.
#include "ui/thumbnail/ThumbnailView.h"

#include "CmdUI.h"
#include "Document.h"
#include "FrameWnd.h"
#include "MessageMapEntries.h"
#include "WinApp.h"
#include "doc/QuillsnapDoc.h"
#include "photo/PhotoItem.h"
#include "res/Resource.h"
#include "settings/ProfileUtil.h"
#include "settings/SetupInfo.h"
#include "ui/common/UiMessages.h"
#include "ui/preview/PreviewWnd.h"
#include "ui/preview/PropertyDialog.h"

#include <cstdio>

using namespace ThumbnailGeometry;

namespace {

// Windows sends no WM_SETCURSOR once the mouse has left the window, so while an item or link is
// hovered this timer looks at the cursor every 100 ms and OnTimer undoes the hover.
constexpr UINT_PTR kLeaveTimer = 1;
constexpr UINT kLeaveTimerPeriod = 100;
constexpr const char* kLastFolderName = "最後に使用したフォルダ";

// Leaves Icon null, which is how the rest of the view knows that a link is not shown. Name, Rect
// and Hot keep their old values, so they mean nothing until Icon is set again.
void DestroyLinkIcon(CThumbnailView::ShellLinkEntry& link) {
    if (link.Icon)
        DestroyIcon(link.Icon);
    link.Icon = nullptr;
}

// Display name and large icon of a shell item; false when the shell cannot
// give them.
bool ShellDisplayInfo(LPCSTR pathOrList, UINT extraFlags, CString& name, HICON& icon) {
    // On success the caller owns the icon and must release it with DestroyIcon. On failure name
    // and icon are left as they were. With SHGFI_PIDL in extraFlags the first argument is really
    // an item ID list cast to a string pointer.
    SHFILEINFO info{};
    if (!SHGetFileInfo(pathOrList, 0, &info, sizeof info,
                       SHGFI_DISPLAYNAME | SHGFI_ICON | SHGFI_LARGEICON | extraFlags))
        return false;
    name = info.szDisplayName;
    icon = info.hIcon;
    return true;
}

// Goes through an item ID list because a folder such as CSIDL_DRIVES has no file system path. The
// shell allocates the list, so it is freed here whether or not the lookup succeeded.
bool SpecialFolderInfo(int folder, CString& name, HICON& icon) {
    LPITEMIDLIST list = nullptr;
    if (FAILED(SHGetSpecialFolderLocation(nullptr, folder, &list)) || !list)
        return false;
    const bool ok = ShellDisplayInfo(reinterpret_cast<LPCSTR>(list), SHGFI_PIDL, name, icon);
    CoTaskMemFree(list);
    return ok;
}

// GetIconInfo hands out new copies of both bitmaps, and they have to be deleted here or each call
// would leak two GDI objects. The size comes from the colour bitmap; an icon without one gives 0 x
// 0.
SIZE IconSize(HICON icon) {
    ICONINFO info{};
    SIZE size{0, 0};
    if (!GetIconInfo(icon, &info))
        return size;
    BITMAP bitmap{};
    if (info.hbmColor && GetObject(info.hbmColor, sizeof bitmap, &bitmap))
        size = SIZE{bitmap.bmWidth, bitmap.bmHeight};
    if (info.hbmColor)
        DeleteObject(info.hbmColor);
    if (info.hbmMask)
        DeleteObject(info.hbmMask);
    return size;
}

// The user's icon title font at another size. A negative height asks for the character height,
// without the internal leading that a positive one would include.
LOGFONT IconTitleFont(LONG height) {
    LOGFONT font{};
    SystemParametersInfo(SPI_GETICONTITLELOGFONT, sizeof font, &font, 0);
    font.lfHeight = height;
    return font;
}

} // namespace

IMPLEMENT_DYNCREATE(CThumbnailView, CScrollView)

MESSAGE_MAP(CThumbnailView, CScrollView){
    On::Size<&CThumbnailView::OnSize>(),
    On::SetCursor<&CThumbnailView::OnSetCursor>(),
    On::Timer<&CThumbnailView::OnTimer>(),
    On::LButtonDown<&CThumbnailView::OnLButtonDown>(),
    On::LButtonUp<&CThumbnailView::OnLButtonUp>(),
    On::RButtonDown<&CThumbnailView::OnRButtonDown>(),
    On::RButtonUp<&CThumbnailView::OnRButtonUp>(),
    On::LButtonDblClk<&CThumbnailView::OnLButtonDblClk>(),
    On::MouseWheel<&CThumbnailView::OnMouseWheel>(),
    On::DropFiles<&CThumbnailView::OnDropFiles>(),
    On::Destroy<&CThumbnailView::OnDestroy>(),
    On::Command<&CThumbnailView::OnDeleteItem>(ID_ITEM_DELETE),
    On::CommandRange<&CThumbnailView::OnRotate>(ID_ITEM_ROTATE_0, ID_ITEM_ROTATE_270),
    On::Command<&CThumbnailView::OnProperties>(ID_ITEM_PROPERTIES),
    On::Message<&CThumbnailView::OnPreviewClose>(WM_PREVIEW_CLOSE),
    On::Message<&CThumbnailView::OnPreviewNext>(WM_PREVIEW_NEXT),
    On::Message<&CThumbnailView::OnPreviewPrev>(WM_PREVIEW_PREV),
};

CThumbnailView::CThumbnailView() {
    LOGFONT invite = IconTitleFont(-32);
    m_inviteFont.CreateFontIndirect(&invite);
    LOGFONT link = IconTitleFont(-24);
    m_linkFont.CreateFontIndirect(&link);
    LOGFONT cell{};
    cell.lfHeight = -16;
    cell.lfWeight = FW_BOLD;
    cell.lfCharSet = SHIFTJIS_CHARSET;
    cell.lfOutPrecision = OUT_TT_ONLY_PRECIS;
    cell.lfClipPrecision = CLIP_STROKE_PRECIS;
    cell.lfQuality = DRAFT_QUALITY;
    cell.lfPitchAndFamily = VARIABLE_PITCH;
    std::snprintf(cell.lfFaceName, sizeof cell.lfFaceName, "%s", "MS UI Gothic");
    m_cellFont.CreateFontIndirect(&cell);

    // The order of m_links is fixed: 0 is the drives folder, 1 the personal folder, 2 the last
    // used folder. OpenLink relies on the same indices. The third entry depends on the document
    // and is filled later by RefreshLastFolderLink.
    SpecialFolderInfo(CSIDL_DRIVES, m_links[0].Name, m_links[0].Icon);
    SpecialFolderInfo(CSIDL_PERSONAL, m_links[1].Name, m_links[1].Icon);
    // One size serves all links, taken from the first icon that loaded, since all of them are
    // asked for as large shell icons.
    for (const ShellLinkEntry& entry : m_links) {
        if (entry.Icon) {
            const SIZE size = IconSize(entry.Icon);
            m_linkIconWidth = size.cx;
            m_linkIconHeight = size.cy;
            break;
        }
    }

    // The profile holds a corner and a size, while the member holds edges: with PreviewX 100 and
    // PreviewCX 600 the right edge becomes 700. WritePreviewPlacement does the reverse, so the
    // keys and their meaning must stay the same in both.
    const int x = ReadProfileNumber(kSetupSection, "PreviewX", 0, IniFilePath);
    const int y = ReadProfileNumber(kSetupSection, "PreviewY", 0, IniFilePath);
    const int cx = ReadProfileNumber(kSetupSection, "PreviewCX", 600, IniFilePath);
    const int cy = ReadProfileNumber(kSetupSection, "PreviewCY", 800, IniFilePath);
    m_previewRect = CRect(x, y, x + cx, y + cy);
    m_previewMaximized = ReadProfileNumber(kSetupSection, "PreviewMax", 0, IniFilePath) != 0;
}

// The view owns the link icons for its whole life; they are replaced only through DestroyLinkIcon,
// so none is destroyed twice.
CThumbnailView::~CThumbnailView() {
    for (ShellLinkEntry& link : m_links)
        DestroyLinkIcon(link);
}

// Null without a document or with one of another type. Callers test for it.
CQuillsnapDoc* CThumbnailView::GetDocument() const {
    return dynamic_cast<CQuillsnapDoc*>(m_pDocument);
}

int CThumbnailView::ItemCount() const {
    const CQuillsnapDoc* doc = GetDocument();
    return doc ? doc->Items.GetSize() : 0;
}

// Any index outside the list gives null, -1 included, so callers can pass m_hoverIndex or
// m_selectedIndex without testing for "none" first.
CPhotoItem* CThumbnailView::Item(int index) const {
    CQuillsnapDoc* doc = GetDocument();
    if (!doc || index < 0 || index >= doc->Items.GetSize())
        return nullptr;
    return doc->Items[index];
}

// CS_DBLCLKS is needed for double-clicks to arrive at all. The two redraw styles repaint the whole
// view on a size change, because the empty view centres its text by the client width. There is no
// background brush: OnDraw fills every pixel itself, and erasing first would only flicker.
BOOL CThumbnailView::PreCreateWindow(CREATESTRUCT& cs) {
    cs.lpszClass = AfxRegisterWndClass(
        CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW, LoadCursor(nullptr, IDC_ARROW), nullptr,
        LoadIcon(AfxGetInstanceHandle(), MAKEINTRESOURCE(IDR_MAINFRAME)));
    m_handCursor = LoadCursor(nullptr, IDC_HAND);
    return CScrollView::PreCreateWindow(cs);
}

void CThumbnailView::OnInitialUpdate() {
    CScrollView::OnInitialUpdate();
    // A provisional size that also sets the mapping mode. RecalcScrollSizes puts the real size in
    // its place when the list or the width changes.
    SetScrollSizes(MM_TEXT, CSize(100, 100));
    DragAcceptFiles(TRUE);
}

// Reacts only to the two hints that concern the list of photos; other updates leave selection and
// scroll range alone.
void CThumbnailView::OnUpdate(CView*, LPARAM lHint, CCmdTarget*) {
    if (lHint != CQuillsnapDoc::HINT_INITIAL && lHint != CQuillsnapDoc::HINT_ITEMS)
        return;
    if (ItemCount() == 0)
        RefreshLastFolderLink();
    // The list may have shrunk or moved, so an old index could name a different photo.
    m_selectedIndex = -1;
    RecalcScrollSizes();
    Invalidate(TRUE);
    // The counts in the status bar follow the list, also while photos are
    // being added and the idle update does not run.
    if (lHint == CQuillsnapDoc::HINT_ITEMS)
        UpdateStatusCounts();
}

// Rebuilds the third link from the document's LastFolder. The old icon goes first, so an empty
// folder name, or one the shell does not know, leaves the link without an icon and therefore
// hidden.
void CThumbnailView::RefreshLastFolderLink() {
    ShellLinkEntry& link = m_links[2];
    DestroyLinkIcon(link);
    const CQuillsnapDoc* doc = GetDocument();
    if (!doc || doc->LastFolder.IsEmpty())
        return;
    CString name;
    HICON icon = nullptr;
    if (ShellDisplayInfo(doc->LastFolder, 0, name, icon)) {
        link.Icon = icon;
        // The fixed label replaces the shell's own name for the folder.
        link.Name = kLastFolderName;
    }
}

void CThumbnailView::OnSize(UINT nType, int cx, int cy) {
    CScrollView::OnSize(nType, cx, cy);
    // The layout must be updated before the scroll range, which is computed from it. A view
    // narrower than one cell gets no columns; the old scroll range then stays until there is room
    // again.
    m_layout = LayoutForWidth(cx, m_layout);
    if (m_layout.columns > 0)
        RecalcScrollSizes();
}

void CThumbnailView::RecalcScrollSizes() {
    if (m_layout.columns <= 0)
        return;
    SetScrollSizes(MM_TEXT, ScrollSize(m_layout, ItemCount()));
}

// Expects scroll coordinates: callers holding a client point add GetScrollPosition() first.
int CThumbnailView::ItemFromPoint(CPoint point) const {
    return ThumbnailGeometry::ItemFromPoint(m_layout, ItemCount(), point);
}

CRect CThumbnailView::GetItemCellRect(int index) const {
    return CellRect(m_layout, index);
}

// Cells are laid out in scroll coordinates but InvalidateRect wants client ones. A cell whose top
// is at 500 in a view scrolled down by 300 is invalidated at 200.
void CThumbnailView::InvalidateItem(int index) {
    CRect cell = GetItemCellRect(index);
    const CPoint scroll = GetScrollPosition();
    cell.OffsetRect(-scroll.x, -scroll.y);
    InvalidateRect(&cell, TRUE);
}

void CThumbnailView::SetStatusText(const char* text) {
    if (CFrameWnd* frame = GetParentFrame())
        frame->SetMessageText(text);
}

void CThumbnailView::SetIdleStatusText() {
    SetStatusText(AfxLoadString(AFX_IDS_IDLEMESSAGE));
}

// Tracks the hover, which the button handlers then use. With photos it finds the item under the
// mouse and shows its source path; in the empty view it finds the link under the mouse, marks it
// hot and shows the hand.
BOOL CThumbnailView::OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message) {
    // Cleared before anything else, so that every path that finds no item leaves -1 behind.
    m_hoverIndex = -1;
    if (pWnd != this || nHitTest != HTCLIENT) {
        for (ShellLinkEntry& link : m_links)
            link.Hot = false;
        return CScrollView::OnSetCursor(pWnd, nHitTest, message);
    }
    CPoint cursor;
    GetCursorPos(&cursor);
    ScreenToClient(&cursor);
    if (ItemCount() > 0) {
        // From client to scroll coordinates, as ItemFromPoint expects.
        cursor += GetScrollPosition();
        m_hoverIndex = ItemFromPoint(cursor);
        if (CPhotoItem* item = Item(m_hoverIndex)) {
            SetStatusText(item->Source.Path);
            // Setting a timer that already runs restarts it, so repeated mouse moves do not pile
            // up timers.
            SetTimer(kLeaveTimer, kLeaveTimerPeriod);
        } else {
            KillTimer(kLeaveTimer);
            SetIdleStatusText();
        }
        return CScrollView::OnSetCursor(pWnd, nHitTest, message);
    }
    for (int i = 0; i < kLinkCount; ++i) {
        ShellLinkEntry& link = m_links[i];
        // A link without an icon is not drawn, so it must not react to the mouse either.
        if (!link.Icon)
            continue;
        const bool inside = link.Rect.PtInRect(cursor);
        // Repaints only when the state flips; doing it on each mouse move would make the link
        // flicker.
        if (link.Hot != inside) {
            link.Hot = inside;
            CRect row(LinkEnterRepaintRect(link.Rect, m_linkIconWidth));
            InvalidateRect(&row, TRUE);
        }
        if (inside) {
            CString text;
            text.Format("%sを開きます", link.Name.GetString());
            SetStatusText(text);
            SetTimer(kLeaveTimer, kLeaveTimerPeriod);
            ::SetCursor(m_handCursor);
            // TRUE ends the handling here. The base class would go on to set the window class's
            // arrow over the hand.
            return TRUE;
        }
    }
    SetIdleStatusText();
    return CScrollView::OnSetCursor(pWnd, nHitTest, message);
}

// Does nothing visible while the mouse is inside the client area. Once it is outside, hover and
// hot link are reset, the link is repainted in its normal colour, the idle text returns and the
// timer stops itself.
void CThumbnailView::OnTimer(UINT_PTR nIDEvent) {
    CPoint cursor;
    GetCursorPos(&cursor);
    ScreenToClient(&cursor);
    CRect client;
    GetClientRect(&client);
    if (!client.PtInRect(cursor)) {
        m_hoverIndex = -1;
        for (ShellLinkEntry& link : m_links) {
            if (link.Hot) {
                link.Hot = false;
                CRect row(LinkLeaveRepaintRect(link.Rect, m_linkIconWidth));
                InvalidateRect(&row, TRUE);
                break;
            }
        }
        KillTimer(kLeaveTimer);
        SetIdleStatusText();
    }
    CScrollView::OnTimer(nIDEvent);
}

// Moves the selection to index, or clears it with -1. Both the old and the new cell are only
// marked here; UpdateWindow then paints them in one go, when m_selectedIndex already has its new
// value.
void CThumbnailView::MoveSelection(int index) {
    if (m_selectedIndex != -1)
        InvalidateItem(m_selectedIndex);
    m_selectedIndex = index;
    if (m_selectedIndex != -1)
        InvalidateItem(m_selectedIndex);
    UpdateWindow();
}

void CThumbnailView::OnLButtonDown(UINT, CPoint) {
    // With the capture, the release arrives here even if the mouse is let go outside the view.
    // OnLButtonUp gives it back.
    SetCapture();
    if (ItemCount() > 0) {
        // A press on empty space clears the selection.
        MoveSelection(m_hoverIndex);
        return;
    }
    // Links open on the press, not on the release, and only the one OnSetCursor has marked hot.
    for (int i = 0; i < kLinkCount; ++i) {
        if (m_links[i].Hot) {
            OpenLink(i);
            break;
        }
    }
}

// Indices follow m_links: 0 and 1 are opened by item ID list, any other index by the path of the
// last used folder.
void CThumbnailView::OpenLink(int index) {
    SHELLEXECUTEINFO info{};
    info.cbSize = sizeof info;
    info.lpVerb = "open";
    info.nShow = SW_SHOWNORMAL;
    LPITEMIDLIST list = nullptr;
    CString folder;
    if (index < 2) {
        if (FAILED(SHGetSpecialFolderLocation(nullptr, index == 0 ? CSIDL_DRIVES : CSIDL_PERSONAL,
                                              &list)) ||
            !list)
            return;
        // Makes the shell use lpIDList instead of a file name.
        info.fMask = SEE_MASK_IDLIST;
        info.lpIDList = list;
    } else {
        const CQuillsnapDoc* doc = GetDocument();
        if (!doc)
            return;
        // lpFile points into this copy, so it is declared outside the branch and lives until
        // ShellExecuteEx has returned.
        folder = doc->LastFolder;
        info.lpFile = folder;
    }
    ShellExecuteEx(&info); // a failure is not reported
    if (list)
        CoTaskMemFree(list);
}

void CThumbnailView::OnLButtonUp(UINT, CPoint) {
    ReleaseCapture();
    if (ItemCount() > 0 && m_selectedIndex != -1) {
        InvalidateItem(m_selectedIndex);
        UpdateWindow();
    }
}

// Selects as the left button does, so that the menu and its commands act on the item under the
// mouse. A press on empty space clears the selection, and then no menu opens.
void CThumbnailView::OnRButtonDown(UINT, CPoint) {
    SetCapture();
    MoveSelection(m_hoverIndex);
}

void CThumbnailView::OnRButtonUp(UINT, CPoint point) {
    // Released before the early returns, so the capture taken on the press is given back on every
    // path.
    ReleaseCapture();
    if (m_selectedIndex == -1)
        return;
    InvalidateItem(m_selectedIndex);
    UpdateWindow();
    // The menu opens only when the button is released over the pressed item.
    if (ItemFromPoint(point + GetScrollPosition()) != m_selectedIndex)
        return;
    HMENU menu = BuildContextMenu();
    CPoint screen;
    GetCursorPos(&screen);
    // The menu is placed in screen coordinates. The choice is not returned here: it comes to this
    // window as a WM_COMMAND, and the message map leads it to OnProperties, OnRotate or
    // OnDeleteItem, which work on m_selectedIndex.
    TrackPopupMenu(menu, TPM_LEFTALIGN | TPM_LEFTBUTTON, screen.x, screen.y, 0, m_hWnd, nullptr);
    DestroyMenu(menu);
}

HMENU CThumbnailView::BuildContextMenu() const {
    HMENU menu = CreatePopupMenu();
    AppendMenu(menu, MF_STRING, ID_ITEM_PROPERTIES, "プロパティ");
    AppendMenu(menu, MF_SEPARATOR, 0, nullptr);
    AppendMenu(menu, MF_STRING, ID_ITEM_ROTATE_0, "回転なし");
    AppendMenu(menu, MF_STRING, ID_ITEM_ROTATE_90, "90度回転");
    AppendMenu(menu, MF_STRING, ID_ITEM_ROTATE_180, "180度回転");
    AppendMenu(menu, MF_STRING, ID_ITEM_ROTATE_270, "270度回転");
    AppendMenu(menu, MF_SEPARATOR, 0, nullptr);
    AppendMenu(menu, MF_STRING, ID_ITEM_DELETE, "削除");
    // Marks the current rotation. The mask keeps the offset within the four commands, which must
    // have consecutive IDs: Rotation 2 checks the 180 degree entry, and a value of 5 would check
    // 90.
    if (const CPhotoItem* item = Item(m_selectedIndex))
        CheckMenuItem(menu, ID_ITEM_ROTATE_0 + (item->Rotation & 3), MF_BYCOMMAND | MF_CHECKED);
    return menu;
}

// The double-click's first press has already selected the item under the mouse.
void CThumbnailView::OnLButtonDblClk(UINT, CPoint) {
    // Only one preview can be open per view, and it needs an item to show.
    if (m_preview || !Item(m_selectedIndex))
        return;
    // Kept in a local until the window exists, so a failed creation leaves m_preview null, which
    // the other methods read as "no preview".
    auto preview = std::make_unique<CPreviewWnd>();
    if (!preview->CreatePreview(this, m_previewRect, m_previewMaximized))
        return;
    m_preview = std::move(preview);
    ShowSelectedInPreview();
    // The preview behaves modally: only it takes input while it is open.
    if (CWnd* main = AfxGetMainWnd())
        main->EnableWindow(FALSE);
    m_preview->EnableWindow(TRUE);
}

// Needs an open preview. It is given the resized file, not the source. With no valid selection the
// preview keeps what it shows.
void CThumbnailView::ShowSelectedInPreview() {
    if (const CPhotoItem* item = Item(m_selectedIndex))
        m_preview->ShowFile(item->Resized.Path);
}

// The main window is enabled before the preview is destroyed. If it were still disabled at that
// moment, Windows could not activate it and would bring some other window to the front.
void CThumbnailView::ClosePreview(bool activateMain) {
    if (CWnd* main = AfxGetMainWnd()) {
        main->EnableWindow(TRUE);
        if (activateMain)
            main->SetActiveWindow();
    }
    // The window is already gone when its owner, the main window, was destroyed
    // first: its placement is the one it had then.
    WINDOWPLACEMENT placement{};
    // GetWindowPlacement needs the length filled in beforehand.
    placement.length = sizeof placement;
    const bool placed = m_preview->GetSafeHwnd()
                            ? m_preview->GetWindowPlacement(&placement) != FALSE
                            : m_preview->GetFinalPlacement(placement);
    // rcNormalPosition is the restored rectangle even while the window is maximized, so size and
    // maximized state are remembered independently.
    if (placed)
        SetPreviewPlacement(placement.rcNormalPosition, placement.showCmd == SW_SHOWMAXIMIZED);
    if (m_preview->GetSafeHwnd())
        m_preview->DestroyWindow();
    // From here on m_preview is null, and requests still in the queue are ignored.
    m_preview.reset();
}

BOOL CThumbnailView::OnMouseWheel(UINT nFlags, short zDelta, CPoint pt) {
    const CPoint position = GetScrollPosition();
    const int maximum = GetScrollLimit(SB_VERT);
    // Only the vertical position changes; the scroll limit is passed along as the upper bound for
    // the new one.
    ScrollToPosition(CPoint(position.x, WheelScrollPosition(position.y, zDelta, maximum)));
    return CScrollView::OnMouseWheel(nFlags, zDelta, pt);
}

void CThumbnailView::OnDeleteItem() {
    if (CQuillsnapDoc* doc = GetDocument())
        doc->RemoveItem(m_selectedIndex);
    // Cleared after the removal, which still needs the index. The same number would now name the
    // next photo.
    m_selectedIndex = -1;
}

// The distance from ID_ITEM_ROTATE_0 is the number of quarter turns, 0 to 3: the 180 degree
// command gives 2.
void CThumbnailView::OnRotate(UINT nID) {
    CQuillsnapDoc* doc = GetDocument();
    if (!doc || !Item(m_selectedIndex))
        return;
    // A copy, because m_selectedIndex becomes -1 if the document updates its views during the
    // call; the copy still names the cell to repaint.
    const int index = m_selectedIndex;
    switch (doc->RotateItem(index, static_cast<int>(nID - ID_ITEM_ROTATE_0))) {
    case CQuillsnapDoc::ROTATE_DONE:
        InvalidateItem(index);
        break;
    // The item is no longer in the list, so there is nothing to repaint and nothing left selected.
    case CQuillsnapDoc::ROTATE_REMOVED:
        m_selectedIndex = -1;
        break;
    default:
        break;
    }
}

void CThumbnailView::OnProperties() {
    CQuillsnapDoc* doc = GetDocument();
    CPhotoItem* item = Item(m_selectedIndex);
    if (!doc || !item)
        return;
    CPropertyDialog dialog(this, doc, item);
    // OK means the name changed.
    if (dialog.DoModal() == IDOK)
        InvalidateItem(m_selectedIndex);
}

// The preview posts its requests, so one may arrive after the preview has
// closed (a step queued behind Esc): then there is nothing left to do.
LRESULT CThumbnailView::OnPreviewClose(WPARAM, LPARAM) {
    if (m_preview)
        ClosePreview(true);
    return 0;
}

LRESULT CThumbnailView::OnPreviewNext(WPARAM, LPARAM) {
    const int count = ItemCount();
    if (!m_preview || count <= 1)
        return 0;
    // Wraps around: after index 4 of 5 comes 0. With no selection, -1 + 1 starts at the first
    // photo. The selection moves along, so the view marks the photo being previewed.
    m_selectedIndex = m_selectedIndex + 1 >= count ? 0 : m_selectedIndex + 1;
    ShowSelectedInPreview();
    Invalidate(TRUE);
    return 0;
}

LRESULT CThumbnailView::OnPreviewPrev(WPARAM, LPARAM) {
    const int count = ItemCount();
    if (!m_preview || count <= 1)
        return 0;
    // The mirror image of OnPreviewNext: before 0 comes count - 1, and with no selection it starts
    // at the last photo.
    m_selectedIndex = m_selectedIndex - 1 < 0 ? count - 1 : m_selectedIndex - 1;
    ShowSelectedInPreview();
    Invalidate(TRUE);
    return 0;
}

void CThumbnailView::OnDestroy() {
    // An open preview goes with its view, which owns the object and its placement.
    if (m_preview)
        ClosePreview(false);
    // Must follow ClosePreview, which updates the rectangle and the maximized state written here.
    WritePreviewPlacement();
    CScrollView::OnDestroy();
}

// Both thumbnail views (the single and the split layout's) write the preview's
// placement when they go, whichever opened it: the new placement goes to every
// thumbnail view of the document, so that neither writes an old one over it and
// the other view opens the preview where it was last.
void CThumbnailView::SetPreviewPlacement(const CRect& rect, bool maximized) {
    // The base class's GetDocument, since the list of views belongs to any CDocument. Without a
    // document only this view can be updated; otherwise the loop reaches this view too, as one of
    // the document's views.
    const CDocument* doc = CView::GetDocument();
    if (!doc) {
        m_previewRect = rect;
        m_previewMaximized = maximized;
        return;
    }
    for (CView* view : doc->GetViews()) {
        if (auto* thumbnails = dynamic_cast<CThumbnailView*>(view)) {
            thumbnails->m_previewRect = rect;
            thumbnails->m_previewMaximized = maximized;
        }
    }
}

// Writes width and height rather than the right and bottom edges, as the constructor reads them.
void CThumbnailView::WritePreviewPlacement() const {
    WriteProfileNumber(kSetupSection, "PreviewX", m_previewRect.left, IniFilePath);
    WriteProfileNumber(kSetupSection, "PreviewY", m_previewRect.top, IniFilePath);
    WriteProfileNumber(kSetupSection, "PreviewCX", m_previewRect.Width(), IniFilePath);
    WriteProfileNumber(kSetupSection, "PreviewCY", m_previewRect.Height(), IniFilePath);
    WriteProfileNumber(kSetupSection, "PreviewMax", m_previewMaximized ? 1 : 0, IniFilePath);
}
