// From typing to the mail provider: recipients from the history menu, a
// Japanese subject and body typed through the input method, the send button;
// the recording provider must receive exactly that, and the subject must be
// kept in the subject history and the candidates.
#include "ComposeTestSupport.h"

#include "Recorder.h"
#include "WinBase.h"
#include "mail/MapiMail.h"
#include "settings/ProfileUtil.h"

namespace uitest {
namespace {

class ComposeSendTest : public ComposeTest {
protected:
    void SetUp() override {
        ComposeTest::SetUp();
        CMapiMail::UnloadProviderForTests();
        SetLibrarySearchFolder(RECORDER_FOLDER);
        HMODULE lib = LoadLibrary("MAPI32.DLL");
        ASSERT_NE(lib, nullptr);
        m_rec = reinterpret_cast<RecorderStateFn>(GetProcAddress(lib, "RecorderState"))();
        *m_rec = Recording{};
        FreeLibrary(lib);
    }
    void TearDown() override {
        ComposeTest::TearDown();
        CMapiMail::UnloadProviderForTests();
        SetLibrarySearchFolder(nullptr);
    }
    std::string Section(const std::string& ini, const std::string& name) {
        const size_t at = ini.find("[" + name + "]\r\n");
        if (at == std::string::npos)
            return {};
        const size_t next = ini.find("\r\n[", at + 1);
        return ini.substr(at, next == std::string::npos ? std::string::npos : next + 2 - at);
    }
    Recording* m_rec = nullptr;
};

TEST_F(ComposeSendTest, TypedMailReachesTheProviderAndTheSubjectIsKept) {
    {
        CMapiMail earlier;
        earlier.AddRecipient("山田太郎", "taro@example.jp", MAPI_TO);
        CAddressHistory history;
        history.RecordMail(earlier);
    }
    ASSERT_NO_FATAL_FAILURE(OpenCompose());
    AddItems({MakeItem("photo.jpg", 120, 90, 5000)});
    ASSERT_TRUE(View()->SendButton().IsWindowEnabled());

    // Recipients through the history menu of the To button.
    CTestMailView::MenuAnswer = ID_ADDRESS_HISTORY_FIRST + 1;
    Click(Control(IDC_MAIL_TO_BUTTON), QPoint(5, 5));
    EXPECT_EQ(Text(IDC_MAIL_TO), CString("山田太郎"));

    // A Japanese subject, Enter to the body, a two-line body.
    Click(Control(IDC_MAIL_SUBJECT), QPoint(5, 5));
    ASSERT_EQ(::GetFocus(), Control(IDC_MAIL_SUBJECT));
    Preedit(Control(IDC_MAIL_SUBJECT), "りょこう");
    Commit(Control(IDC_MAIL_SUBJECT), "旅行");
    Type(Control(IDC_MAIL_SUBJECT), "の写真");
    Key(Control(IDC_MAIL_SUBJECT), Qt::Key_Return, Qt::NoModifier, "\r");
    ASSERT_EQ(::GetFocus(), Control(IDC_MAIL_BODY));
    Type(Control(IDC_MAIL_BODY), "こんにちは");
    Key(Control(IDC_MAIL_BODY), Qt::Key_Return, Qt::NoModifier, "\r");
    Type(Control(IDC_MAIL_BODY), "Photo 1");

    Click(Control(IDC_MAIL_SEND), QPoint(10, 10));
    ASSERT_EQ(m_rec->sendCalls, 1);
    EXPECT_EQ(m_rec->flags, 0u); // complete: no compose window
    EXPECT_EQ(m_rec->subject, "旅行の写真");
    EXPECT_EQ(m_rec->noteText, "こんにちは\r\nPhoto 1");
    ASSERT_EQ(m_rec->recipients.size(), 1u);
    EXPECT_EQ(m_rec->recipients[0].name, "山田太郎");
    EXPECT_EQ(m_rec->recipients[0].address, "taro@example.jp");
    EXPECT_EQ(m_rec->recipients[0].recipClass, static_cast<ULONG>(MAPI_TO));
    ASSERT_EQ(View()->SubjectHistory().GetSize(), 1);
    EXPECT_EQ(View()->SubjectHistory()[0], CString("旅行の写真"));
    // Nothing else shows that a mail without the compose window has left.
    Pump();
    EXPECT_STREQ(frame->GetStatusBar().GetPaneText(0).GetString(),
                 "メールを送信しました (1 件の添付)");

    // Closing the program writes the subject candidates and the history.
    frame->SendMessage(WM_CLOSE);
    Pump();
    const std::string ini = Ini();
    EXPECT_EQ(Section(ini, "Subject"), "[Subject]\r\n1=旅行の写真\r\n") << ini;
    EXPECT_EQ(Section(ini, "SubjectHistory"), "[SubjectHistory]\r\n1=旅行の写真\r\n") << ini;
    EXPECT_EQ(Section(ini, "NoteFile"),
              "[NoteFile]\r\nLastPath=" + std::string(ProgramFolder.GetString()) + "\r\n")
        << ini;
}

} // namespace
} // namespace uitest
