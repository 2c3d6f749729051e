// The frame's layout: splitter rows, rebar bands, status bar prompts.
#include "FrameworkFixture.h"

using namespace fwtest;

namespace {

// The minimum comes back too but is dropped; a row that is not shown answers 0.
int RowHeight(CSplitterWnd& splitter, int row) {
    int cur = 0, min = 0;
    splitter.GetRowInfo(row, cur, min);
    return cur;
}

// SWP_NOMOVE makes the position 0, 0 count for nothing. cx and cy are the outer size, caption and
// menu included, so the client area is smaller.
void ResizeFrame(CFrameWnd* frame, int cx, int cy) {
    frame->SetWindowPos(nullptr, 0, 0, cx, cy, SWP_NOMOVE | SWP_NOZORDER);
}

} // namespace

TEST_F(FrameworkTest, SplitterRowKeepsItsIdealAndMinimumHeight) {
    // The form must fit its whole design width here, or a scroll bar would take height from it and
    // fail the first checks.
    ResizeFrame(frame, 1000, 560);
    ShowSplitter();
    CSplitterWnd& splitter = frame->m_wndSplitter;
    // Created with the form's design height as the ideal height.
    EXPECT_EQ(RowHeight(splitter, 0), Form()->GetTotalSize().cy);
    CRect formRect;
    Form()->GetClientRect(&formRect);
    EXPECT_EQ(formRect.Height(), Form()->GetTotalSize().cy);
    EXPECT_FALSE(Form()->GetStyle() & WS_HSCROLL);
    // Narrower than its design, the form scrolls sideways: its bar takes the
    // bottom of the row.
    ResizeFrame(frame, Form()->GetTotalSize().cx / 2, 560);
    EXPECT_TRUE(Form()->GetStyle() & WS_HSCROLL);
    Form()->GetClientRect(&formRect);
    EXPECT_EQ(formRect.Height(), Form()->GetTotalSize().cy - GetSystemMetrics(SM_CYHSCROLL));

    // SetRowInfo only stores the ideal and minimum; RecalcLayout turns them into a height, so the
    // two calls go together.
    splitter.SetRowInfo(0, 150, 0);
    splitter.RecalcLayout();
    EXPECT_EQ(RowHeight(splitter, 0), 150);
    // Too little room shrinks the row; room again gives back the ideal height.
    ResizeFrame(frame, 760, 200);
    // Squeezing may change only the current height. If it overwrote the ideal of 150, the row
    // could not grow back at 560.
    EXPECT_LT(RowHeight(splitter, 0), 150);
    ResizeFrame(frame, 760, 560);
    EXPECT_EQ(RowHeight(splitter, 0), 150);
    CRect paneRect;
    View2()->GetClientRect(&paneRect);
    CRect splitterRect;
    splitter.GetClientRect(&splitterRect);
    // The height is used up completely: row 0, row 1, a top and a bottom border for each of the
    // two rows (hence 4) and the one gap between them.
    EXPECT_EQ(150 + paneRect.Height() + 4 * splitter.m_cyBorder + splitter.m_cySplitterGap,
              splitterRect.Height());

    // Below its minimum the row is not shown.
    splitter.SetRowInfo(0, 40, 60);
    // The ideal of 40 lies under the minimum of 60, and the row drops to 0 instead of being raised
    // to 60.
    splitter.RecalcLayout();
    EXPECT_EQ(RowHeight(splitter, 0), 0);
}

TEST_F(FrameworkTest, DraggingTheSplitterBarSetsTheRowHeight) {
    ShowSplitter();
    CSplitterWnd& splitter = frame->m_wndSplitter;
    splitter.SetRowInfo(0, 120, 0);
    splitter.RecalcLayout();
    // The bar's rectangle and the mouse messages both use the splitter's client coordinates, so
    // the centre can be sent as it is.
    CRect bar = splitter.GetRowSplitterRect(0);
    CPoint grab = bar.CenterPoint();
    auto at = [](CPoint p) { return MAKELPARAM(static_cast<WORD>(p.x), static_cast<WORD>(p.y)); };
    splitter.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, at(grab));
    splitter.SendMessage(WM_MOUSEMOVE, MK_LBUTTON, at(grab + CPoint(0, 40)));
    splitter.SendMessage(WM_LBUTTONUP, 0, at(grab + CPoint(0, 40)));
    EXPECT_EQ(RowHeight(splitter, 0), 160);
    // The drag of 40 takes the row from 120 to 160. The ideal has to follow, or the next layout
    // would put the row back to 120.
    EXPECT_EQ(splitter.GetRowIdeal(0), 160);
}

TEST_F(FrameworkTest, SplitterIsRecognisableByItsClassName) {
    EXPECT_STREQ(frame->m_wndSplitter.GetRuntimeClass()->m_lpszClassName, "CSplitterWnd");
    EXPECT_TRUE(frame->m_wndSplitter.IsKindOf(RUNTIME_CLASS(CWnd)));
    EXPECT_FALSE(View1()->IsKindOf(RUNTIME_CLASS(CSplitterWnd)));
}

TEST_F(FrameworkTest, StatusBarShowsTheHoveredButtonsPromptThenTheIdleText) {
    CToolBar& bar = frame->m_wndToolBar;
    CStatusBar& status = frame->m_wndStatusBar;
    EXPECT_EQ(status.GetPaneText(0), "レディ");
    auto move = [&](CPoint p) {
        bar.SendMessage(WM_MOUSEMOVE, 0,
                        MAKELPARAM(static_cast<WORD>(p.x), static_cast<WORD>(p.y)));
    };
    CRect send, separator;
    bar.GetItemRect(bar.CommandToIndex(ID_SEND), &send);
    // Item 1 is the separator after the first button; it has no command and so no prompt.
    bar.GetItemRect(1, &separator);

    move(send.CenterPoint());
    EXPECT_EQ(status.GetPaneText(0),
              "メールを送信します。(添付ファイルが無いときは有効になりません)");
    move(separator.CenterPoint());
    EXPECT_EQ(status.GetPaneText(0), "レディ");
    // Hovering again brings the prompt back first; otherwise the pane would already hold the idle
    // text and the leave message would prove nothing.
    move(send.CenterPoint());
    bar.SendMessage(WM_MOUSELEAVE);
    EXPECT_EQ(status.GetPaneText(0), "レディ");
}

TEST_F(FrameworkTest, MenuItemPromptsUseThePartBeforeTheNewline) {
    CStatusBar& status = frame->m_wndStatusBar;
    HMENU file = ::GetSubMenu(::GetMenu(frame->m_hWnd), 0);
    frame->SendMessage(WM_MENUSELECT, MAKEWPARAM(ID_FILE_NEW, 0), reinterpret_cast<LPARAM>(file));
    EXPECT_EQ(status.GetPaneText(0), "新規にメールを作成します。(Ctrl+N)");
    // Flags of 0xFFFF with a null menu handle are how Windows reports that the menu has closed.
    frame->SendMessage(WM_MENUSELECT, MAKEWPARAM(0xFFFF, 0xFFFF), 0);
    EXPECT_EQ(status.GetPaneText(0), "レディ");
    frame->SetMessageText(1007u); // an id without a string empties the pane
    EXPECT_EQ(status.GetPaneText(0), "");
}

TEST_F(FrameworkTest, IndicatorPanesAreSizedFromTheirSamples) {
    CStatusBar& status = frame->m_wndStatusBar;
    ASSERT_EQ(status.GetCount(), 3);
    CRect message, files, total, client;
    status.GetItemRect(0, &message);
    status.GetItemRect(1, &files);
    status.GetItemRect(2, &total);
    status.GetClientRect(&client);
    EXPECT_GT(files.Width(), 0);
    EXPECT_GT(total.Width(), files.Width()) << "the longer sample gives the wider pane";
    EXPECT_LT(message.right, files.left);
    EXPECT_GT(message.Width(), client.Width() / 2) << "the message pane stretches";
}

TEST_F(FrameworkTest, HidingABarHidesItsBandAndTheFrameRelayoutsTheClient) {
    CReBar& rebar = frame->m_wndReBar;
    ASSERT_EQ(rebar.GetBandCount(), 2);
    EXPECT_TRUE(rebar.IsBandVisible(1));
    CRect before;
    View1()->GetWindowRect(&before);

    // The last FALSE asks for no delay, so the new layout can be measured as soon as the call
    // returns.
    frame->ShowControlBar(&frame->m_wndDialogBar, FALSE, FALSE);
    EXPECT_FALSE(rebar.IsBandVisible(1));
    EXPECT_TRUE(rebar.GetBandRect(1).IsRectEmpty());
    CRect after;
    View1()->GetWindowRect(&after);
    // Equality is allowed: the pane may stay where it is, but must not move down.
    EXPECT_LE(after.top, before.top);

    frame->ShowControlBar(&frame->m_wndDialogBar, TRUE, FALSE);
    EXPECT_TRUE(rebar.IsBandVisible(1));
    CRect again;
    View1()->GetWindowRect(&again);
    EXPECT_EQ(again, before);
}

TEST_F(FrameworkTest, ToolBarButtonsTakeTheSizeOfTheCaptionedFirstButton) {
    CToolBar& bar = frame->m_wndToolBar;
    EXPECT_EQ(bar.GetImageSize(), CSize(16, 20));
    CRect first, last;
    bar.GetItemRect(0, &first);
    bar.GetItemRect(9, &last);
    EXPECT_EQ(first.Size(), bar.GetButtonSize());
    EXPECT_EQ(last.Size(), first.Size());
    EXPECT_GT(first.Height(), 20 + 7) << "room for the caption under the image";
    EXPECT_EQ(bar.GetButtonText(9), "設　定");
}

TEST_F(FrameworkTest, LayoutPutsBarsAboveAndBelowThePane) {
    CRect client, rebar, status, pane;
    frame->GetClientRect(&client);
    frame->m_wndReBar.GetWindowRect(&rebar);
    frame->m_wndStatusBar.GetWindowRect(&status);
    View1()->GetWindowRect(&pane);
    // GetWindowRect answers in screen coordinates; the three rectangles are brought into the
    // frame's client coordinates to be compared with client.
    frame->ScreenToClient(&rebar);
    frame->ScreenToClient(&status);
    frame->ScreenToClient(&pane);
    EXPECT_EQ(rebar.top, 0);
    EXPECT_EQ(pane.top, rebar.bottom);
    EXPECT_EQ(pane.bottom, status.top);
    EXPECT_EQ(status.bottom, client.bottom);
    EXPECT_EQ(pane.Width(), client.Width());
}
