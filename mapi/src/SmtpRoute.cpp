/*
 * Sends a MIME message to an SMTP server through libcurl, or only logs in to test the account, and
 * words the result for the user. SubmitThroughSmtp and TestSmtpAccount both end in Converse, which
 * sets up one curl handle and performs one conversation. During it curl's debug callback feeds a
 * Transcript with the server's replies and the verbs sent. Classify then combines curl's result
 * code with that transcript into a status, and DescribeSmtpOutcome turns the filled outcome into
 * text.
 */
#include "SmtpRoute.h"

#include "Process.h"

#include <curl/curl.h>
#include <glib.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <mutex>

namespace qsmapi {
namespace {

// curl's global setup has to run once before handles are used; call_once keeps this true when
// several threads send at the same time.
void InitCurl() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// What the server said, reply by reply, and where the conversation stood.
// Only the verbs of our own commands are kept: the lines after AUTH carry
// the credentials.
struct Transcript {
    std::vector<std::string> Replies;
    // Lines of a reply whose last line has not arrived yet, joined with newlines.
    std::string Pending;
    int LastCode = 0;
    std::string LastVerb;
    std::string LastRecipient;
    // The limit from the server's SIZE line in bytes; 0 when it named none.
    uint64_t SizeLimit = 0;
    std::string AuthReply;
    // Once curl says QUIT (also when it gives up after a failure), what
    // follows is the goodbye, not the answer that counts.
    bool Quitting = false;

    // Takes one line from the server. Lines that do not start with three digits are ignored, which
    // also makes the later std::stoi certain to succeed.
    void Line(std::string line) {
        if (Quitting)
            return;
        while (!line.empty() && (line.back() == '\n' || line.back() == '\r'))
            line.pop_back();
        if (line.size() < 3 || !g_ascii_isdigit(line[0]) || !g_ascii_isdigit(line[1]) ||
            !g_ascii_isdigit(line[2]))
            return;
        const std::string text = line.size() > 4 ? line.substr(4) : std::string();
        // For "250-SIZE 26214400" the text after the first four characters is "SIZE 26214400", and
        // the number starts at its offset 5. A bare "SIZE" leaves the limit as it was.
        if (line.starts_with("250") && g_ascii_strncasecmp(text.c_str(), "SIZE", 4) == 0 &&
            text.size() > 5)
            SizeLimit = g_ascii_strtoull(text.c_str() + 5, nullptr, 10);
        if (!Pending.empty())
            Pending += '\n';
        Pending += line;
        // In SMTP a hyphen after the code means that more lines follow, while a space or nothing
        // ends the reply. "250-A" and then "250 B" are therefore stored as one reply with a
        // newline between them.
        if (line.size() == 3 || line[3] == ' ') {
            LastCode = std::stoi(line.substr(0, 3));
            // Each reply during the login overwrites the one before, so a 334 challenge gives way
            // to the final 235 or 535.
            if (LastVerb == "AUTH")
                AuthReply = Pending;
            Replies.push_back(Pending);
            Pending.clear();
        }
    }

    // Takes one line sent to the server and notes the stage of the conversation, which Classify
    // later uses to tell what a refusal was about.
    void Command(const std::string& line) {
        const size_t end = line.find_first_of(" \r\n");
        gchar* upper = g_ascii_strup(line.substr(0, end).c_str(), -1);
        const std::string verb = upper;
        g_free(upper);
        static const char* const kVerbs[] = {"EHLO", "HELO", "STARTTLS", "AUTH", "MAIL",
                                             "RCPT", "DATA", "NOOP",     "QUIT", "RSET"};
        // An unknown first word leaves LastVerb unchanged, so the lines of a login exchange still
        // count as AUTH.
        if (std::none_of(std::begin(kVerbs), std::end(kVerbs),
                         [&](const char* v) { return verb == v; }))
            return;
        if (verb == "QUIT") {
            Quitting = true;
            return;
        }
        LastVerb = verb;
        if (verb == "RCPT") {
            // Keeps the address between the angle brackets, so that a refusal can name the
            // recipient it concerns.
            const size_t open = line.find('<'), close = line.find('>');
            if (open != std::string::npos && close != std::string::npos && close > open)
                LastRecipient = line.substr(open + 1, close - open - 1);
        }
    }
};

// curl may pass several lines in one call, so the block is cut after each newline and a last piece
// without one is handled as a line too. Data blocks, such as the message body, are skipped.
int OnDebug(CURL*, curl_infotype type, char* data, size_t size, void* user) {
    auto* transcript = static_cast<Transcript*>(user);
    if (type != CURLINFO_HEADER_IN && type != CURLINFO_HEADER_OUT)
        return 0;
    const std::string text(data, size);
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        end = end == std::string::npos ? text.size() : end + 1;
        const std::string line = text.substr(start, end - start);
        if (type == CURLINFO_HEADER_IN)
            transcript->Line(line);
        else
            transcript->Command(line);
        start = end;
    }
    return 0;
}

struct Upload {
    const std::string* Data = nullptr;
    size_t Offset = 0;
};

// Hands curl the next piece of the message. Once Offset has reached the end it returns 0, which
// tells curl that the upload is complete.
size_t OnRead(char* buffer, size_t size, size_t count, void* user) {
    auto* upload = static_cast<Upload*>(user);
    const size_t n = std::min(size * count, upload->Data->size() - upload->Offset);
    std::memcpy(buffer, upload->Data->data() + upload->Offset, n);
    upload->Offset += n;
    return n;
}

// A server name that cannot change what the URL says: no user part, path,
// query or spaces.
bool PlainServerName(const std::string& server) {
    if (server.empty() || server.size() > 253)
        return false;
    // The bytes are read as unsigned so that those from 0x80 up, as in a UTF-8 name, do not turn
    // negative and count as control characters. A colon is allowed because ServerUrl puts names
    // containing one in brackets; brackets in the input are refused.
    for (unsigned char c : server)
        if (c <= 0x20 || c == 0x7F || std::strchr("/@?#\\%[]", c))
            return false;
    return true;
}

std::string ServerUrl(const SmtpAccount& account) {
    // Without the brackets the colons of an IPv6 address would run into the one before the port.
    std::string host = account.Server;
    if (host.find(':') != std::string::npos)
        host = "[" + host + "]"; // an IPv6 address
    // Only the Tls setting encrypts from the first byte. The other settings start in plain SMTP,
    // and CURLOPT_USE_SSL decides whether an upgrade is required.
    std::string url = (account.Security == SmtpSecurity::Tls ? "smtps://" : "smtp://") + host +
                      ":" + std::to_string(account.Port) + "/";
    // The path is the name this machine gives itself in EHLO.
    const char* self = g_get_host_name();
    char* escaped = curl_easy_escape(nullptr, self && *self ? self : "localhost", 0);
    if (escaped) {
        url += escaped;
        curl_free(escaped);
    }
    return url;
}

struct CurlDeleter {
    void operator()(CURL* c) const { curl_easy_cleanup(c); }
};
struct SlistDeleter {
    void operator()(curl_slist* l) const { curl_slist_free_all(l); }
};

// Result codes of curl that name a cause by themselves come first; for the rest, the last command
// and the last reply decide. Replies of 400 and above are refusals. After MAIL, 552 gives
// TooLarge, 550 gives SenderRefused, and 250 gives ConnectionLost, because the server had agreed
// and something else broke off.
SmtpStatus Classify(CURLcode code, const Transcript& t, bool testOnly) {
    switch (code) {
    case CURLE_OK:
        return testOnly ? SmtpStatus::LoggedIn : SmtpStatus::Sent;
    case CURLE_COULDNT_RESOLVE_HOST:
        return SmtpStatus::CannotResolve;
    case CURLE_COULDNT_CONNECT:
        return SmtpStatus::CannotConnect;
    case CURLE_PEER_FAILED_VERIFICATION:
        return SmtpStatus::CertificateUntrusted;
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_SSL_CACERT_BADFILE:
        return SmtpStatus::TlsFailed;
    case CURLE_USE_SSL_FAILED:
        return SmtpStatus::NoStartTls;
    case CURLE_LOGIN_DENIED:
        return SmtpStatus::LoginRefused;
    default:
        break;
    }
    // Not even a greeting arrived, so to the user this is the same as no connection.
    if (t.Replies.empty())
        return SmtpStatus::CannotConnect;
    const int reply = t.LastCode;
    const bool refusal = reply >= 400;
    if (t.LastVerb == "MAIL")
        return reply == 552 ? SmtpStatus::TooLarge
               : refusal    ? SmtpStatus::SenderRefused
                            : SmtpStatus::ConnectionLost;
    if (t.LastVerb == "RCPT")
        return refusal ? SmtpStatus::RecipientRefused : SmtpStatus::ConnectionLost;
    // A server that accepts DATA answers 354 and replies again after the body. If the connection
    // drops in between, 354 is still the last code and the result is ConnectionLost.
    if (t.LastVerb == "DATA")
        return reply == 552 ? SmtpStatus::TooLarge
               : refusal    ? SmtpStatus::Refused
                            : SmtpStatus::ConnectionLost;
    if (t.LastVerb == "AUTH")
        return refusal ? SmtpStatus::LoginRefused : SmtpStatus::ConnectionLost;
    return refusal ? SmtpStatus::Refused : SmtpStatus::Failed;
}

// One conversation: the test (NOOP after the login) when `message` is null.
SmtpOutcome Converse(const SmtpAccount& account, const std::string& password,
                     const std::string& sender, const std::vector<std::string>& recipients,
                     const std::string* message) {
    SmtpOutcome outcome;
    // Checked before any URL is built, so an unsuitable name never reaches curl. A port out of
    // range is reported as CannotResolve too.
    if (!PlainServerName(account.Server) || account.Port < 1 || account.Port > 65535) {
        outcome.Status = SmtpStatus::CannotResolve;
        return outcome;
    }
    InitCurl();
    std::unique_ptr<CURL, CurlDeleter> curl(curl_easy_init());
    if (!curl)
        return outcome;
    CURL* c = curl.get();
    Transcript transcript;
    char error[CURL_ERROR_SIZE] = {};
    const std::string url = ServerUrl(account);
    curl_easy_setopt(c, CURLOPT_URL, url.c_str());
    // Limits the handle to SMTP with or without TLS, whatever else this libcurl supports.
    curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "smtp,smtps");
    // Keeps curl from using signals for its timeouts; they would affect the whole process, and the
    // send may run on a worker thread.
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(c, CURLOPT_ERRORBUFFER, error);
    // curl calls the debug function only in verbose mode, and without it the transcript would stay
    // empty.
    curl_easy_setopt(c, CURLOPT_VERBOSE, 1L);
    curl_easy_setopt(c, CURLOPT_DEBUGFUNCTION, OnDebug);
    curl_easy_setopt(c, CURLOPT_DEBUGDATA, &transcript);
    // A server that stops answering ends the attempt; a slow upload of large
    // photos does not, as long as it moves.
    curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT, 60L); // connection, TLS and login
    curl_easy_setopt(c, CURLOPT_SERVER_RESPONSE_TIMEOUT, 120L);
    // Together with the next option: the transfer is given up when it stays below 1 byte per
    // second for 120 seconds.
    curl_easy_setopt(c, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(c, CURLOPT_LOW_SPEED_TIME, 120L);
    // CURLUSESSL_ALL makes curl fail when the server offers no STARTTLS, instead of going on
    // unencrypted and sending the password in the clear.
    curl_easy_setopt(c, CURLOPT_USE_SSL,
                     account.Security == SmtpSecurity::None ? static_cast<long>(CURLUSESSL_NONE)
                                                            : static_cast<long>(CURLUSESSL_ALL));
    // The first option checks the certificate's chain, and the value 2 in the next one checks that
    // it was issued for this server name.
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!account.CaFile.empty())
        curl_easy_setopt(c, CURLOPT_CAINFO, account.CaFile.c_str());
    // An account without a user name sets no credentials, so curl does not log in.
    if (!account.User.empty()) {
        curl_easy_setopt(c, CURLOPT_USERNAME, account.User.c_str());
        curl_easy_setopt(c, CURLOPT_PASSWORD, password.c_str());
    }
    std::unique_ptr<curl_slist, SlistDeleter> rcpt;
    Upload upload;
    // An empty sender becomes "<>", SMTP's null return path.
    const std::string from = "<" + sender + ">";
    if (message) {
        for (const std::string& r : recipients) {
            // On failure curl_slist_append returns null and leaves the existing list alone, so
            // `rcpt` still owns and frees it.
            curl_slist* next = curl_slist_append(rcpt.get(), ("<" + r + ">").c_str());
            if (!next)
                return outcome;
            // Appending to a list returns the same head again. Calling reset() without this
            // release would free the list that was just extended.
            rcpt.release();
            rcpt.reset(next);
        }
        // Only a pointer is kept, so the caller's message must stay alive and unchanged until the
        // transfer is over.
        upload.Data = message;
        outcome.MessageSize = message->size();
        curl_easy_setopt(c, CURLOPT_MAIL_FROM, from.c_str());
        curl_easy_setopt(c, CURLOPT_MAIL_RCPT, rcpt.get());
        curl_easy_setopt(c, CURLOPT_UPLOAD, 1L);
        curl_easy_setopt(c, CURLOPT_READFUNCTION, OnRead);
        curl_easy_setopt(c, CURLOPT_READDATA, &upload);
        // When the server offers SIZE, curl states this size in MAIL, so a message that is too
        // large can be refused before its body is uploaded. This is why Classify looks for 552
        // after MAIL as well as after DATA.
        curl_easy_setopt(c, CURLOPT_INFILESIZE_LARGE, static_cast<curl_off_t>(message->size()));
    } else {
        // The test has no message to transfer: NOBODY turns the transfer off, and the custom
        // request replaces the command curl would choose.
        curl_easy_setopt(c, CURLOPT_NOBODY, 1L);
        curl_easy_setopt(c, CURLOPT_CUSTOMREQUEST, "NOOP");
    }
    const CURLcode code = curl_easy_perform(c);
    // QUIT goes out as the handle is cleaned up; its reply is not what counts.
    outcome.Status = Classify(code, transcript, message == nullptr);
    outcome.ServerCode = transcript.LastCode;
    // The first reply is the server's greeting. The last one is the reply that decided the result,
    // since the transcript stops recording at QUIT.
    if (!transcript.Replies.empty()) {
        outcome.Greeting = transcript.Replies.front();
        outcome.ServerReply = transcript.Replies.back();
    }
    outcome.AuthReply = transcript.AuthReply;
    outcome.Recipient = transcript.LastRecipient;
    outcome.SizeLimit = transcript.SizeLimit;
    // The buffer starts out empty, so text in it comes from curl and is more specific than the
    // general description of the code.
    outcome.Detail = error[0] ? error : curl_easy_strerror(code);
    return outcome;
}

// Below 1 MB the size is given in whole kilobytes: 512000 bytes give "500 KB" and 26214400 give
// "25.0 MB".
std::string Size(uint64_t bytes) {
    char text[64];
    if (bytes >= 1024 * 1024)
        std::snprintf(text, sizeof text, "%.1f MB", static_cast<double>(bytes) / (1024 * 1024));
    else
        std::snprintf(text, sizeof text, "%.0f KB", static_cast<double>(bytes) / 1024);
    return text;
}

} // namespace

// Prepares a message with bare LF line ends for SMTP: Bcc fields are removed from the header and
// each LF becomes CR LF. "To: a\nBcc: b\n c\n\nHi\n" turns into "To: a\r\n\r\nHi\r\n". Dots at the
// start of a line are left alone, because curl escapes them while sending.
std::string WireMessage(const std::string& message) {
    const size_t headerEnd = message.find("\n\n");
    // The header part ends after the first of the two newlines, and the empty line goes with the
    // body. Without an empty line the whole message is treated as header.
    const size_t bodyStart = headerEnd == std::string::npos ? message.size() : headerEnd + 1;
    std::string header;
    bool dropping = false;
    for (size_t start = 0; start < bodyStart;) {
        size_t end = message.find('\n', start);
        end = end == std::string::npos || end >= bodyStart ? bodyStart : end + 1;
        const std::string_view line(message.data() + start, end - start);
        const bool continuation = !line.empty() && (line[0] == ' ' || line[0] == '\t');
        // A folded line keeps the decision made for the field it continues, so the further lines
        // of a long Bcc list are dropped as well.
        if (!continuation)
            dropping = g_ascii_strncasecmp(line.data(), "Bcc:", 4) == 0;
        if (!dropping)
            header.append(line);
        start = end;
    }
    std::string wire;
    // The extra fiftieth is room for the added CRs, enough without reallocation when lines average
    // 50 bytes or more.
    wire.reserve(message.size() + message.size() / 50);
    auto append = [&](std::string_view text) {
        for (char ch : text) {
            if (ch == '\n')
                wire += '\r';
            wire += ch;
        }
    };
    append(header);
    append(std::string_view(message).substr(bodyStart));
    return wire;
}

// Addresses come from the request and not from the header, so recipients whose Bcc field
// WireMessage removes still get the mail. Duplicates are found by exact comparison, and the first
// occurrence keeps its place.
std::vector<std::string> EnvelopeRecipients(const MailRequest& request) {
    std::vector<std::string> addresses;
    for (const MailRecipientEntry& r : request.Recipients)
        if (std::find(addresses.begin(), addresses.end(), r.Address) == addresses.end())
            addresses.push_back(r.Address);
    return addresses;
}

SmtpOutcome SubmitThroughSmtp(const SmtpAccount& account, const std::string& password,
                              const std::string& sender, const std::vector<std::string>& recipients,
                              const std::string& message) {
    // The converted copy lives until Converse returns, as the upload reads from it. The reported
    // message size is therefore that of the converted text.
    const std::string wire = WireMessage(message);
    return Converse(account, password, sender, recipients, &wire);
}

// The null message selects the test, in which Converse uses neither sender nor recipients.
SmtpOutcome TestSmtpAccount(const SmtpAccount& account, const std::string& password) {
    return Converse(account, password, {}, {}, nullptr);
}

// The text has two parts: a sentence chosen by the status, then the server's reply or, failing
// that, curl's own error text.
std::string DescribeSmtpOutcome(const SmtpOutcome& outcome, const SmtpAccount& account) {
    const std::string server = account.Server;
    const std::string port = std::to_string(account.Port);
    std::string text;
    switch (outcome.Status) {
    case SmtpStatus::Sent:
        text = "メールを送信しました。";
        break;
    case SmtpStatus::LoggedIn:
        text = account.User.empty()
                   ? "メールサーバー " + server + " に接続できました。"
                   : "メールサーバー " + server + " に接続し、ログインできました。";
        break;
    case SmtpStatus::CannotResolve:
        text = "メールサーバー " + server + " が見つかりません。サーバー名を確認してください。";
        break;
    case SmtpStatus::CannotConnect:
        text = "メールサーバー " + server + "（ポート " + port +
               "）に接続できません。サーバー名とポート番号、ネットワークの接続を確認してください。";
        break;
    case SmtpStatus::CertificateUntrusted:
        text = "メールサーバー " + server +
               " の証明書が信頼できないため、接続を中止しました。サーバー名が正しいか確認して"
               "ください。";
        break;
    case SmtpStatus::TlsFailed:
        text = "メールサーバー " + server +
               " と暗号化した接続ができません。暗号化の方式とポート番号を確認してください。";
        break;
    case SmtpStatus::NoStartTls:
        text = "メールサーバー " + server +
               " は STARTTLS による暗号化に対応していません。暗号化の方式とポート番号を確認して"
               "ください。";
        break;
    case SmtpStatus::LoginRefused:
        text = "メールサーバー " + server +
               " がログインを拒否しました。ユーザー名とパスワードを確認してください。";
        break;
    case SmtpStatus::SenderRefused:
        text = "メールサーバーが差出人のアドレスを受け付けませんでした。";
        break;
    case SmtpStatus::RecipientRefused:
        text = "メールサーバーが宛先 " + outcome.Recipient + " を受け付けませんでした。";
        break;
    case SmtpStatus::TooLarge:
        text = "メールが大きすぎるため、メールサーバーが受け付けませんでした";
        // Both sizes are shown only when the server announced a limit, since 0 means unknown.
        if (outcome.SizeLimit)
            text += "（サーバーの上限 " + Size(outcome.SizeLimit) + "、このメール " +
                    Size(outcome.MessageSize) + "）";
        text += "。写真の数を減らすか、サイズを小さくしてください。";
        break;
    case SmtpStatus::ConnectionLost:
        text = "送信の途中でメールサーバーとの接続が切れました。";
        break;
    case SmtpStatus::Refused:
        text = "メールサーバーがメールを受け付けませんでした。";
        break;
    case SmtpStatus::Failed:
        text = "メールサーバー " + server + " に送信できませんでした。";
        break;
    }
    // The server's own words where they say more: its refusal, or its
    // greeting and login answer for the test.
    std::string reply;
    switch (outcome.Status) {
    case SmtpStatus::LoggedIn:
        reply = outcome.Greeting;
        if (!outcome.AuthReply.empty())
            reply += "\n" + outcome.AuthReply;
        break;
    case SmtpStatus::LoginRefused:
    case SmtpStatus::SenderRefused:
    case SmtpStatus::RecipientRefused:
    case SmtpStatus::TooLarge:
    case SmtpStatus::Refused:
    case SmtpStatus::Failed:
        // A code below 400 belongs to a command the server accepted, so quoting it as the reason
        // would mislead; the text then falls back to curl's detail.
        reply = outcome.ServerCode >= 400 ? outcome.ServerReply : std::string();
        break;
    default:
        break;
    }
    // A server may send any number of lines, so the quote is held to 6 lines of 300 bytes each,
    // and curl's detail to 3.
    if (!reply.empty())
        text += "\n\nサーバーの応答:\n" + FirstLines(reply, 6, 300);
    else if (!outcome.Accepted() && !outcome.Detail.empty())
        text += "\n\n(" + FirstLines(outcome.Detail, 3, 300) + ")";
    return text;
}

} // namespace qsmapi
