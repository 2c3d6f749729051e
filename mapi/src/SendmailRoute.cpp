/*
 * Builds the outgoing MIME message and pipes it to a sendmail-like program, turning the program's
 * result into a MAPI code and a text for the user. SendThroughSendmail chains the two public
 * steps: BuildOutgoingMessage picks the From mailbox and composes, then SubmitToSendmail runs the
 * program. A failure while building returns before the program is started and leaves `reason`
 * untouched.
 */
#include "SendmailRoute.h"

#include "MimeComposer.h"
#include "Process.h"

namespace qsmapi {
namespace {

// The order of the tests matters: a program that never started also has ExitCode -1 and would
// otherwise be reported as a crash. Exit code 0 reaches the last branch, where only incomplete
// input is left as the cause.
std::string FailureText(const std::string& program, const ProcessResult& result,
                        const std::string& errors) {
    std::string text;
    if (!result.Started)
        text = "送信プログラム " + program + " を起動できません。";
    else if (result.ExitCode > 0)
        text = "送信プログラム " + program + " がエラーで終了しました（終了コード " +
               std::to_string(result.ExitCode) + "）。";
    else if (result.ExitCode < 0)
        text = "送信プログラム " + program + " が異常終了しました。";
    else
        text = "送信プログラム " + program + " がメールを最後まで受け取りませんでした。";
    std::string lines = FirstLines(errors);
    if (!lines.empty())
        text += "\n\n" + lines;
    return text;
}

} // namespace

ULONG BuildOutgoingMessage(const MailRequest& request, const MailConfig& config,
                           std::string& message, std::string* sender) {
    // The caller's originator wins over the configured sender.
    Mailbox from;
    if (!request.OriginatorAddress.empty()) {
        from = {request.OriginatorName, request.OriginatorAddress};
    } else {
        // An empty configured address is let through and gives an empty From address; one that is
        // present but not plain stops the send.
        std::string address = RecipientAddress(nullptr, config.SenderAddress.c_str());
        if (!address.empty() && !IsPlainAddress(address))
            return MAPI_E_FAILURE;
        from = {HeaderText(config.SenderName.c_str()), address};
    }
    // Set before composing, so the caller has the address even when BuildMimeMessage fails.
    if (sender)
        *sender = from.Address;
    return BuildMimeMessage(request, from, message);
}

ULONG SubmitToSendmail(const std::vector<std::string>& command, const std::string& message,
                       std::string* reason) {
    std::string_view input(message);
    std::string errors;
    // Without a wait limit this blocks until the program ends, so no process is left for the
    // caller to reap.
    ProcessResult result = RunProcess(command, &input, nullptr, std::nullopt, &errors);
    if (result.Succeeded())
        return SUCCESS_SUCCESS;
    if (reason)
        *reason = FailureText(command.empty() ? std::string() : command[0], result, errors);
    return MAPI_E_FAILURE;
}

ULONG SendThroughSendmail(const std::vector<std::string>& command, const MailRequest& request,
                          const MailConfig& config, std::string* reason) {
    std::string message;
    if (ULONG code = BuildOutgoingMessage(request, config, message); code != SUCCESS_SUCCESS)
        return code;
    return SubmitToSendmail(command, message, reason);
}

} // namespace qsmapi
