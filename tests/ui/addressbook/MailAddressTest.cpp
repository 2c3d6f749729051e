// The mail address dialog headless: OK follows the name and the address as
// they are typed; the fields are exchanged with the members.
#include "ui/addressbook/MailAddress.h"
#include "res/DialogsAddressBook.h"
#include "res/Resource.h"

#include "WinUser.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

// Each test opens its own CMailAddress, modeless and without a parent, then acts on its child
// controls by id as a user would. Edits go into the controls through Type, and the results are
// read from the OK button's state, from the controls' text, or from the dialog's members once OK
// has been sent. Registration runs once for the suite, before any dialog is created.
class MailAddressTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { RegisterAddressBookResources(); }
    void Open(const char* name, const char* address, const char* group) {
        m_dialog = std::make_unique<CMailAddress>();
        m_dialog->m_name = name;
        m_dialog->m_address = address;
        m_dialog->m_group = group;
        // The members are set before Create because the controls take their first text from them.
        // A failed ASSERT here leaves only Open, not the test that called it.
        ASSERT_TRUE(m_dialog->Create(IDD_MAILADDRESS, nullptr));
    }
    // Typing replaces a field's text; the edit control reports EN_CHANGE.
    void Type(int id, const char* text) { ::SetDlgItemText(m_dialog->m_hWnd, id, text); }
    bool OkEnabled() const {
        return ::IsWindowEnabled(::GetDlgItem(m_dialog->m_hWnd, IDOK)) != FALSE;
    }
    std::string Field(int id) const {
        // The size passed includes the terminator, so text beyond 255 bytes would come back cut.
        char text[256] = {};
        ::GetDlgItemText(m_dialog->m_hWnd, id, text, sizeof text);
        return text;
    }
    std::unique_ptr<CMailAddress> m_dialog;
};

TEST_F(MailAddressTest, TemplateAndPrefilledFields) {
    Open("山田 太郎", "taro@example.jp", "友人");
    char caption[64] = {};
    ::GetWindowText(m_dialog->m_hWnd, caption, sizeof caption);
    EXPECT_STREQ(caption, "メールアドレス");
    EXPECT_EQ(Field(IDC_MAILADDRESS_NAME), "山田 太郎");
    EXPECT_EQ(Field(IDC_MAILADDRESS_ADDRESS), "taro@example.jp");
    EXPECT_EQ(Field(IDC_MAILADDRESS_GROUP), "友人");
    EXPECT_EQ(Field(IDCANCEL), "キャンセル");
    EXPECT_TRUE(OkEnabled());
}

TEST_F(MailAddressTest, OkNeedsANameAndAnAddress) {
    // The steps build on one another in a single dialog, so their order matters: the two spaces
    // typed as the address are still there when the name returns as "B", which is why OK is
    // enabled again. A null text means nothing is typed, and the id is then unused.
    const struct {
        const char* step;
        int id;
        const char* text;
        bool ok;
    } steps[] = {
        {"empty at first", 0, nullptr, false},
        {"a name alone", IDC_MAILADDRESS_NAME, "Bob", false},
        {"the group changes nothing", IDC_MAILADDRESS_GROUP, "Work", false},
        {"an address of spaces counts", IDC_MAILADDRESS_ADDRESS, "  ", true},
        {"emptying the name", IDC_MAILADDRESS_NAME, "", false},
        {"typing a name again", IDC_MAILADDRESS_NAME, "B", true},
        {"emptying the group", IDC_MAILADDRESS_GROUP, "", true},
    };
    Open("", "", "");
    for (const auto& s : steps) {
        if (s.text)
            Type(s.id, s.text);
        EXPECT_EQ(OkEnabled(), s.ok) << s.step;
    }
}

TEST_F(MailAddressTest, OkTakesTheFields) {
    Open("", "", "");
    Type(IDC_MAILADDRESS_NAME, "佐藤 花子");
    Type(IDC_MAILADDRESS_ADDRESS, "hanako@example.jp");
    Type(IDC_MAILADDRESS_GROUP, "会社");
    // SendMessage returns after the handler has run, so the members can be read on the next line.
    m_dialog->SendMessage(WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
    EXPECT_EQ(std::string(m_dialog->m_name), "佐藤 花子");
    EXPECT_EQ(std::string(m_dialog->m_address), "hanako@example.jp");
    EXPECT_EQ(std::string(m_dialog->m_group), "会社");
}

} // namespace
