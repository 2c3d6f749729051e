#include "SendmailRoute.h"

#include "MimeComposer.h"
#include "Process.h"

namespace qsmapi {

ULONG SendThroughSendmail(const std::vector<std::string>& command, const MailRequest& request,
                          const MailConfig& config) {
    // The caller's originator wins over the configured sender.
    Mailbox from;
    if (!request.OriginatorAddress.empty()) {
        from = {request.OriginatorName, request.OriginatorAddress};
    } else {
        std::string address = RecipientAddress(nullptr, config.SenderAddress.c_str());
        if (!address.empty() && !IsPlainAddress(address))
            return MAPI_E_FAILURE;
        from = {HeaderText(config.SenderName.c_str()), address};
    }
    std::string message;
    if (ULONG code = BuildMimeMessage(request, from, message); code != SUCCESS_SUCCESS)
        return code;
    std::string_view input(message);
    ProcessResult result = RunProcess(command, &input, nullptr);
    return result.Succeeded() ? SUCCESS_SUCCESS : MAPI_E_FAILURE;
}

} // namespace qsmapi
