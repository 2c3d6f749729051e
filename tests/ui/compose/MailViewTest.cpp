// The compose view in the started program: layout for the four settings and
// the minimum height, the marker over the body, the update hints both ways,
// the menus built from history, subjects and templates, templates read and
// bodies saved, the signature and body commands with click activation, and the
// status bar prompts.
#include "ComposeTestSupport.h"

#include "CmdUI.h"
#include "Dc.h"
#include "TempDir.h"
#include "settings/ProfileUtil.h"

#include <set>

namespace uitest {
namespace {

class CommandState : public CCmdUI {
public:
    BOOL enabled = FALSE;
    void Enable(BOOL bOn) override {
        enabled = bOn;
        m_bEnableChanged = TRUE;
    }
};

class MailViewTest : public ComposeTest {
protected:
    bool CommandEnabled(UINT id) {
        CommandState state;
        state.m_nID = id;
        state.DoUpdate(frame, TRUE);
        return state.enabled != FALSE;
    }
    bool Visible(int id) { return ::IsWindowVisible(Control(id)) != FALSE; }
    // Paints the view into a bitmap of its client size and keeps it.
    void Paint() {
        CRect client;
        View()->GetClientRect(&client);
        CClientDC screen(View());
        m_dc.DeleteDC();
        m_bitmap.DeleteObject();
        m_dc.CreateCompatibleDC(&screen);
        m_bitmap.CreateCompatibleBitmap(&screen, client.Width(), client.Height());
        m_dc.SelectObject(&m_bitmap);
        m_dc.FillSolidRect(&client, RGB(255, 255, 255));
        View()->OnDraw(&m_dc);
    }
    // Columns of the strip above the body where the marker drew.
    std::vector<int> MarkerColumns() {
        const CRect body = Placement(IDC_MAIL_BODY);
        std::set<int> columns;
        for (int y = body.top - 8; y < body.top; ++y)
            for (int x = body.left - 8; x < body.right + 8; ++x)
                if (m_dc.GetPixel(x, y) != RGB(255, 255, 255))
                    columns.insert(x);
        return {columns.begin(), columns.end()};
    }
    CDC m_dc;
    CBitmap m_bitmap;
};

TEST_F(MailViewTest, IsTheFramesComposeViewInTheSplitLayout) {
    CMainFrame::ComposeViewClass = RUNTIME_CLASS(CMailView);
    WriteSetting("ShowTitle", 1);
    ASSERT_NO_FATAL_FAILURE(Open());
    auto* view = dynamic_cast<CMailView*>(frame->GetSplitter().GetPane(0, 0));
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(frame->GetComposePane(), static_cast<IComposePane*>(view));
    const SIZE design = view->GetDesignSize();
    EXPECT_EQ(design.cx, CMailView::DialogTemplateSize(IDD_MAILFORM).cx);
    EXPECT_EQ(frame->GetSplitter().GetRowIdeal(0), design.cy);
}

struct LayoutCase {
    const char* name;
    bool showAddress;
    bool showTitle;
};

class MailViewLayoutTest : public MailViewTest, public testing::WithParamInterface<LayoutCase> {};

TEST_P(MailViewLayoutTest, ControlsFollowTheSettings) {
    const LayoutCase& c = GetParam();
    // The split layout needs one of the two; "neither" is the view's own rule
    // after the settings changed while it exists.
    ASSERT_NO_FATAL_FAILURE(OpenCompose(true, true));
    View()->SetDlgItemText(IDC_MAIL_TO, "太郎");
    View()->SetDlgItemText(IDC_MAIL_SUBJECT, "件名");
    View()->SetDlgItemText(IDC_MAIL_BODY, "本文");
    doc->Settings.ShowAddress = c.showAddress;
    doc->Settings.ShowTitle = c.showTitle;
    View()->LayoutControls();

    CRect client;
    View()->GetClientRect(&client);
    const CRect send = Placement(IDC_MAIL_SEND);
    EXPECT_EQ(send.right, client.right - 8);
    EXPECT_EQ(send.bottom, client.bottom - 8);
    for (int id : {IDC_MAIL_TO_BUTTON, IDC_MAIL_CC_BUTTON, IDC_MAIL_BCC_BUTTON, IDC_MAIL_TO,
                   IDC_MAIL_CC, IDC_MAIL_BCC, IDC_MAIL_CLEAR, IDC_MAIL_NOTE, IDC_MAIL_NOTE_MARK})
        EXPECT_EQ(Visible(id), c.showAddress) << id;
    for (int id : {IDC_MAIL_SUBJECT_BUTTON, IDC_MAIL_BODY_BUTTON, IDC_MAIL_SUBJECT, IDC_MAIL_BODY})
        EXPECT_EQ(Visible(id), c.showTitle) << id;
    EXPECT_EQ(Text(IDC_MAIL_TO).IsEmpty(), !c.showAddress);
    EXPECT_EQ(Text(IDC_MAIL_SUBJECT).IsEmpty(), !c.showTitle);
    EXPECT_EQ(Text(IDC_MAIL_BODY).IsEmpty(), !c.showTitle);
    if (c.showAddress) {
        const int end = c.showTitle ? View()->SubjectButtonX() - 8 : send.left - 8;
        EXPECT_EQ(Placement(IDC_MAIL_TO).right, end);
        EXPECT_EQ(Placement(IDC_MAIL_CLEAR).right, end);
        EXPECT_EQ(Placement(IDC_MAIL_BCC).right, Placement(IDC_MAIL_CLEAR).left - 8);
    }
    if (c.showTitle) {
        const int column = c.showAddress ? View()->SubjectButtonX() : View()->ToButtonX();
        EXPECT_EQ(Placement(IDC_MAIL_SUBJECT_BUTTON).left, column);
        EXPECT_EQ(Placement(IDC_MAIL_SUBJECT).right, send.left - 8);
        EXPECT_EQ(Placement(IDC_MAIL_BODY).bottom, client.bottom - 8);
        EXPECT_EQ(Placement(IDC_MAIL_BODY).top, Placement(IDC_MAIL_SUBJECT_BUTTON).bottom + 10);
    }
}

INSTANTIATE_TEST_SUITE_P(Settings, MailViewLayoutTest,
                         testing::Values(LayoutCase{"Both", true, true},
                                         LayoutCase{"AddressOnly", true, false},
                                         LayoutCase{"TitleOnly", false, true},
                                         LayoutCase{"Neither", false, false}),
                         [](const auto& info) { return info.param.name; });

TEST_F(MailViewTest, NarrowestFrameKeepsEveryFieldOpen) {
    ASSERT_NO_FATAL_FAILURE(OpenCompose());
    RECT r{0, 0, 100, 700};
    frame->SendMessage(WM_SIZING, WMSZ_RIGHT, reinterpret_cast<LPARAM>(&r));
    frame->MoveWindow(&r);
    frame->RecalcLayout();
    Pump();
    const CRect subject = Placement(IDC_MAIL_SUBJECT);
    EXPECT_GT(subject.Width(), 100);
    EXPECT_LE(subject.right, Placement(IDC_MAIL_SEND).left - 8);
    EXPECT_GT(Placement(IDC_MAIL_BCC).Width(), 0);
    EXPECT_LT(Placement(IDC_MAIL_CLEAR).right, Placement(IDC_MAIL_SUBJECT_BUTTON).left);
}

TEST_F(MailViewTest, ShrinkingTheRowSnapsBackButKeepsALargerStoredHeight) {
    WriteSetting("SplitterHeight", 260);
    ASSERT_NO_FATAL_FAILURE(OpenCompose());
    const int design = View()->GetDesignSize().cy;
    // A larger height the user chose survives the view's sizing at start-up.
    EXPECT_EQ(frame->GetSplitter().GetRowIdeal(0), 260);
    frame->GetSplitter().SetRowInfo(0, 40, 0);
    frame->GetSplitter().RecalcLayout();
    Pump();
    EXPECT_EQ(frame->GetSplitter().GetRowIdeal(0), design);
}

TEST_F(MailViewTest, MarkerSitsOverTheColumnOfAFixedPitchFont) {
    ASSERT_NO_FATAL_FAILURE(OpenCompose());
    doc->Settings.CharMaker = 10;
    Paint();
    std::vector<int> columns = MarkerColumns();
    ASSERT_FALSE(columns.empty());
    // Its centre is 10 widths of "0" right of the body's first text column.
    CClientDC dc(View());
    HGDIOBJ old = ::SelectObject(dc.m_hDC, doc->Settings.NoteFontObject);
    int zero = 0;
    ::GetCharWidth(dc.m_hDC, '0', '0', &zero);
    ::SelectObject(dc.m_hDC, old);
    const CRect body = Placement(IDC_MAIL_BODY);
    const int margin = LOWORD(::SendMessage(Control(IDC_MAIL_BODY), EM_GETMARGINS, 0, 0));
    const int x = body.left + margin + 10 * zero;
    EXPECT_EQ(columns.front(), x - 4);
    EXPECT_EQ(columns.back(), x + 4);

    // Scrolled sideways, the marker moves left by the scroll amount.
    doc->Settings.CharMaker = 60;
    View()->SetDlgItemText(IDC_MAIL_BODY, CString('x', 400));
    ::SendMessage(Control(IDC_MAIL_BODY), EM_SETSEL, 400, 400);
    ::SendMessage(Control(IDC_MAIL_BODY), EM_SCROLLCARET, 0, 0);
    const int scroll = ::GetScrollPos(Control(IDC_MAIL_BODY), SB_HORZ);
    ASSERT_GT(scroll, 0);
    Paint();
    columns = MarkerColumns();
    const int scrolledX = body.left + margin + 60 * zero - scroll;
    if (ComposeLayout::MarkerShown(scrolledX, body.left, body.right)) {
        ASSERT_FALSE(columns.empty());
        EXPECT_EQ(columns.front(), scrolledX - 4);
    } else {
        EXPECT_TRUE(columns.empty());
    }

    // A proportional note font draws no marker.
    LOGFONT font = doc->Settings.NoteFont;
    font.lfPitchAndFamily = VARIABLE_PITCH;
    doc->Settings.SetNoteFont(font);
    doc->Settings.CharMaker = 10;
    Paint();
    EXPECT_TRUE(MarkerColumns().empty());
}

TEST_F(MailViewTest, HintsFillTheFieldsAndPullTheText) {
    WriteProfileNumber("Signature", "LineNums", 2, IniFilePath);
    WriteProfileText("Signature", "Line1", "--", IniFilePath);
    WriteProfileText("Signature", "Line2", "山田", IniFilePath);
    ASSERT_NO_FATAL_FAILURE(OpenCompose());
    // 0: new mail, with the signature as the body.
    EXPECT_EQ(Text(IDC_MAIL_BODY), CString("--\r\n山田"));
    EXPECT_FALSE(View()->SendButton().IsWindowEnabled());
    // 1: recipients from the document.
    doc->Mail.AddRecipient("太郎", "taro@example.jp", MAPI_TO);
    doc->Mail.AddRecipient("花子", "hanako@example.jp", MAPI_TO);
    doc->Mail.AddRecipient("次郎", "jiro@example.jp", MAPI_BCC);
    doc->UpdateAllViews(nullptr, CQuillsnapDoc::HINT_RECIPIENTS);
    EXPECT_EQ(Text(IDC_MAIL_TO), CString("太郎; 花子"));
    EXPECT_EQ(Text(IDC_MAIL_CC), CString(""));
    EXPECT_EQ(Text(IDC_MAIL_BCC), CString("次郎"));
    // 2: the typed text goes into the document.
    View()->SetDlgItemText(IDC_MAIL_SUBJECT, "旅行の写真");
    View()->SetDlgItemText(IDC_MAIL_BODY, "一行目\r\n二行目");
    doc->UpdateAllViews(nullptr, CQuillsnapDoc::HINT_PULL_TEXT);
    EXPECT_EQ(doc->Subject, CString("旅行の写真"));
    EXPECT_EQ(doc->Body, CString("一行目\r\n二行目"));
    // 3: the send button follows the photos.
    AddItems({MakeItem("a.jpg", 100, 80, 1000)});
    EXPECT_TRUE(View()->SendButton().IsWindowEnabled());
    // 5: the subject joins the subject history once.
    doc->UpdateAllViews(nullptr, CQuillsnapDoc::HINT_SENT);
    doc->UpdateAllViews(nullptr, CQuillsnapDoc::HINT_SENT);
    ASSERT_EQ(View()->SubjectHistory().GetSize(), 1);
    EXPECT_EQ(View()->SubjectHistory()[0], CString("旅行の写真"));
    // 4: settings: an emptied body gets the signature again.
    View()->SetDlgItemText(IDC_MAIL_BODY, "");
    doc->UpdateAllViews(nullptr, CQuillsnapDoc::HINT_SETTINGS);
    EXPECT_EQ(Text(IDC_MAIL_BODY), CString("--\r\n山田"));
    // 0 again: everything emptied, the send button off.
    doc->UpdateAllViews(nullptr, CQuillsnapDoc::HINT_INITIAL);
    EXPECT_EQ(Text(IDC_MAIL_TO), CString(""));
    EXPECT_EQ(Text(IDC_MAIL_SUBJECT), CString(""));
    EXPECT_FALSE(View()->SendButton().IsWindowEnabled());
    // An empty subject never joins the history.
    doc->UpdateAllViews(nullptr, CQuillsnapDoc::HINT_SENT);
    EXPECT_EQ(View()->SubjectHistory().GetSize(), 1);
}

TEST_F(MailViewTest, AddressFieldsHaveTheirOwnColours) {
    ASSERT_NO_FATAL_FAILURE(OpenCompose());
    CClientDC dc(View());
    CWnd* to = CWnd::FromHandle(Control(IDC_MAIL_TO));
    const LRESULT brush = View()->SendMessage(WM_CTLCOLOREDIT, reinterpret_cast<WPARAM>(dc.m_hDC),
                                              reinterpret_cast<LPARAM>(to->GetSafeHwnd()));
    EXPECT_NE(brush, 0);
    EXPECT_EQ(dc.GetBkColor(), RGB(220, 255, 220));
    LOGBRUSH lb{};
    ::GetObject(reinterpret_cast<HBRUSH>(brush), sizeof lb, &lb);
    EXPECT_EQ(lb.lbColor, RGB(220, 255, 220));
}

TEST_F(MailViewTest, HistoryMenuListsNewestFirstAndSetsTheButtonsClass) {
    ASSERT_NO_FATAL_FAILURE(OpenCompose());
    CMapiMail mail;
    mail.AddRecipient("Tom & Jerry", "tj@example.jp", MAPI_TO);
    doc->History.RecordMail(mail);
    CMapiMail second;
    second.AddRecipient("太郎", "taro@example.jp", MAPI_TO);
    second.AddRecipient("花子", "hanako@example.jp", MAPI_TO);
    doc->History.RecordMail(second);
    ASSERT_TRUE(doc->History.LoadFromFile());
    const int count = doc->History.GetCount();
    ASSERT_GT(count, 0);

    // The CC button takes the newest entry (recorded from To) as CC.
    CTestMailView::MenuAnswer = ID_ADDRESS_HISTORY_FIRST + 1;
    View()->SendMessage(WM_COMMAND, MAKEWPARAM(IDC_MAIL_CC_BUTTON, BN_CLICKED),
                        reinterpret_cast<LPARAM>(Control(IDC_MAIL_CC_BUTTON)));
    ASSERT_EQ(CTestMailView::Menus.size(), 1u);
    const auto& menu = CTestMailView::Menus[0];
    EXPECT_EQ(menu.items[0], "アドレス帳(&A)...");
    EXPECT_EQ(menu.ids[0], static_cast<UINT>(ID_ADDRESS_HISTORY_FIRST));
    EXPECT_EQ(menu.items[1], "太郎<taro@example.jp>; 花子<hanako@example.jp>");
    EXPECT_NE(std::find(menu.items.begin(), menu.items.end(), "Tom && Jerry<tj@example.jp>"),
              menu.items.end());
    // The menu opens at the CC field's top-left corner.
    CRect cc = Placement(IDC_MAIL_CC);
    View()->ClientToScreen(&cc);
    EXPECT_EQ(menu.at.x, cc.left);
    EXPECT_EQ(menu.at.y, cc.top);
    EXPECT_EQ(Text(IDC_MAIL_CC), CString("太郎; 花子"));
    EXPECT_EQ(Text(IDC_MAIL_TO), CString(""));
    // Clearing empties every field.
    View()->SendMessage(WM_COMMAND, MAKEWPARAM(IDC_MAIL_CLEAR, BN_CLICKED),
                        reinterpret_cast<LPARAM>(Control(IDC_MAIL_CLEAR)));
    EXPECT_EQ(Text(IDC_MAIL_CC), CString(""));
    EXPECT_TRUE(doc->Mail.Recipients.IsEmpty());
}

TEST_F(MailViewTest, SubjectMenuTakesAnEarlierSubject) {
    WriteProfileText("SubjectHistory", "1", "古い件名", IniFilePath);
    WriteProfileText("SubjectHistory", "2", "A&B", IniFilePath);
    ASSERT_NO_FATAL_FAILURE(OpenCompose());
    CTestMailView::MenuAnswer = ID_SUBJECT_FIRST + 1; // the older one
    View()->SendMessage(WM_COMMAND, MAKEWPARAM(IDC_MAIL_SUBJECT_BUTTON, BN_CLICKED),
                        reinterpret_cast<LPARAM>(Control(IDC_MAIL_SUBJECT_BUTTON)));
    ASSERT_EQ(CTestMailView::Menus.size(), 1u);
    EXPECT_EQ(CTestMailView::Menus[0].items, (std::vector<std::string>{"A&&B", "古い件名"}));
    EXPECT_EQ(Text(IDC_MAIL_SUBJECT), CString("古い件名"));
    EXPECT_EQ(::GetFocus(), Control(IDC_MAIL_SUBJECT));
    EXPECT_EQ(View()->SubjectHistory()[1], CString("古い件名"));
}

TEST_F(MailViewTest, TemplatesLoadFromTheMenuAndSavedBodiesComeBack) {
    TempDir files;
    const std::string sjis = files / "sjis.txt";
    // "ご挨拶" and "よろしく" in code page 932, with a final line break.
    TempDir::WriteBytes(sjis, "\x82\xb2\x88\xa5\x8e\x41\r\n\x82\xe6\x82\xeb\x82\xb5\x82\xad\r\n");
    ASSERT_NO_FATAL_FAILURE(OpenCompose());

    CTestMailView::MenuAnswer = ID_NOTE_FILE_FIRST;
    CTestMailView::FileAnswer = sjis;
    View()->SendMessage(WM_COMMAND, MAKEWPARAM(IDC_MAIL_BODY_BUTTON, BN_CLICKED),
                        reinterpret_cast<LPARAM>(Control(IDC_MAIL_BODY_BUTTON)));
    EXPECT_EQ(Text(IDC_MAIL_BODY), CString("ご挨拶\r\nよろしく"));
    EXPECT_EQ(CTestMailView::FileDialogsSave, std::vector<bool>{false});
    EXPECT_EQ(View()->LastPath(), CString(files.Path().c_str()));
    ASSERT_EQ(View()->NoteFiles().GetSize(), 1);

    // Saved as UTF-8 with CR LF and no final line break, offered as a template.
    // The command reaches the view while it is the active view.
    frame->SetActiveView(View());
    const std::string saved = files / "a&b.txt";
    CTestMailView::FileAnswer = saved;
    frame->SendMessage(WM_COMMAND, ID_SAVE_BODY);
    EXPECT_EQ(TempDir::ReadBytes(saved), "ご挨拶\r\nよろしく");
    ASSERT_EQ(View()->NoteFiles().GetSize(), 2);

    View()->SetDlgItemText(IDC_MAIL_BODY, "");
    CTestMailView::Menus.clear();
    CTestMailView::MenuAnswer = ID_NOTE_FILE_FIRST + 1; // the newest: the saved body
    View()->SendMessage(WM_COMMAND, MAKEWPARAM(IDC_MAIL_BODY_BUTTON, BN_CLICKED),
                        reinterpret_cast<LPARAM>(Control(IDC_MAIL_BODY_BUTTON)));
    ASSERT_EQ(CTestMailView::Menus.size(), 1u);
    EXPECT_EQ(CTestMailView::Menus[0].items,
              (std::vector<std::string>{"ファイル選択(&S)...",
                                        std::string(CMailView::MenuText(saved.c_str()).GetString()),
                                        sjis}));
    EXPECT_EQ(Text(IDC_MAIL_BODY), CString("ご挨拶\r\nよろしく"));

    // A template that is gone: one message, and it leaves the menu.
    std::filesystem::remove(sjis);
    CTestMailView::MenuAnswer = ID_NOTE_FILE_FIRST + 2;
    View()->SendMessage(WM_COMMAND, MAKEWPARAM(IDC_MAIL_BODY_BUTTON, BN_CLICKED),
                        reinterpret_cast<LPARAM>(Control(IDC_MAIL_BODY_BUTTON)));
    EXPECT_EQ(CTestMailView::Messages,
              std::vector<std::string>{"指定されたファイルが読めません。"});
    ASSERT_EQ(View()->NoteFiles().GetSize(), 1);
    EXPECT_EQ(View()->NoteFiles()[0], CString(saved.c_str()));

    // An unwritable target: the message, and nothing else changes.
    CTestMailView::FileAnswer = files / "missing/x.txt";
    frame->SendMessage(WM_COMMAND, ID_SAVE_BODY);
    EXPECT_EQ(CTestMailView::Messages.back(), "指定されたファイルに書き込めませんでした。");
    EXPECT_EQ(View()->NoteFiles().GetSize(), 1);
}

TEST_F(MailViewTest, ClickActivatesTheViewForItsCommands) {
    WriteProfileNumber("Signature", "LineNums", 1, IniFilePath);
    WriteProfileText("Signature", "Line1", "署名", IniFilePath);
    ASSERT_NO_FATAL_FAILURE(OpenCompose());
    // At start the thumbnail view is active: the view's commands are off.
    EXPECT_NE(frame->GetActiveView(), View());
    EXPECT_FALSE(CommandEnabled(ID_INSERT_SIGNATURE));
    // A click into the body field activates the view.
    Click(Control(IDC_MAIL_BODY), QPoint(5, 5));
    EXPECT_EQ(frame->GetActiveView(), View());
    EXPECT_TRUE(CommandEnabled(ID_INSERT_SIGNATURE));
    EXPECT_TRUE(CommandEnabled(ID_SAVE_BODY)); // the body holds the signature
    View()->SetDlgItemText(IDC_MAIL_BODY, "");
    EXPECT_FALSE(CommandEnabled(ID_SAVE_BODY));
    frame->SendMessage(WM_COMMAND, ID_INSERT_SIGNATURE);
    frame->SendMessage(WM_COMMAND, ID_INSERT_SIGNATURE);
    EXPECT_EQ(Text(IDC_MAIL_BODY), CString("\r\n署名\r\n署名"));
    DWORD start = 0, end = 0;
    ::SendMessage(Control(IDC_MAIL_BODY), EM_GETSEL, reinterpret_cast<WPARAM>(&start),
                  reinterpret_cast<LPARAM>(&end));
    EXPECT_EQ(static_cast<int>(start), Text(IDC_MAIL_BODY).GetLength());
    // A click back into the thumbnails takes the commands away again.
    Click(frame->GetSplitter().GetPane(1, 0)->GetSafeHwnd(), QPoint(50, 50));
    EXPECT_NE(frame->GetActiveView(), View());
    EXPECT_FALSE(CommandEnabled(ID_INSERT_SIGNATURE));
}

TEST_F(MailViewTest, StatusBarShowsThePromptOfTheControlUnderTheMouse) {
    ASSERT_NO_FATAL_FAILURE(OpenCompose());
    const auto PromptAt = [&](int id) {
        CRect r = Placement(id);
        POINT p = r.CenterPoint();
        View()->ClientToScreen(&p);
        ::SetCursorPos(p.x, p.y);
        MSG msg{View()->GetSafeHwnd(), WM_MOUSEMOVE, 0, 0, 0, p, 0};
        View()->PreTranslateMessage(&msg);
        return std::string(frame->GetStatusBar().GetPaneText(0).GetString());
    };
    EXPECT_EQ(PromptAt(IDC_MAIL_SUBJECT), "メールの件名を入力します。");
    EXPECT_EQ(PromptAt(IDC_MAIL_SEND),
              "メールを送信します。(添付ファイルが無いときは有効になりません)");
    EXPECT_EQ(PromptAt(IDC_MAIL_CC_BUTTON), "送信者リストからアドレスを選択しCCへ設定します。");
    // The note statics have ids without strings: an empty pane.
    EXPECT_EQ(PromptAt(IDC_MAIL_NOTE), "");
}

TEST_F(MailViewTest, EnterInTheSubjectMovesToTheBodyAndTabWalksTheForm) {
    ASSERT_NO_FATAL_FAILURE(OpenCompose());
    Focus(Control(IDC_MAIL_SUBJECT));
    Type(Control(IDC_MAIL_SUBJECT), "abc");
    Key(Control(IDC_MAIL_SUBJECT), Qt::Key_Return, Qt::NoModifier, "\r");
    EXPECT_EQ(::GetFocus(), Control(IDC_MAIL_BODY));
    // The body takes Enter as a line break.
    Type(Control(IDC_MAIL_BODY), "x");
    Key(Control(IDC_MAIL_BODY), Qt::Key_Return, Qt::NoModifier, "\r");
    Type(Control(IDC_MAIL_BODY), "y");
    EXPECT_EQ(Text(IDC_MAIL_BODY), CString("x\r\ny"));
    // Tab leaves the body field for the next control with a tab stop.
    Focus(Control(IDC_MAIL_TO_BUTTON));
    Key(Control(IDC_MAIL_TO_BUTTON), Qt::Key_Tab, Qt::NoModifier, "\t");
    EXPECT_EQ(::GetFocus(), Control(IDC_MAIL_CC_BUTTON));
}

} // namespace
} // namespace uitest
