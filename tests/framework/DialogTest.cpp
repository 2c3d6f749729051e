// Dialogs: the modal run, initialisation, data exchange both ways, OK through
// the message table, and pre-translation inside the modal loop.
#include "FrameworkFixture.h"

using namespace fwtest;
using ::testing::ElementsAre;

namespace fwtest {

constexpr UINT WM_DIALOG_PRETRANSLATE = WM_USER + 60;

// Starts with its members in the controls, changes the controls, then presses
// OK by a posted command.
class CTestDialog : public CDialog {
public:
    CTestDialog() : CDialog(IDD_TEST) {}
    CString m_text = "初期値";
    int m_check = 1;
    // Chooses which button OnInitDialog presses: 0 posts IDOK, any other value IDCANCEL.
    int m_cancelAfterInit = 0;

    // One function serves both directions: it fills the controls during initialisation and reads
    // them back on OK. A new control needs just one line here.
    void DoDataExchange(CDataExchange* pDX) override {
        DDX_Text(pDX, IDC_TEST_EDIT, m_text);
        DDX_Check(pDX, IDC_TEST_CHECK, m_check);
    }
    BOOL OnInitDialog() override {
        // Has to come first, because the base class runs the exchange that fills the controls. The
        // log entry below then proves that "初期値" and the check mark arrived.
        CDialog::OnInitDialog();
        CString shown;
        GetDlgItemText(IDC_TEST_EDIT, shown);
        g_log.push_back(std::string("init ") + shown.GetString() + " " +
                        std::to_string(IsDlgButtonChecked(IDC_TEST_CHECK)));
        // Only the controls change here. The members keep their values until OK runs the exchange
        // the other way, which is what tells the OK test from the cancel test.
        SetDlgItemText(IDC_TEST_EDIT, "変更後");
        CheckDlgButton(IDC_TEST_CHECK, BST_UNCHECKED);
        ::PostMessage(::GetDlgItem(m_hWnd, IDC_TEST_EDIT), WM_DIALOG_PRETRANSLATE, 0, 0);
        // Posted and not sent, so that it is handled inside the modal loop after initialisation is
        // over. It is queued behind the pre-translate message, which is therefore seen before the
        // dialog closes.
        PostMessage(WM_COMMAND, m_cancelAfterInit ? IDCANCEL : IDOK);
        return TRUE;
    }
    // TRUE swallows the message so that the edit never receives it. The message was addressed to
    // the edit, so its arrival here shows that the modal loop asks the dialog about its children's
    // messages.
    BOOL PreTranslateMessage(MSG* pMsg) override {
        if (pMsg->message != WM_DIALOG_PRETRANSLATE)
            return CDialog::PreTranslateMessage(pMsg);
        g_log.push_back("dialog:pretranslate");
        return TRUE;
    }
};

} // namespace fwtest

TEST(DialogTest, OkTakesTheControlsIntoTheMembers) {
    RegisterTestResources();
    g_log.clear();
    CTestDialog dialog;
    EXPECT_EQ(dialog.DoModal(), IDOK);
    EXPECT_EQ(dialog.m_text, "変更後");
    EXPECT_EQ(dialog.m_check, 0);
    EXPECT_THAT(g_log, ElementsAre("init 初期値 1", "dialog:pretranslate"));
    // The window is gone once DoModal returns, while the object and its members can still be read.
    EXPECT_EQ(dialog.m_hWnd, nullptr);
}

// The controls were changed just as in the OK test, but cancelling skips the exchange, so the
// first values remain.
TEST(DialogTest, CancelLeavesTheMembersAlone) {
    RegisterTestResources();
    g_log.clear();
    CTestDialog dialog;
    dialog.m_cancelAfterInit = 1;
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    EXPECT_EQ(dialog.m_text, "初期値");
    EXPECT_EQ(dialog.m_check, 1);
}

namespace fwtest {

// A table in the earlier two-macro form still builds and dispatches.
class CTwoMacroTarget : public CCmdTarget {
    DECLARE_MESSAGE_MAP()
public:
    void OnFirst() { g_log.push_back("two-macro:first"); }
};

BEGIN_MESSAGE_MAP(CTwoMacroTarget, CCmdTarget)
On::Command<&CTwoMacroTarget::OnFirst>(ID_RANGE_FIRST), END_MESSAGE_MAP()

} // namespace fwtest

TEST(MessageMapTest, TheTwoMacroFormStillWorks) {
    g_log.clear();
    CTwoMacroTarget target;
    // The result says whether the table had an entry. The second id is not listed, so it returns
    // FALSE and logs nothing.
    EXPECT_TRUE(target.OnCmdMsg(ID_RANGE_FIRST, CN_COMMAND, nullptr, nullptr));
    EXPECT_FALSE(target.OnCmdMsg(ID_RANGE_LAST, CN_COMMAND, nullptr, nullptr));
    EXPECT_THAT(g_log, ElementsAre("two-macro:first"));
}

namespace {

// Counts PreSubclassWindow calls and notes the window's id at that moment.
class CProbeEdit : public CEdit {
public:
    int calls = 0;
    int idSeen = 0;
    // Reading the id here shows that the window is already attached when the call comes. Before
    // that there would be no id to read.
    void PreSubclassWindow() override {
        ++calls;
        idSeen = GetDlgCtrlID();
    }
};

} // namespace

// A control gets its window either by binding to an existing one or by creating it. Both ways must
// run the hook once, so setup placed there is neither missed nor repeated.
TEST(WndTest, PreSubclassWindowRunsOnceWhicheverWayTheControlIsBound) {
    HWND top = ::CreateWindowEx(0, WC_STATIC, "", WS_POPUP, 0, 0, 200, 100, nullptr, nullptr,
                                nullptr, nullptr);
    ASSERT_NE(top, nullptr);
    ::CreateWindowEx(0, WC_EDIT, "", WS_CHILD, 0, 0, 50, 20, top, reinterpret_cast<HMENU>(11),
                     nullptr, nullptr);
    CProbeEdit bound;
    ASSERT_TRUE(bound.SubclassDlgItem(11, CWnd::FromHandle(top)));
    EXPECT_EQ(bound.calls, 1);
    EXPECT_EQ(bound.idSeen, 11);
    CProbeEdit created;
    ASSERT_TRUE(created.Create(WS_CHILD, CRect(0, 30, 50, 50), CWnd::FromHandle(top), 12));
    EXPECT_EQ(created.calls, 1);
    EXPECT_EQ(created.idSeen, 12);
    // Detaches the object while the window still exists; the window itself is destroyed with its
    // parent below.
    bound.UnsubclassWindow();
    created.DestroyWindow();
    ::DestroyWindow(top);
}
