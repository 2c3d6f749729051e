/*
 * Checks what CMapiMail hands to a Simple MAPI provider and what it makes of the answers. The
 * fixture has a recording library loaded as MAPI32.DLL and fetches a pointer to its shared
 * Recording. Tests script results into rec, call mail, then read back from rec what arrived. The
 * provider is unloaded around each test, so the search folder set next decides which library is
 * found; the last test uses an empty folder to have none.
 */
#include "mail/MapiMail.h"
#include "Recorder.h"
#include "TempDir.h"
#include "WinBase.h"

#include <gtest/gtest.h>

namespace {
class MapiMailTest : public ::testing::Test {
protected:
    void SetUp() override {
        CMapiMail::UnloadProviderForTests();
        SetLibrarySearchFolder(RECORDER_FOLDER);
        mail = std::make_unique<CMapiMail>();
        HMODULE lib = LoadLibrary("MAPI32.DLL");
        ASSERT_NE(lib, nullptr);
        // rec points at data inside the library, so it is valid only while the library stays
        // mapped.
        rec = reinterpret_cast<RecorderStateFn>(GetProcAddress(lib, "RecorderState"))();
        FreeLibrary(lib); // the mail's own load keeps it mapped
        *rec = Recording{};
    }
    // The mail goes before the provider it uses is unloaded, and the search folder is reset last.
    void TearDown() override {
        mail.reset();
        CMapiMail::UnloadProviderForTests();
        SetLibrarySearchFolder(nullptr);
    }
    std::unique_ptr<CMapiMail> mail;
    Recording* rec = nullptr;
    // A made-up handle that the recorder stores and the tests compare as a number.
    HWND owner = reinterpret_cast<HWND>(0x1234);
};
} // namespace

TEST_F(MapiMailTest, SendPassesTheMessageAsBuilt) {
    mail->Subject = "写真";
    mail->NoteText = "";
    mail->AddRecipient("太郎", "taro@example.jp", MAPI_TO);
    mail->AddRecipient("", "cc@example.jp", MAPI_CC);
    mail->AddAttachment("/tmp/IMG[1].jpg", "IMG_0001.JPG");
    mail->AddAttachment("/tmp/Resize/b.jpg", "");
    // An arbitrary non-zero code shows that Send returns the provider's result unchanged.
    rec->sendResult = 17;
    EXPECT_EQ(mail->Send(owner, true), 17u);
    EXPECT_EQ(rec->sendCalls, 1);
    // Recording starts session, flags and reserved at 99, so a 0 proves that the call delivered
    // it.
    EXPECT_EQ(rec->session, 0u);
    EXPECT_EQ(rec->uiParam, reinterpret_cast<ULONG_PTR>(owner));
    EXPECT_EQ(rec->flags, static_cast<FLAGS>(MAPI_DIALOG));
    EXPECT_EQ(rec->reserved, 0u);
    EXPECT_EQ(rec->subject, "写真");
    // The recorder stores "(null)" for a null pointer, which is how the two cases are told apart.
    EXPECT_EQ(rec->noteText, ""); // empty, not null
    // The test sets no receipt option, so this is what a mail asks for by default.
    EXPECT_EQ(rec->messageFlags, static_cast<FLAGS>(MAPI_RECEIPT_REQUESTED));
    EXPECT_TRUE(rec->messageTypeIsNull && rec->dateIsNull && rec->conversationIsNull &&
                rec->originatorIsNull);
    ASSERT_EQ(rec->recipients.size(), 2u);
    EXPECT_EQ(rec->recipients[0].recipClass, static_cast<ULONG>(MAPI_TO));
    EXPECT_EQ(rec->recipients[0].name, "太郎");
    EXPECT_EQ(rec->recipients[1].recipClass, static_cast<ULONG>(MAPI_CC));
    EXPECT_FALSE(rec->recipients[1].nameIsNull); // an empty name is passed as ""
    EXPECT_TRUE(rec->recipients[1].entryId.empty());
    ASSERT_EQ(rec->files.size(), 2u);
    EXPECT_EQ(rec->files[0].pathName, "/tmp/IMG[1].jpg");
    EXPECT_EQ(rec->files[0].fileName, "IMG_0001.JPG");
    // In Simple MAPI this value means that the attachment has no given position in the text.
    EXPECT_EQ(rec->files[0].position, 0xFFFFFFFFu);
    EXPECT_EQ(rec->files[0].flags, 0u);
    EXPECT_TRUE(rec->files[0].fileTypeIsNull);
    EXPECT_EQ(rec->files[1].fileName, "b.jpg"); // empty name: the path's file name
    // Sending does not change the message.
    EXPECT_EQ(mail->Recipients.GetSize(), 2);
    // The name taken from the path goes into the outgoing record only.
    EXPECT_EQ(mail->Attachments[1]->Name, "");
}

// Empty lists must arrive as null pointers, not as pointers to empty arrays.
TEST_F(MapiMailTest, EmptyMailPassesNullArraysAndNoDialogFlag) {
    EXPECT_EQ(mail->Send(nullptr, false), 0u);
    EXPECT_EQ(rec->flags, 0u);
    EXPECT_TRUE(rec->recipsIsNull);
    EXPECT_TRUE(rec->filesIsNull);
    EXPECT_TRUE(rec->recipients.empty());
}

TEST_F(MapiMailTest, AddressBookReplacesRecipientsOnlyOnSuccess) {
    mail->AddRecipient("a", "a@x", MAPI_TO);
    // The values are class, name, address, the two null flags and the entry identifier.
    rec->addressReturns = {{MAPI_CC, "花子", "hanako@example.jp", false, false, {1, 2, 3}},
                           {MAPI_BCC, "b", "b@x", false, false, {}}};
    rec->addressResult = MAPI_USER_ABORT;
    // The recorder copies the offered list, then returns the abort before allocating anything, so
    // there is no block to free.
    EXPECT_EQ(mail->ShowAddressBook(owner), static_cast<ULONG>(MAPI_USER_ABORT));
    ASSERT_EQ(mail->Recipients.GetSize(), 1);
    EXPECT_EQ(mail->Recipients[0]->Address, "a@x");
    EXPECT_EQ(rec->editFields, 3u);
    EXPECT_TRUE(rec->captionIsNull && rec->labelsIsNull);
    ASSERT_EQ(rec->recipients.size(), 1u); // the current list was offered
    EXPECT_EQ(rec->freeCalls, 0);

    rec->addressResult = 0;
    EXPECT_EQ(mail->ShowAddressBook(owner), 0u);
    // Two entries, not three: the returned list takes the place of the old one.
    ASSERT_EQ(mail->Recipients.GetSize(), 2);
    EXPECT_EQ(mail->Recipients[0]->RecipClass, static_cast<ULONG>(MAPI_CC));
    EXPECT_EQ(mail->Recipients[0]->Name, "花子");
    EXPECT_EQ(mail->Recipients[0]->EntryIdSize, 3u);
    EXPECT_EQ(mail->Recipients[0]->EntryId, (std::vector<BYTE>{1, 2, 3}));
    EXPECT_EQ(mail->Recipients[1]->EntryIdSize, 0u);
    EXPECT_EQ(rec->freeCalls, 1);

    // Entry identifiers travel back to the provider on the next call.
    mail->Send(owner, false);
    // Send has overwritten rec->recipients, so this reads the record just sent, not the one
    // offered to the address book.
    EXPECT_EQ(rec->recipients[0].entryId, (std::vector<unsigned char>{1, 2, 3}));
}

TEST_F(MapiMailTest, RecipientAndAttachmentListsAreOwnedAndPruned) {
    mail->AddRecipient("1", "1", MAPI_TO);
    mail->AddRecipient("2", "2", MAPI_CC);
    mail->AddRecipient("3", "3", MAPI_TO);
    mail->AddRecipient("4", "4", MAPI_BCC);
    // The removed entries are the first and third, so this also covers a removal that shifts later
    // entries; the survivors keep their order.
    mail->RemoveRecipientsOfClass(MAPI_TO);
    ASSERT_EQ(mail->Recipients.GetSize(), 2);
    EXPECT_EQ(mail->Recipients[0]->Name, "2");
    EXPECT_EQ(mail->Recipients[1]->Name, "4");
    mail->Subject = "s";
    mail->AddAttachment("/a", "");
    mail->Reset();
    EXPECT_EQ(mail->Subject, "");
    EXPECT_EQ(mail->Recipients.GetSize(), 0);
    EXPECT_EQ(mail->Attachments.GetSize(), 0);
    EXPECT_THROW(mail->Recipients.GetAt(0), CInvalidArgException);
}

TEST(MapiMailWithoutProvider, MissingLibraryIsAReportableFailure) {
    TempDir empty;
    CMapiMail::UnloadProviderForTests();
    SetLibrarySearchFolder(empty.Path().c_str());
    {
        // The inner scope destroys the mail before the provider state is unloaded below.
        CMapiMail mail;
        ULONG send = mail.Send(nullptr, true);
        ULONG address = mail.ShowAddressBook(nullptr);
        // A missing provider must not pass for a sent mail, a user's cancel or an unsupported
        // call.
        for (ULONG code : {send, address}) {
            EXPECT_NE(code, 0u);
            EXPECT_NE(code, static_cast<ULONG>(MAPI_USER_ABORT));
            EXPECT_NE(code, static_cast<ULONG>(MAPI_E_NOT_SUPPORTED));
        }
    }
    CMapiMail::UnloadProviderForTests();
    SetLibrarySearchFolder(nullptr);
}
