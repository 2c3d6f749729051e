// The provider's account window: the SMTP server, port, security, login and
// sender a mail without the compose window is sent with, and a test that
// connects, logs in and quits without sending. The password goes to the
// desktop's keyring, never into the settings file.
#pragma once

#include "MailConfig.h"

#include <QDialog>

#include <string>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QSpinBox;

namespace qsmapi {

class AccountDialog : public QDialog {
public:
    enum class Purpose {
        Edit,    // opened to set up or change the account
        NoRoute, // a mail is waiting and no way to send it directly is set up
    };
    // What the user chose (exec's result): OK with the account saved, the
    // compose window instead (NoRoute only), or cancel.
    enum Result { Cancelled = QDialog::Rejected, Saved = QDialog::Accepted, UseCompose = 2 };

    AccountDialog(QWidget* owner, const MailConfig& config, Purpose purpose);

    SmtpAccount Account() const;
    std::string SenderName() const;
    std::string SenderAddress() const;
    // The password typed (or found in the keyring).
    std::string Password() const;

    // Runs the test and shows the server's answer; true when it logged in.
    bool RunTest();

private:
    void SecurityChanged(int index);
    // Checks the fields; shows what is wrong and returns false.
    bool Check(bool forSaving);
    void Accept();
    void ShowResult(const std::string& text, bool good);

    QLineEdit* m_server = nullptr;
    QSpinBox* m_port = nullptr;
    QComboBox* m_security = nullptr;
    QLineEdit* m_user = nullptr;
    QLineEdit* m_password = nullptr;
    QLineEdit* m_address = nullptr;
    QLineEdit* m_name = nullptr;
    QLabel* m_keyringNote = nullptr;
    QPlainTextEdit* m_result = nullptr;
    std::string m_caFile;
    bool m_keyringAvailable = true;
};

} // namespace qsmapi
