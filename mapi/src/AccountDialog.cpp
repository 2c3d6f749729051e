/*
 * Lets the user edit, test and save an SMTP account. The constructor fills the fields from the
 * given MailConfig, asks the keyring for a stored password and connects the signals last. Test and
 * OK both pass Check, which reports the first bad field, and then read the fields through Account
 * and Password, so a test uses the values OK would save. OK writes the settings file, then the
 * keyring, and only then closes. m_keyringAvailable is settled once during construction and
 * decides both the note shown and whether a password is stored.
 */
#include "AccountDialog.h"

#include "Keyring.h"
#include "MailRequest.h"
#include "ProviderUi.h"
#include "SmtpRoute.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace qsmapi {
namespace {

QString Q(const std::string& text) {
    return QString::fromStdString(text);
}

// Trims the field, so a blank pasted around a server name or address is dropped. Password()
// bypasses this helper because blanks may belong to a password.
std::string S(const QString& text) {
    return text.trimmed().toStdString();
}

// The order matches the items added to m_security: index 0 is STARTTLS, 1 SSL/TLS, 2 none. A new
// kind must go into both at the same place, and the loop bound 3 in the constructor must grow with
// them.
constexpr SmtpSecurity kSecurities[] = {SmtpSecurity::StartTls, SmtpSecurity::Tls,
                                        SmtpSecurity::None};

} // namespace

AccountDialog::AccountDialog(QWidget* owner, const MailConfig& config, Purpose purpose)
    : QDialog(owner), m_caFile(config.Smtp.CaFile) {
    setWindowTitle(QStringLiteral("メール送信の設定"));
    setModal(true);
    setObjectName("qsmapiAccount");
    auto* layout = new QVBoxLayout(this);

    if (purpose == Purpose::NoRoute) {
        auto* intro = new QLabel(
            QStringLiteral("メールソフトの作成ウインドウを使わずにメールを送る方法が設定されて"
                           "いません。送信に使うメールサーバー（SMTP）のアカウントを設定して"
                           "ください。\n\n"
                           "sendmail 互換のプログラム（msmtp など）を使う場合は、それを"
                           "インストールするか、次のファイルの SendmailCommand で指定して"
                           "ください。\n%1")
                .arg(Q(MailConfigPath())),
            this);
        intro->setObjectName("intro");
        intro->setTextFormat(Qt::PlainText);
        intro->setWordWrap(true);
        layout->addWidget(intro);
    }

    auto* form = new QFormLayout;
    m_server = new QLineEdit(Q(config.Smtp.Server), this);
    m_server->setObjectName("server");
    m_server->setPlaceholderText(QStringLiteral("smtp.example.jp"));
    m_security = new QComboBox(this);
    m_security->setObjectName("security");
    m_security->addItems({QStringLiteral("STARTTLS"), QStringLiteral("SSL/TLS"),
                          QStringLiteral("なし（暗号化しない）")});
    for (int i = 0; i < 3; ++i)
        if (kSecurities[i] == config.Smtp.Security)
            m_security->setCurrentIndex(i);
    m_port = new QSpinBox(this);
    m_port->setObjectName("port");
    // The range has to come before the value: a QSpinBox starts with 0 to 99, so a port like 587
    // set first would be cut to 99.
    m_port->setRange(1, 65535);
    m_port->setValue(config.Smtp.Port);
    m_user = new QLineEdit(Q(config.Smtp.User), this);
    m_user->setObjectName("user");
    m_password = new QLineEdit(this);
    m_password->setObjectName("password");
    m_password->setEchoMode(QLineEdit::Password);
    m_address = new QLineEdit(Q(config.SenderAddress), this);
    m_address->setObjectName("address");
    m_address->setPlaceholderText(QStringLiteral("taro@example.jp"));
    m_name = new QLineEdit(Q(config.SenderName), this);
    m_name->setObjectName("name");

    form->addRow(QStringLiteral("送信サーバー(&S):"), m_server);
    form->addRow(QStringLiteral("暗号化(&E):"), m_security);
    form->addRow(QStringLiteral("ポート(&P):"), m_port);
    form->addRow(QStringLiteral("ユーザー名(&U):"), m_user);
    form->addRow(QStringLiteral("パスワード(&W):"), m_password);
    form->addRow(QStringLiteral("メールアドレス(&A):"), m_address);
    form->addRow(QStringLiteral("名前(&N):"), m_name);
    layout->addLayout(form);

    if (!config.Smtp.Server.empty() && !config.Smtp.User.empty()) {
        std::string password;
        KeyringAnswer answer = KeyringAnswer::Unavailable;
        // The lambda writes to locals by reference and the lines after it read them, so this
        // relies on the work being finished when RunWhileAnswering returns.
        RunWhileAnswering([&] {
            answer = LookUpPassword(config.Smtp.Server, config.Smtp.User, password);
            return SUCCESS_SUCCESS;
        });
        m_keyringAvailable = answer != KeyringAnswer::Unavailable;
        m_password->setText(Q(password));
    } else {
        std::string ignored;
        KeyringAnswer answer = KeyringAnswer::Unavailable;
        RunWhileAnswering([&] {
            // Without both a server and a user there is nothing to look up; the empty query only
            // finds out whether a keyring answers, and the text is dropped.
            answer = LookUpPassword("", "", ignored);
            return SUCCESS_SUCCESS;
        });
        m_keyringAvailable = answer != KeyringAnswer::Unavailable;
    }
    m_keyringNote = new QLabel(
        m_keyringAvailable
            ? QStringLiteral("パスワードはデスクトップのキーリングに保存されます。")
            : QStringLiteral("パスワードを保存できるキーリングが見つかりません。パスワードは"
                             "保存されず、送信のたびに入力を求めます。"),
        this);
    m_keyringNote->setObjectName("keyringNote");
    m_keyringNote->setWordWrap(true);
    layout->addWidget(m_keyringNote);

    auto* testRow = new QHBoxLayout;
    auto* test = new QPushButton(QStringLiteral("接続テスト(&T)"), this);
    test->setObjectName("test");
    test->setAutoDefault(false);
    testRow->addWidget(test);
    testRow->addStretch();
    layout->addLayout(testRow);
    m_result = new QPlainTextEdit(this);
    m_result->setObjectName("result");
    m_result->setReadOnly(true);
    m_result->setFocusPolicy(Qt::NoFocus);
    m_result->setMinimumHeight(90);
    layout->addWidget(m_result);

    auto* buttons = new QDialogButtonBox(this);
    auto* ok = buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
    ok->setObjectName("ok");
    ok->setDefault(true);
    if (purpose == Purpose::NoRoute) {
        auto* compose = buttons->addButton(QStringLiteral("メールソフトの作成ウインドウで送る(&M)"),
                                           QDialogButtonBox::ActionRole);
        compose->setObjectName("compose");
        compose->setAutoDefault(false);
        // Closes with code 2, distinct from Rejected (0) and Accepted (1), so the caller of exec
        // can tell this choice; nothing typed is saved on this path.
        connect(compose, &QPushButton::clicked, this, [this] { done(UseCompose); });
    }
    auto* cancel = buttons->addButton(QStringLiteral("キャンセル"), QDialogButtonBox::RejectRole);
    cancel->setObjectName("cancel");
    cancel->setAutoDefault(false);
    layout->addWidget(buttons);

    connect(test, &QPushButton::clicked, this, [this] { RunTest(); });
    // OK goes to Accept and not straight to QDialog::accept, since Accept may refuse and leave the
    // window open.
    connect(ok, &QPushButton::clicked, this, [this] { Accept(); });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    // Connected only after the saved security and port are in place; earlier, the setCurrentIndex
    // above could run SecurityChanged before m_port exists.
    connect(m_security, &QComboBox::currentIndexChanged, this, &AccountDialog::SecurityChanged);
    setMinimumWidth(520);
}

SmtpAccount AccountDialog::Account() const {
    SmtpAccount account;
    account.Server = S(m_server->text());
    account.Port = m_port->value();
    account.Security = kSecurities[std::max(0, m_security->currentIndex())];
    account.User = S(m_user->text());
    // The CA file has no field in the window; it is carried over from the loaded settings so that
    // saving does not lose it.
    account.CaFile = m_caFile;
    return account;
}

std::string AccountDialog::SenderName() const {
    return HeaderText(S(m_name->text()).c_str());
}

std::string AccountDialog::SenderAddress() const {
    return S(m_address->text());
}

std::string AccountDialog::Password() const {
    return m_password->text().toStdString();
}

// A port still at the usual value of the previous kind follows the new kind.
void AccountDialog::SecurityChanged(int index) {
    const SmtpSecurity now = kSecurities[std::max(0, index)];
    // Only a port equal to the default of one of the other kinds moves to the new default; a
    // number that matches none of them stays.
    for (SmtpSecurity other : kSecurities)
        if (other != now && m_port->value() == DefaultSmtpPort(other)) {
            m_port->setValue(DefaultSmtpPort(now));
            break;
        }
}

void AccountDialog::ShowResult(const std::string& text, bool good) {
    m_result->setPlainText(Q(text));
    m_result->setProperty("good", good);
}

// A test needs only the server, while saving also needs a well-formed sender address. Checking
// stops at the first problem and puts the focus on that field.
bool AccountDialog::Check(bool forSaving) {
    if (m_server->text().trimmed().isEmpty()) {
        ShowResult("送信サーバーを入力してください。", false);
        m_server->setFocus();
        return false;
    }
    if (forSaving && !IsPlainAddress(SenderAddress())) {
        ShowResult("メールアドレスを name@example.jp の形で入力してください。", false);
        m_address->setFocus();
        return false;
    }
    return true;
}

bool AccountDialog::RunTest() {
    if (!Check(false))
        return false;
    // Account and password are copied out of the widgets first, so the work in the lambda touches
    // no widget.
    const SmtpAccount account = Account();
    const std::string password = Password();
    ShowResult("接続しています...", false);
    SmtpOutcome outcome;
    RunWhileAnswering([&] {
        outcome = TestSmtpAccount(account, password);
        return SUCCESS_SUCCESS;
    });
    ShowResult(DescribeSmtpOutcome(outcome, account), outcome.Accepted());
    return outcome.Accepted();
}

void AccountDialog::Accept() {
    if (!Check(true))
        return;
    const SmtpAccount account = Account();
    // On a failed write the window stays open with the typed values, and the keyring is not
    // touched.
    if (!SaveSmtpAccount(account, SenderName(), SenderAddress())) {
        ShowResult("設定ファイル " + MailConfigPath() + " に書き込めません。", false);
        return;
    }
    const std::string password = Password();
    // The keyring entry is stored under server and user, so an account without a user has nothing
    // to store; an empty password field stores nothing either.
    if (!account.User.empty() && !password.empty() && m_keyringAvailable) {
        bool stored = false;
        RunWhileAnswering([&] {
            stored = StorePassword(account.Server, account.User, password);
            return SUCCESS_SUCCESS;
        });
        (void)stored; // without a keyring the password is asked for at each send
    }
    accept();
}

} // namespace qsmapi
