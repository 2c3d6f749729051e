// Painting of the thumbnail view: cells composed off-screen one at a time and
// copied, only those that meet the visible part; the background fills the gaps
// around them. With no photos, the invitation and the shell links.
#include "ui/thumbnail/ThumbnailView.h"

#include "doc/QuillsnapDoc.h"
#include "photo/IK5Library.h"
#include "photo/PhotoItem.h"

using namespace ThumbnailGeometry;

namespace {

constexpr COLORREF kViewBackground = RGB(200, 200, 255);
constexpr COLORREF kCellBackground = RGB(128, 128, 128);
constexpr COLORREF kSelectedCellBackground = RGB(200, 128, 128);
constexpr COLORREF kHotLinkText = RGB(255, 0, 0);
constexpr const char* kInvitation = "添付する写真を、このウインドウにドロップしてください。";

// White text with a one-pixel black shadow to the lower right, centred on x.
void ShadowedText(CDC& dc, int x, int y, const CString& text) {
    // The shadow has to come first: the white text, one pixel up and to the left, is then drawn
    // over it.
    dc.SetTextColor(RGB(0, 0, 0));
    dc.TextOut(x, y, text, text.GetLength());
    dc.SetTextColor(RGB(255, 255, 255));
    dc.TextOut(x - 1, y - 1, text, text.GetLength());
}

} // namespace

void CThumbnailView::OnDraw(CDC* pDC) {
    const int count = ItemCount();
    if (count == 0) {
        DrawEmptyView(*pDC);
        return;
    }
    if (m_layout.columns <= 0) {
        // Narrower than one cell: no column to show, only the background.
        CRect client;
        GetClientRect(&client);
        client.OffsetRect(GetScrollPosition());
        pDC->FillSolidRect(&client, kViewBackground);
        return;
    }
    CDC memory;
    memory.CreateCompatibleDC(pDC);
    CBitmap bitmap;
    // Made from pDC rather than from the memory DC, which starts out with a monochrome bitmap and
    // would give a monochrome result. One bitmap of cell size serves all cells in turn.
    bitmap.CreateCompatibleBitmap(pDC, m_layout.cellWidth, m_layout.cellHeight);
    CBitmap* oldBitmap = memory.SelectObject(&bitmap);

    CRect client;
    GetClientRect(&client);
    // Clipping is in device coordinates, drawing in scroll coordinates.
    CRgn clip;
    clip.CreateRectRgnIndirect(&client);
    pDC->SelectClipRgn(&clip);
    const CPoint scroll = GetScrollPosition();
    CRect visible = client;
    visible.OffsetRect(scroll);

    // A half-open range: last itself is not drawn.
    const ItemRange range = VisibleItems(m_layout, count, visible);
    for (int i = range.first; i < range.last; ++i) {
        const CRect cell = GetItemCellRect(i);
        DrawCell(memory, i);
        pDC->BitBlt(cell.left, cell.top, cell.Width(), cell.Height(), &memory, 0, 0, SRCCOPY);
        CRgn drawn;
        CRect device = cell;
        // Back to device coordinates for the clip region: with the view scrolled by 300, a cell at
        // 500 is cut out at 200.
        device.OffsetRect(-scroll.x, -scroll.y);
        drawn.CreateRectRgnIndirect(&device);
        // Takes the finished cell out of the clip region. The background fill at the end therefore
        // cannot touch it, and no pixel is painted twice, which keeps scrolling free of flicker.
        pDC->SelectClipRgn(&drawn, RGN_DIFF);
    }
    // Only the gaps remain unclipped.
    pDC->FillSolidRect(&visible, kViewBackground);
    // Lifts the clipping, so that the DC goes back to the caller without it.
    pDC->SelectClipRgn(nullptr);
    // The bitmap must be out of the DC before it is destroyed, since GDI does not delete a bitmap
    // that is still selected.
    memory.SelectObject(oldBitmap);
}

// Draws at the origin of the off-screen DC, whatever the cell's place in the view; OnDraw copies
// the result there.
void CThumbnailView::DrawCell(CDC& dc, int index) {
    const CPhotoItem* item = Item(index);
    if (!item)
        return;
    CRect cell(0, 0, m_layout.cellWidth, m_layout.cellHeight);
    dc.FillSolidRect(&cell, index == m_selectedIndex ? kSelectedCellBackground : kCellBackground);

    CRect picture(PictureRect(m_layout.cellWidth, item->ThumbnailWidth, item->ThumbnailHeight));
    IK5ImageOut(dc, item->Thumbnail.First, &picture, 1);
    dc.DrawEdge(&picture, EDGE_SUNKEN, BF_RECT | BF_ADJUST);

    CFont* oldFont = dc.SelectObject(&m_cellFont);
    dc.SetBkMode(TRANSPARENT);
    dc.SetTextAlign(TA_CENTER | TA_TOP);
    const int x = m_layout.cellWidth / 2;
    CString line;
    // Measures with the font currently selected, so m_cellFont must already be in the DC when
    // FitNameLine calls it to fit the name to the cell.
    const auto textWidth = [&dc](const CString& text) {
        return static_cast<int>(dc.GetTextExtent(text, text.GetLength()).cx);
    };
    ShadowedText(dc, x, kNameLineY, FitNameLine(item->Name, m_layout.cellWidth, textWidth));
    line.Format("%d x %d pixel", item->Resized.Width, item->Resized.Height);
    ShadowedText(dc, x, kPixelLineY, line);
    line.Format("%d bytes", item->Resized.Size);
    ShadowedText(dc, x, kBytesLineY, line);
    dc.SelectObject(oldFont);

    // Comes last, so the raised frame lies on top of anything that reaches the cell's edge.
    dc.DrawEdge(&cell, EDGE_RAISED, BF_RECT | BF_ADJUST);
}

void CThumbnailView::DrawEmptyView(CDC& dc) {
    CRect client;
    GetClientRect(&client);
    // The empty view does not scroll: draw in client coordinates.
    const CPoint origin = dc.SetViewportOrg(0, 0);
    dc.FillSolidRect(&client, kViewBackground);

    CFont* oldFont = dc.SelectObject(&m_inviteFont);
    dc.SetBkMode(TRANSPARENT);
    dc.SetTextColor(RGB(0, 0, 0));
    dc.SetTextAlign(TA_CENTER | TA_TOP);
    const CString invitation(kInvitation);
    dc.TextOut(client.Width() / 2, kInviteY, invitation, invitation.GetLength());
    const CSize inviteSize = dc.GetTextExtent(invitation, invitation.GetLength());

    // Selected before the link texts are measured, since their sizes decide where PlaceLinks puts
    // them.
    dc.SelectObject(&m_linkFont);
    dc.SetTextAlign(TA_LEFT | TA_TOP);
    const CQuillsnapDoc* doc = GetDocument();
    const bool haveLastFolder = doc && !doc->LastFolder.IsEmpty();
    LinkInput inputs[kLinkCount];
    CString texts[kLinkCount];
    for (int i = 0; i < kLinkCount; ++i) {
        // The third link also needs a folder name at this moment, because its icon may date from
        // an earlier refresh.
        inputs[i].shown = m_links[i].Icon != nullptr && (i != 2 || haveLastFolder);
        texts[i].Format("%sを開きます", m_links[i].Name.GetString());
        if (inputs[i].shown)
            inputs[i].textSize = dc.GetTextExtent(texts[i], texts[i].GetLength());
    }
    LinkPlacement placed[kLinkCount];
    PlaceLinks(inputs, SIZE{m_linkIconWidth, m_linkIconHeight}, client.Width(), inviteSize.cx,
               placed);
    for (int i = 0; i < kLinkCount; ++i) {
        // OnSetCursor tests the mouse against these rectangles, so hit testing follows what was
        // last painted. They are stored for hidden links too, which it skips by their missing
        // icon.
        m_links[i].Rect = placed[i].rect;
        if (!inputs[i].shown)
            continue;
        dc.SetTextColor(m_links[i].Hot ? kHotLinkText : RGB(0, 0, 0));
        dc.TextOut(placed[i].textOrigin.x, placed[i].textOrigin.y, texts[i], texts[i].GetLength());
        dc.DrawIcon(placed[i].iconOrigin, m_links[i].Icon);
    }
    dc.SelectObject(oldFont);
    dc.SetViewportOrg(origin);
}
