// The send and address book commands, against the recording mail provider.
#include "DocFixture.h"

#include "Profile.h"
#include "address/AddressHistory.h"
#include "doc/AddressBookWindow.h"

using doctest::TestDoc;

namespace {

// One row of the send decision table: what the user typed, the settings that relax or force the
// dialog, and the flags the mail provider must then receive. An expectedFlags of 0 means the mail
// goes out directly, MAPI_DIALOG that the compose window opens first.
struct ComposeCase {
    const char* name;
    const char* subject;
    const char* body;
    bool recipient;
    bool mailDialog;
    bool noSubjectOK;
    bool noNoteOK;
    FLAGS expectedFlags;
};

class SendDecisionTest : public DocTest, public testing::WithParamInterface<ComposeCase> {};

// Runs OnSendMail for one row and reads the decision from the flags the recorder received.
// Everything that influences the decision is set before the command, since the flags are worked
// out while it runs.
TEST_P(SendDecisionTest, ShowsTheComposeWindowOnlyWhenNeeded) {
    const ComposeCase& c = GetParam();
    ASSERT_EQ(Add(Photo("p.bmp")), 0);
    m_doc->Settings.MailDialog = c.mailDialog;
    m_doc->Settings.NoSubjectOK = c.noSubjectOK;
    m_doc->Settings.NoNoteOK = c.noNoteOK;
    // The text fields must count as shown. With 0 the note can come from the signature instead of
    // the typed body, as HiddenBodyFieldSendsTheSignature demonstrates.
    m_doc->Settings.ShowTitle = 1;
    m_doc->PullText = true;
    // The typed text is not written to Subject and Body here, so the subject and note checks below
    // hold only if the command fetches it before it sends.
    m_doc->TypedSubject = c.subject;
    m_doc->TypedBody = c.body;
    if (c.recipient)
        m_doc->Mail.AddRecipient("太郎", "taro@example.jp", MAPI_TO);
    m_doc->OnSendMail();
    ASSERT_EQ(m_rec->sendCalls, 1);
    EXPECT_EQ(m_rec->flags, c.expectedFlags);
    EXPECT_EQ(m_rec->uiParam, reinterpret_cast<ULONG_PTR>(TestDoc::MainWindowHandle()));
    EXPECT_EQ(m_rec->subject, c.subject);
    EXPECT_EQ(m_rec->noteText, c.body);
    // The order matters: the text is pulled out of the fields before the mail is built, and the
    // views hear about the send only after the provider was called.
    EXPECT_EQ(m_doc->Hints,
              (std::vector<int>{CQuillsnapDoc::HINT_PULL_TEXT, CQuillsnapDoc::HINT_SENT}));
}

// Each row departs from "Complete" in one respect, and the two "Allowed" rows add the setting that
// excuses the gap. An empty subject gives MAPI_DIALOG with noSubjectOK false but 0 with it true;
// the body works the same way through noNoteOK. A missing recipient opens the window, and
// MailDialog opens it even for a complete mail.
INSTANTIATE_TEST_SUITE_P(
    Cases, SendDecisionTest,
    testing::Values(
        ComposeCase{"Complete", "件名", "本文", true, false, false, false, 0},
        ComposeCase{"NoRecipient", "件名", "本文", false, false, false, false, MAPI_DIALOG},
        ComposeCase{"EmptySubject", "", "本文", true, false, false, false, MAPI_DIALOG},
        ComposeCase{"EmptySubjectAllowed", "", "本文", true, false, true, false, 0},
        ComposeCase{"EmptyBody", "件名", "", true, false, false, false, MAPI_DIALOG},
        ComposeCase{"EmptyBodyAllowed", "件名", "", true, false, false, true, 0},
        ComposeCase{"MailDialogAlways", "件名", "本文", true, true, false, false, MAPI_DIALOG}),
    [](const auto& info) { return info.param.name; });

// Recipient, subject and body are all filled in, so OnSendMail would have no gap to ask about. The
// dialog flag must therefore come from the two commands themselves and not from the content of the
// mail.
TEST_F(DocTest, OtherSendCommandsAlwaysShowTheComposeWindow) {
    ASSERT_EQ(Add(Photo("p.bmp")), 0);
    m_doc->Mail.AddRecipient("a", "a@example.jp", MAPI_TO);
    m_doc->Subject = "s";
    m_doc->Body = "b";
    m_doc->OnShowComposeWindow();
    EXPECT_EQ(m_rec->flags, static_cast<FLAGS>(MAPI_DIALOG));
    m_doc->OnSendOriginalFiles();
    EXPECT_EQ(m_rec->flags, static_cast<FLAGS>(MAPI_DIALOG));
    EXPECT_EQ(m_rec->sendCalls, 2);
    // Hints are not cleared between the two commands, so the list holds one pull and sent pair for
    // each of them.
    EXPECT_EQ(m_doc->Hints,
              (std::vector<int>{CQuillsnapDoc::HINT_PULL_TEXT, CQuillsnapDoc::HINT_SENT,
                                CQuillsnapDoc::HINT_PULL_TEXT, CQuillsnapDoc::HINT_SENT}));
}

// Three photos share the base name IMG_0001, so the second and third get [1] and [2]. The provider
// receives the attachments last photo first: files[0] belongs to Items[2] and files[2] to
// Items[0].
TEST_F(DocTest, AttachmentsGoInReverseOrderUnderTheirNames) {
    ASSERT_EQ(Add(Photo("a/IMG_0001.JPG")), 0);
    ASSERT_EQ(Add(Photo("b/IMG_0001.JPG")), 0);
    ASSERT_EQ(Add(Photo("c/IMG_0001")), 0);
    // With false as the second argument the resized copies go out. They are all sent as .jpg, even
    // the photo whose source has no extension.
    m_doc->SendMail(true, false);
    ASSERT_EQ(m_rec->files.size(), 3u);
    EXPECT_EQ(m_rec->files[0].fileName, "IMG_0001[2].jpg");
    EXPECT_EQ(m_rec->files[0].pathName, std::string(m_doc->Items[2]->Resized.Path));
    EXPECT_EQ(m_rec->files[1].fileName, "IMG_0001[1].jpg");
    EXPECT_EQ(m_rec->files[2].fileName, "IMG_0001.jpg");
    EXPECT_EQ(m_rec->files[2].pathName, std::string(m_doc->Items[0]->Resized.Path));

    // With true as the second argument the source files go out instead. The number stays in the
    // base name, but the extension now follows the source: ".JPG" keeps its capitals and a source
    // without one gets none.
    m_doc->SendMail(true, true);
    ASSERT_EQ(m_rec->files.size(), 3u);
    EXPECT_EQ(m_rec->files[0].pathName, m_dir / "c/IMG_0001");
    EXPECT_EQ(m_rec->files[0].fileName, "IMG_0001[2]") << "no extension: none added";
    EXPECT_EQ(m_rec->files[1].pathName, m_dir / "b/IMG_0001.JPG");
    EXPECT_EQ(m_rec->files[1].fileName, "IMG_0001[1].JPG") << "the source's own letter case";
    EXPECT_EQ(m_rec->files[2].fileName, "IMG_0001.JPG");
    // The list survives a send, so this second send has to empty it first. Appending would leave
    // six entries here.
    EXPECT_EQ(m_doc->Mail.Attachments.GetSize(), 3) << "attachments are rebuilt, not added";
}

// A source file's own extension replaces ".jpg" in the name it is sent under; a longer one
// shortens the name to the file system's 255 bytes, and a control character in it is replaced.
TEST_F(DocTest, SourceFileNamesFitAFileName) {
    // The 250 letters plus the 5 bytes of ".jpeg" make exactly 255, the longest name that must
    // pass uncut.
    const std::string longest = std::string(250, 'a') + ".jpeg"; // 255 bytes
    ASSERT_EQ(Add(Photo("a/" + longest)), 0);
    ASSERT_EQ(Add(Photo("b/" + longest)), 0);
    ASSERT_EQ(Add(Photo("c/p.jp\ng")), 0);
    // The name shown for the photo ends in ".jpg" and so is 254 bytes long, one less than the
    // source name. The extension is swapped only when the source file itself is sent.
    ASSERT_STREQ(m_doc->Items[0]->Name.GetString(), (std::string(250, 'a') + ".jpg").c_str());
    // 251 letters plus ".jpg" are 255 bytes. Swapping in ".jpeg" would make 256, so one letter has
    // to go: the sent name is 250 letters plus ".jpeg", which is 255 again. The cut falls on the
    // base name, never on the extension.
    m_doc->Items[1]->Name = (std::string(251, 'b') + ".jpg").c_str(); // as long as one may type
    m_doc->SendMail(true, true);
    ASSERT_EQ(m_rec->files.size(), 3u);
    // The last photo added is the first attachment, so this is "p.jp\ng" with its newline turned
    // into an underscore.
    EXPECT_EQ(m_rec->files[0].fileName, "p.jp_g");
    EXPECT_EQ(m_rec->files[1].fileName, std::string(250, 'b') + ".jpeg");
    // Here 254 - 4 + 5 = 255 bytes, so the full source name fits and nothing is cut.
    EXPECT_EQ(m_rec->files[2].fileName, longest);
}

// ShowTitle decides where the note comes from. While it is 0 the signature is sent in place of
// whatever Body still holds from before.
TEST_F(DocTest, HiddenBodyFieldSendsTheSignature) {
    ASSERT_EQ(Add(Photo("p.bmp")), 0);
    m_doc->Settings.Signature = "--\n署名";
    m_doc->Settings.AutoSignature = 1;
    m_doc->Settings.ShowTitle = 0;
    m_doc->Body = "typed before the fields were hidden";
    m_doc->SendMail(false, false);
    EXPECT_EQ(m_rec->noteText, "--\n署名");
    // The old body comes back once the fields are shown, so the send with hidden fields must not
    // have stored the signature in Body.
    m_doc->Settings.ShowTitle = 1;
    m_doc->SendMail(false, false);
    EXPECT_EQ(m_rec->noteText, "typed before the fields were hidden");
}

// One provider result and whether the user must see an error box for it.
struct SendResultCase {
    const char* name;
    ULONG result;
    bool message;
};

class SendResultTest : public DocTest, public testing::WithParamInterface<SendResultCase> {};

// Sends once with the given provider result. The message box and the status text depend on that
// result; the address history, the final hint, the photos and the recipients do not.
TEST_P(SendResultTest, ReportsFailuresAndRecordsTheHistoryAlways) {
    const SendResultCase& c = GetParam();
    ASSERT_EQ(Add(Photo("p.bmp")), 0);
    m_doc->Mail.AddRecipient("太郎", "taro@example.jp", MAPI_TO);
    // A second recipient of another kind makes the history store two sets from one mail, one for
    // each kind.
    m_doc->Mail.AddRecipient("花子", "hanako@example.jp", MAPI_BCC);
    m_rec->sendResult = c.result;
    m_doc->SendMail(false, false);
    if (c.message) {
        // Must stop the test when the box is missing, since the next checks index Messages[0].
        ASSERT_EQ(m_doc->Messages.size(), 1u);
        EXPECT_EQ(m_doc->Messages[0].text,
                  "メールの送信が出来ません。\nお使いのメールソフトの設定を確認してください。\n"
                  "Error code " +
                      std::to_string(c.result));
        EXPECT_EQ(m_doc->Messages[0].type, UINT(MB_ICONEXCLAMATION | MB_OK));
    } else {
        EXPECT_TRUE(m_doc->Messages.empty());
    }
    // A new object loaded from the file shows that the send wrote the history to disk and did not
    // just change it in memory.
    CAddressHistory history;
    ASSERT_TRUE(history.LoadFromFile());
    ASSERT_EQ(history.GetCount(), 2) << "the To set and the BCC set";
    // Index 1 holds the BCC set, which fixes the order in which the sets of one mail are kept.
    EXPECT_EQ(std::string(history.GetSet(1, false)->m_pairs[0].m_name), "花子");
    EXPECT_EQ(m_doc->Hints.back(), CQuillsnapDoc::HINT_SENT);
    EXPECT_EQ(m_doc->Items.GetSize(), 1) << "nothing is cleared after sending";
    EXPECT_EQ(m_doc->Mail.Recipients.GetSize(), 2);
    // Only a mail that left says so in the status bar.
    EXPECT_EQ(m_doc->StatusTexts,
              c.result == SUCCESS_SUCCESS
                  ? std::vector<std::string>{"メールを送信しました (1 件の添付)"}
                  : std::vector<std::string>{});
}

// MAPI_USER_ABORT sits between success and failure: cancelling is the user's own choice, so it
// shows no error box, but it does not report a sent mail either.
INSTANTIATE_TEST_SUITE_P(Cases, SendResultTest,
                         testing::Values(SendResultCase{"Sent", SUCCESS_SUCCESS, false},
                                         SendResultCase{"UserCancelled", MAPI_USER_ABORT, false},
                                         SendResultCase{"Failure", MAPI_E_FAILURE, true},
                                         SendResultCase{"LoginFailure", MAPI_E_LOGIN_FAILURE,
                                                        true}),
                         [](const auto& info) { return info.param.name; });

TEST_F(DocTest, OnlyASendWithoutTheComposeWindowReportsInTheStatusBar) {
    ASSERT_EQ(Add(Photo("a.bmp")), 0);
    ASSERT_EQ(Add(Photo("b.bmp")), 0);
    m_doc->Mail.AddRecipient("太郎", "taro@example.jp", MAPI_TO);
    // Handed to the compose window: the mail program has not sent anything yet.
    m_doc->SendMail(true, false);
    EXPECT_TRUE(m_doc->StatusTexts.empty());
    // The first argument is now false, so no compose window is asked for and a success means the
    // mail has left. The text counts the attachments, two here.
    m_doc->SendMail(false, false);
    EXPECT_EQ(m_doc->StatusTexts, std::vector<std::string>{"メールを送信しました (2 件の添付)"});
    EXPECT_EQ(m_doc->Items.GetSize(), 2) << "the photos stay";
}

// With no recipient OnSendMail has to open the compose window, and the provider gets a null
// recipient array. Cancelling there leaves nobody to remember, so the history loads with a count
// of 0, yet the sent hint still goes out.
TEST_F(DocTest, CancelledSendWithoutRecipientsRecordsNothing) {
    ASSERT_EQ(Add(Photo("p.bmp")), 0);
    m_rec->sendResult = MAPI_USER_ABORT;
    m_doc->OnSendMail();
    EXPECT_EQ(m_rec->flags, static_cast<FLAGS>(MAPI_DIALOG));
    EXPECT_TRUE(m_rec->recipsIsNull);
    EXPECT_TRUE(m_doc->Messages.empty());
    EXPECT_EQ(m_doc->Hints.back(), CQuillsnapDoc::HINT_SENT);
    CAddressHistory history;
    ASSERT_TRUE(history.LoadFromFile());
    EXPECT_EQ(history.GetCount(), 0);
}

// The recipients chosen in the mail program replace the earlier list and are not added to it: one
// old To entry and one returned CC entry leave a size of 1. Only the recipient fields need a
// refresh, hence the single hint.
TEST_F(DocTest, MailProgramsAddressBookReplacesTheRecipients) {
    m_doc->Mail.AddRecipient("old", "old@example.jp", MAPI_TO);
    m_rec->addressReturns = {{MAPI_CC, "新", "new@example.jp", false, false, {1, 2, 3}}};
    m_doc->OpenAddressBook();
    EXPECT_EQ(m_rec->addressCalls, 1);
    EXPECT_EQ(m_rec->uiParam, reinterpret_cast<ULONG_PTR>(TestDoc::MainWindowHandle()));
    ASSERT_EQ(m_doc->Mail.Recipients.GetSize(), 1);
    EXPECT_EQ(std::string(m_doc->GetRecipientText(MAPI_CC)), "新");
    EXPECT_EQ(m_doc->Hints, std::vector<int>{CQuillsnapDoc::HINT_RECIPIENTS});
}

// A cancel is not treated as an error. It shows no box, sends no hint and leaves the recipient
// that was there before.
TEST_F(DocTest, CancelledAddressBookChangesNothing) {
    m_doc->Mail.AddRecipient("old", "old@example.jp", MAPI_TO);
    m_rec->addressResult = MAPI_USER_ABORT;
    m_doc->OnAddressBook();
    EXPECT_EQ(m_doc->Mail.Recipients.GetSize(), 1);
    EXPECT_TRUE(m_doc->Hints.empty());
    EXPECT_TRUE(m_doc->Messages.empty());
}

// Walks through three calls in a row: No keeps the mail program's book, Yes switches to the
// program's own, and the third call uses that choice. The counters run on through the test, so the
// later numbers include the earlier calls.
TEST_F(DocTest, UnsupportedAddressBookOffersTheProgramsOwn) {
    const char* question =
        "このプログラムではお使いのメールソフトのアドレス帳が使用できないようです。\n"
        "このプログラムのアドレス帳を使用しますか？";
    m_rec->addressResult = MAPI_E_NOT_SUPPORTED;
    m_doc->Answers = {IDNO};
    m_doc->OpenAddressBook();
    ASSERT_EQ(m_doc->Messages.size(), 1u);
    EXPECT_EQ(m_doc->Messages[0].text, question);
    EXPECT_EQ(m_doc->Messages[0].type, UINT(MB_ICONQUESTION | MB_YESNO));
    // No is not remembered: the setting stays on, so the next call asks the provider again and
    // meets the same question.
    EXPECT_TRUE(m_doc->Settings.MapiAddressBook);
    EXPECT_TRUE(m_doc->Hints.empty());

    // Yes opens the program's own address book at once.
    m_doc->UseOwnAddressBookDefault = false;
    m_doc->OwnAddressBookResult = IDOK;
    m_doc->Answers = {IDYES};
    m_doc->OpenAddressBook();
    EXPECT_FALSE(m_doc->Settings.MapiAddressBook);
    // The default of 7 tells a stored 0 from a missing key. Reading 0 therefore proves that the
    // answer was written to the ini file.
    EXPECT_EQ(GetPrivateProfileInt("Setup", "MapiAddressBook", 7, IniFilePath), 0u);
    EXPECT_EQ(m_doc->OwnAddressBookRuns, 1);
    // The changed setting is announced before the recipients that the program's own book returned.
    // The No answer contributed nothing to this list.
    EXPECT_EQ(m_doc->Hints,
              (std::vector<int>{CQuillsnapDoc::HINT_SETTINGS, CQuillsnapDoc::HINT_RECIPIENTS}));

    // And from now on without asking the mail program.
    m_doc->OpenAddressBook();
    // Still 2, from the No and Yes calls: the third call did not reach the provider. The program's
    // own book ran a second time and no third question appeared.
    EXPECT_EQ(m_rec->addressCalls, 2);
    EXPECT_EQ(m_doc->OwnAddressBookRuns, 2);
    EXPECT_EQ(m_doc->Messages.size(), 2u);
}

// Any code other than success, cancel or "not supported" has no fallback to offer, so the user
// gets an error box with the number and the fields are not refreshed.
TEST_F(DocTest, OtherAddressBookFailuresShowTheirCode) {
    m_rec->addressResult = MAPI_E_INSUFFICIENT_MEMORY;
    m_doc->OpenAddressBook();
    ASSERT_EQ(m_doc->Messages.size(), 1u);
    EXPECT_EQ(m_doc->Messages[0].text,
              "アドレス帳が開けません。\nお使いのメールソフトの設定を確認してください。\n"
              "Error code " +
                  std::to_string(MAPI_E_INSUFFICIENT_MEMORY));
    EXPECT_EQ(m_doc->Messages[0].type, UINT(MB_ICONEXCLAMATION | MB_OK));
    EXPECT_TRUE(m_doc->Hints.empty());
}

// The program's own address book, reached through the hook the window layer
// registers: it gets the main window and the document's mail, and any result
// but 0 refreshes the recipient fields.
struct OwnBookRun {
    HWND owner = nullptr;
    CMapiMail* mail = nullptr;
    int runs = 0;
    INT_PTR result = IDOK;
};
// The hook function has no object to record into, so it leaves its findings here. The test resets
// it before each row.
OwnBookRun g_ownBook;

INT_PTR FakeAddressBook(HWND owner, CMapiMail& mail) {
    ++g_ownBook.runs;
    g_ownBook.owner = owner;
    g_ownBook.mail = &mail;
    // Only OK touches the recipients. The cancel row can therefore expect a refresh hint together
    // with an empty BCC text.
    if (g_ownBook.result == IDOK) {
        mail.RemoveAllRecipients();
        mail.AddRecipient("山田 太郎", "taro@example.jp", MAPI_BCC);
    }
    return g_ownBook.result;
}

TEST_F(DocTest, ProgramsOwnAddressBookRunsThroughTheRegisteredWindow) {
    // Each row gives the hook's state and result, then the hints, BCC text and number of error
    // boxes that must follow. A result of 0 means the window did not run, which is why it alone
    // among the registered rows expects no hint.
    const struct {
        const char* name;
        bool registered;
        INT_PTR result;
        std::vector<int> hints;
        const char* recipientsBcc;
        size_t messages;
    } cases[] = {
        {"OK", true, IDOK, {CQuillsnapDoc::HINT_RECIPIENTS}, "山田 太郎", 0},
        {"Cancel refreshes too", true, IDCANCEL, {CQuillsnapDoc::HINT_RECIPIENTS}, "", 0},
        {"not run", true, 0, {}, "", 0},
        {"no window registered", false, IDOK, {}, "", 1},
    };
    RunAddressBookFunction saved = RunAddressBookHook;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The rows share one document. Without this reset the BCC recipient added by the "OK" row
        // would still be there in the "Cancel" row.
        m_doc->Hints.clear();
        m_doc->Messages.clear();
        m_doc->Mail.RemoveAllRecipients();
        // 0 selects the program's own book, so the provider's address call must stay at zero in
        // each row.
        m_doc->Settings.MapiAddressBook = 0;
        g_ownBook = {};
        // Has to follow the reset, which puts the result back to IDOK and would wipe the row's
        // value.
        g_ownBook.result = c.result;
        RunAddressBookHook = c.registered ? FakeAddressBook : nullptr;
        m_doc->OnAddressBook();
        EXPECT_EQ(m_rec->addressCalls, 0);
        EXPECT_EQ(g_ownBook.runs, c.registered ? 1 : 0);
        if (c.registered) {
            EXPECT_EQ(g_ownBook.owner, TestDoc::MainWindowHandle());
            EXPECT_EQ(g_ownBook.mail, &m_doc->Mail);
        }
        EXPECT_EQ(m_doc->Hints, c.hints);
        EXPECT_EQ(std::string(m_doc->GetRecipientText(MAPI_BCC)), c.recipientsBcc);
        ASSERT_EQ(m_doc->Messages.size(), c.messages);
        if (c.messages) {
            EXPECT_EQ(m_doc->Messages[0].text, "アドレス帳を開くことが出来ません。");
        }
    }
    RunAddressBookHook = saved;
}

} // namespace
