/*
 * Sends one mail by the route the settings choose and stays with the user until it is sent or
 * given up. SendDirectly runs a loop: choose the route, build the message, submit it, and on
 * failure keep a copy and ask what to do next. Retrying or changing the account goes round again,
 * and the compose choice hands over to SendWithComposeWindow. Settings, typed password, built
 * message and kept folder live in locals of that loop, so a change of account has to reset those
 * that depend on it. Keyring, network and program calls go through RunWhileAnswering.
 */
#include "DirectSend.h"

#include "AccountDialog.h"
#include "ComposeRoute.h"
#include "Keyring.h"
#include "MailtoHandler.h"
#include "Outbox.h"
#include "ProviderUi.h"
#include "SendmailRoute.h"
#include "SmtpRoute.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <optional>

namespace qsmapi {
namespace {

// Told once per run that no keyring answered; later prompts just ask.
std::atomic<bool> g_toldNoKeyring{false};

// Asks for the account's password for this send. `remember` is offered when
// a keyring answered.
bool AskPassword(const SmtpAccount& account, bool keyringAvailable, bool afterRefusal,
                 std::string& password, bool& remember) {
    QDialog dialog(ProviderWindowParent());
    dialog.setObjectName("qsmapiPassword");
    dialog.setWindowTitle(QStringLiteral("メール送信"));
    auto* layout = new QVBoxLayout(&dialog);
    QString text =
        QStringLiteral("%1 のパスワードを入力してください（メールサーバー %2）。")
            .arg(QString::fromStdString(account.User), QString::fromStdString(account.Server));
    if (afterRefusal)
        text = QStringLiteral("パスワードが違うようです。") + text;
    // The order of the two tests matters: exchange runs only when no keyring answered, so a prompt
    // with a keyring doesn't use up the single notice.
    if (!keyringAvailable && !g_toldNoKeyring.exchange(true))
        text += QStringLiteral("\n\nパスワードを保存できるキーリングが見つからないため、"
                               "パスワードは保存されません。送信のたびに入力してください。");
    auto* label = new QLabel(text, &dialog);
    // The text holds the user and server names from the settings; as plain text, any markup
    // characters in them are shown as typed.
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    layout->addWidget(label);
    auto* edit = new QLineEdit(&dialog);
    edit->setObjectName("password");
    edit->setEchoMode(QLineEdit::Password);
    layout->addWidget(edit);
    QCheckBox* keep = nullptr;
    if (keyringAvailable) {
        keep = new QCheckBox(QStringLiteral("キーリングに保存する(&K)"), &dialog);
        keep->setObjectName("remember");
        keep->setChecked(true);
        layout->addWidget(keep);
    }
    auto* buttons = new QDialogButtonBox(&dialog);
    buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole)->setObjectName("ok");
    buttons->addButton(QStringLiteral("キャンセル"), QDialogButtonBox::RejectRole)
        ->setObjectName("cancel");
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    layout->addWidget(buttons);
    dialog.setMinimumWidth(380);
    // On cancel, `password` and `remember` are left as the caller set them.
    if (dialog.exec() != QDialog::Accepted)
        return false;
    password = edit->text().toStdString();
    // Without a keyring there is no check box, `keep` stays null and the answer is false, so no
    // store is tried later.
    remember = keep && keep->isChecked();
    return true;
}

// What the user wants after a failed attempt. Retry and Account lead to another pass of the loop
// in SendDirectly, Compose and Cancel end it.
enum class Choice { Retry, Account, Compose, Cancel };

// The one message after a failed attempt; without windows, Cancel. The
// account is offered after a sendmail program's failure too: setting it up
// makes it the route.
Choice AskAfterFailure(const std::string& reason, const std::string& kept) {
    std::string text = "メールは送信されていません。\n\n" + reason;
    // `kept` is empty when KeepUnsent could not store the mail; the message then makes no claim of
    // a copy.
    if (!kept.empty())
        text += "\n\n送信できなかったメールは添付ファイルとともに " + kept + " に保管しました。";
    // The case numbers are positions in this list of labels, so both must change together: the
    // second label, for the account, is 1. Cancel, at 3, shares the default with every other
    // answer.
    switch (AskProvider(text, {"再送信(&R)", "アカウントの設定(&A)...",
                               "メールソフトの作成ウインドウで送る(&M)", "キャンセル"})) {
    case 0:
        return Choice::Retry;
    case 1:
        return Choice::Account;
    case 2:
        return Choice::Compose;
    default:
        return Choice::Cancel;
    }
}

// The password for one send: from the keyring, else asked for. Nothing when
// the user cancelled (or no window can ask).
struct Login {
    // Stays empty for an account without a user name, which needs no login.
    std::string Password;
    // Set when the password came from the prompt. SendDirectly stores only such a password, as one
    // from the keyring is already there.
    bool Asked = false;
    bool Remember = false;
};

// Tries the sources in order: the password typed into the account window, the keyring, the prompt.
// After a refusal the first two are passed over, since they would give the refused password again.
std::optional<Login> PasswordFor(const SmtpAccount& account, bool afterRefusal,
                                 const std::optional<std::string>& typed) {
    Login login;
    if (account.User.empty())
        return login;
    if (typed && !typed->empty() && !afterRefusal) {
        login.Password = *typed; // just typed into the account window
        return login;
    }
    // The lookup runs after a refusal too: its password is then not used, but its answer tells the
    // prompt whether to offer saving.
    KeyringAnswer answer = KeyringAnswer::Unavailable;
    RunWhileAnswering([&] {
        answer = LookUpPassword(account.Server, account.User, login.Password);
        return SUCCESS_SUCCESS;
    });
    if (answer == KeyringAnswer::Found && !afterRefusal)
        return login;
    // Nothing is returned here and after a cancelled prompt alike; SendDirectly tells them apart
    // by asking CanShowWindows itself.
    if (!CanShowWindows())
        return std::nullopt;
    login.Asked = true;
    if (!AskPassword(account, answer != KeyringAnswer::Unavailable, afterRefusal, login.Password,
                     login.Remember))
        return std::nullopt;
    return login;
}

// The account window; the password typed into it when it was saved.
AccountDialog::Result RunAccountDialog(const MailConfig& config, AccountDialog::Purpose purpose,
                                       std::optional<std::string>* typed = nullptr) {
    AccountDialog dialog(ProviderWindowParent(), config, purpose);
    const auto result = static_cast<AccountDialog::Result>(dialog.exec());
    // `typed` changes only on a save, so cancelling the window keeps a password typed earlier in
    // the same send.
    if (typed && result == AccountDialog::Saved)
        *typed = dialog.Password();
    return result;
}

// Deletes a kept mail and empties the caller's variable, which lets SendDirectly keep a new copy
// after a later failure. Errors go into `ec` and are ignored, so a failed removal does not change
// the result of the send.
void RemoveFolder(std::string& folder) {
    if (folder.empty())
        return;
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
    folder.clear();
}

} // namespace

ULONG SendWithComposeWindow(const MailRequest& request, const MailConfig& config) {
    // The default route goes through xdg-email, except to a mail program that
    // would lose the attachments that way.
    ComposeStyle style = ComposeStyle::Desktop;
    std::vector<std::string> command;
    // A configured command takes precedence over the handler's own options. When the handler's
    // program cannot be resolved, `command` stays empty and the default below is used with the
    // Desktop style.
    if (config.ComposeCommand.empty() && !config.Invalid && !config.ComposeCommandInvalid) {
        const std::string own = OwnOptionsComposeProgram(MailtoHandlerCommand());
        if (auto program = own.empty() ? std::nullopt : ResolveProgram(own)) {
            command = {*program};
            style = ComposeStyle::OwnOptions;
        }
    }
    if (command.empty())
        command = ResolveComposeCommand(config);
    if (command.empty())
        return MAPI_E_FAILURE;
    const std::string outbox = OutboxFolder();
    pid_t running = -1;
    ULONG code = RunWhileAnswering([&] {
        // Old mails are pruned before this one is placed in the outbox.
        PruneOutbox(outbox, config.OutboxDays);
        return SendThroughCompose(command, request, outbox, &running, style);
    });
    // A positive id means the command was still running when the wait ended; it is handed on here
    // to be reaped.
    if (running > 0)
        WatchComposeCommand(running);
    return code;
}

// Returns the folder, or an empty string when the copy is not complete. The attachments are placed
// first, because that step creates the folder message.eml goes into.
std::string KeepUnsent(const MailRequest& request, const std::string& message) {
    std::vector<std::string> copies;
    std::string folder;
    if (PlaceInOutbox(OutboxFolder(), request, copies, folder) != SUCCESS_SUCCESS)
        return {};
    const std::string path = folder + "/message.eml";
    // O_EXCL and O_NOFOLLOW make the open fail on an existing file or link instead of writing
    // through it; mode 0600 keeps the mail readable by its owner alone.
    int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
    bool written = fd >= 0;
    // A write may take only part: of 10000 bytes, 4096 may go first, and the next call starts at
    // 4096 with 5904 left. An interrupted call is repeated, and a result of 0 counts as failure so
    // that the loop ends.
    for (size_t done = 0; written && done < message.size();) {
        ssize_t n = write(fd, message.data() + done, message.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        written = n > 0;
        done += n > 0 ? static_cast<size_t>(n) : 0;
    }
    // Some file systems report a write error only at close, so a failure here also discards the
    // copy.
    if (fd >= 0 && close(fd) != 0)
        written = false;
    if (!written)
        RemoveFolder(folder);
    return folder;
}

ULONG SendDirectly(const MailRequest& request, const MailConfig& initial) {
    if (initial.Invalid)
        return MAPI_E_FAILURE; // settings that cannot be read stop every route
    MailConfig config = initial;
    std::string message, sender, kept;
    std::optional<std::string> typed; // the password of an account set up during this send
    bool built = false, loginRefused = false;
    // Each pass chooses the route again from the current settings, because saving the account
    // window can change it. `built` spares a plain retry from building the message again.
    while (true) {
        const DirectRouteKind route = ChooseDirectRoute(config);
        if (route == DirectRouteKind::None) {
            if (!CanShowWindows())
                return MAPI_E_FAILURE;
            const AccountDialog::Result result =
                RunAccountDialog(config, AccountDialog::Purpose::NoRoute, &typed);
            if (result == AccountDialog::UseCompose)
                return SendWithComposeWindow(request, config);
            if (result != AccountDialog::Saved)
                return MAPI_USER_ABORT;
            // Reads back what the window saved. The message is marked for rebuilding, since the
            // sender comes from these settings.
            config = LoadMailConfig();
            built = false;
            continue;
        }
        if (!built) {
            if (ULONG code = BuildOutgoingMessage(request, config, message, &sender);
                code != SUCCESS_SUCCESS)
                return code;
            built = true;
        }
        std::string reason;
        bool sent = false;
        const bool smtp = route == DirectRouteKind::Smtp;
        if (smtp) {
            const SmtpAccount& account = config.Smtp;
            // Checked before the password is looked up, so the user isn't asked for one when the
            // mail cannot go out anyway.
            if (sender.empty()) {
                reason = "差出人のメールアドレスが設定されていません。アカウントの設定で"
                         "メールアドレスを入力してください。";
            } else if (std::optional<Login> login = PasswordFor(account, loginRefused, typed)) {
                SmtpOutcome outcome;
                const std::vector<std::string> recipients = EnvelopeRecipients(request);
                RunWhileAnswering([&] {
                    outcome =
                        SubmitThroughSmtp(account, login->Password, sender, recipients, message);
                    return SUCCESS_SUCCESS;
                });
                sent = outcome.Status == SmtpStatus::Sent;
                loginRefused = outcome.Status == SmtpStatus::LoginRefused;
                // An attempt can fail after the login was accepted, for example over a recipient.
                // The password is then still worth storing, so anything but a refused login with
                // an authentication reply counts as taken.
                const bool loginTaken = sent || (outcome.Status != SmtpStatus::LoginRefused &&
                                                 !outcome.AuthReply.empty());
                // Stored only after the attempt, so a mistyped password that the server refuses
                // does not reach the keyring.
                if (login->Asked && login->Remember && loginTaken)
                    RunWhileAnswering([&] {
                        StorePassword(account.Server, account.User, login->Password);
                        return SUCCESS_SUCCESS;
                    });
                if (!sent)
                    reason = DescribeSmtpOutcome(outcome, account);
            } else if (CanShowWindows()) {
                return MAPI_USER_ABORT; // the password prompt was cancelled
            } else {
                reason = "パスワードがキーリングにありません。";
            }
        } else {
            const std::vector<std::string> command = ResolveSendmailCommand(config);
            sent = RunWhileAnswering([&] { return SubmitToSendmail(command, message, &reason); }) ==
                   SUCCESS_SUCCESS;
        }
        if (sent) {
            RemoveFolder(kept);
            return SUCCESS_SUCCESS;
        }
        // Repeated failures share one kept copy. If keeping failed, `kept` is still empty and the
        // next failure tries again.
        if (kept.empty())
            kept = KeepUnsent(request, message);
        // The copy is made before this return, so a mail that fails without windows is kept as
        // well.
        if (!CanShowWindows())
            return MAPI_E_FAILURE;
        switch (AskAfterFailure(reason, kept)) {
        case Choice::Retry:
            break;
        case Choice::Account:
            if (RunAccountDialog(config, AccountDialog::Purpose::Edit, &typed) ==
                AccountDialog::Saved) {
                config = LoadMailConfig();
                RemoveFolder(kept); // kept again, rebuilt, should this attempt fail too
                built = false;
                // Otherwise PasswordFor would pass over the password just typed for the new
                // account and ask again.
                loginRefused = false;
            }
            break;
        case Choice::Compose:
            return SendWithComposeWindow(request, config);
        case Choice::Cancel:
            return MAPI_USER_ABORT;
        }
    }
}

ULONG EditAccount() {
    if (!CanShowWindows())
        return MAPI_E_FAILURE;
    return RunAccountDialog(LoadMailConfig(), AccountDialog::Purpose::Edit) == AccountDialog::Saved
               ? SUCCESS_SUCCESS
               : MAPI_USER_ABORT;
}

} // namespace qsmapi
