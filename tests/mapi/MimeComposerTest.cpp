// The message the sendmail route hands over: display names that only look like encoded
// words are encoded, so a reader shows them as typed; over-long addresses are refused.
#include "MimeComposer.h"

#include <gmime/gmime.h>
#include <gtest/gtest.h>

#include <string>

namespace {

// The decoded display names and addresses of one address header, read back by GMime.
std::vector<std::pair<std::string, std::string>> ParseAddresses(const std::string& message,
                                                                GMimeAddressType type) {
    GMimeStream* stream = g_mime_stream_mem_new_with_buffer(message.data(), message.size());
    GMimeParser* parser = g_mime_parser_new_with_stream(stream);
    GMimeMessage* parsed = g_mime_parser_construct_message(parser, nullptr);
    std::vector<std::pair<std::string, std::string>> result;
    if (parsed) {
        InternetAddressList* list = g_mime_message_get_addresses(parsed, type);
        for (int i = 0; list && i < internet_address_list_length(list); ++i) {
            InternetAddress* a = internet_address_list_get_address(list, i);
            const char* name = internet_address_get_name(a);
            const char* addr = INTERNET_ADDRESS_IS_MAILBOX(a)
                                   ? internet_address_mailbox_get_addr(INTERNET_ADDRESS_MAILBOX(a))
                                   : "";
            result.emplace_back(name ? name : "", addr ? addr : "");
        }
        g_object_unref(parsed);
    }
    g_object_unref(parser);
    g_object_unref(stream);
    return result;
}

std::string HeaderLine(const std::string& message, const std::string& name) {
    size_t at = message.find("\n" + name + ": ");
    if (at == std::string::npos)
        return {};
    size_t end = at + 1;
    // The header with its folded continuation lines.
    do
        end = message.find('\n', end + 1);
    while (end != std::string::npos && end + 1 < message.size() &&
           (message[end + 1] == ' ' || message[end + 1] == '\t'));
    return message.substr(at + 1, end - at - 1);
}

} // namespace

TEST(MimeComposer, DisplayNamesThatLookEncodedAreEncoded) {
    std::string longName = "=?utf-8?q?x?= ";
    for (int i = 0; i < 40; ++i)
        longName += "名";
    const std::string names[] = {
        "=?utf-8?q?x?=", "a =?iso-8859-1?b?QQ==?= b", "=?", "Ann =?x", "Doe, =?John", longName};
    for (const std::string& name : names) {
        qsmapi::MailRequest request;
        request.Recipients.push_back({MAPI_TO, name, "to@example.com"});
        qsmapi::Mailbox from{name, "me@example.com"};
        std::string message;
        ASSERT_EQ(qsmapi::BuildMimeMessage(request, from, message), SUCCESS_SUCCESS);
        using Pairs = std::vector<std::pair<std::string, std::string>>;
        EXPECT_EQ(ParseAddresses(message, GMIME_ADDRESS_TYPE_TO), (Pairs{{name, "to@example.com"}}))
            << HeaderLine(message, "To");
        EXPECT_EQ(ParseAddresses(message, GMIME_ADDRESS_TYPE_FROM),
                  (Pairs{{name, "me@example.com"}}))
            << HeaderLine(message, "From");
    }
}

// A path is at most 256 octets with its angle brackets (RFC 5321), so an address at most
// 254; a longer one is refused as an invalid recipient instead of making a header that
// transports reject or cut.
TEST(MimeComposer, OverLongAndMalformedAddressesAreRefused) {
    auto addressOf = [](size_t length) { return std::string(length - 12, 'a') + "@example.com"; };
    struct Case {
        size_t recipient, sender;
        ULONG expected;
    } cases[] = {{254, 254, SUCCESS_SUCCESS},
                 {255, 20, MAPI_E_INVALID_RECIPS},
                 {2000, 20, MAPI_E_INVALID_RECIPS},
                 {20, 255, MAPI_E_INVALID_RECIPS}};
    for (const Case& c : cases) {
        qsmapi::MailRequest request;
        request.Recipients.push_back({MAPI_CC, "", addressOf(c.recipient)});
        std::string message;
        EXPECT_EQ(qsmapi::BuildMimeMessage(request, {"", addressOf(c.sender)}, message), c.expected)
            << c.recipient << "/" << c.sender;
    }
    // Addresses a header cannot carry as they are (readers would drop the recipient).
    for (const char* address : {".@example.com", "a..b@example.com", "a.@x", "a@.x", "a@b@c"}) {
        qsmapi::MailRequest request;
        request.Recipients.push_back({MAPI_TO, "", address});
        std::string message;
        EXPECT_EQ(qsmapi::BuildMimeMessage(request, {"", ""}, message), MAPI_E_INVALID_RECIPS)
            << address;
    }
    for (const char* address : {"a.b+c@example.com", "山田@例え.jp", "o'neil@x"}) {
        qsmapi::MailRequest request;
        request.Recipients.push_back({MAPI_TO, "", address});
        std::string message;
        EXPECT_EQ(qsmapi::BuildMimeMessage(request, {"", ""}, message), SUCCESS_SUCCESS) << address;
    }
}

// Subjects come back as typed, and the header keeps to RFC 2047: encoded words of at most
// 75 characters, on lines of at most 76. (A run of Japanese text without spaces used to
// become one encoded word of up to 170 characters.)
TEST(MimeComposer, SubjectsFoldIntoShortEncodedWords) {
    std::string longJapanese;
    for (int i = 0; i < 12; ++i)
        longJapanese += "北海道旅行の写真を送ります。";
    const std::string subjects[] = {
        "旅行の写真 3枚",
        longJapanese,
        "Photos from the trip: " + longJapanese + " (day 2)",
        "=?utf-8?q?x?= looks encoded",
        "Plain ASCII subject that is long enough to be folded by the writer at its spaces "
        "rather than encoded at all",
        "é",
    };
    for (const std::string& subject : subjects) {
        qsmapi::MailRequest request;
        request.Subject = subject;
        request.Recipients.push_back({MAPI_TO, "", "to@example.com"});
        std::string message;
        ASSERT_EQ(qsmapi::BuildMimeMessage(request, {"", "me@example.com"}, message),
                  SUCCESS_SUCCESS);
        const std::string header = HeaderLine(message, "Subject");

        GMimeStream* stream = g_mime_stream_mem_new_with_buffer(message.data(), message.size());
        GMimeParser* parser = g_mime_parser_new_with_stream(stream);
        GMimeMessage* parsed = g_mime_parser_construct_message(parser, nullptr);
        ASSERT_NE(parsed, nullptr);
        const char* decoded = g_mime_message_get_subject(parsed);
        EXPECT_EQ(decoded ? std::string(decoded) : std::string(), subject) << header;
        g_object_unref(parsed);
        g_object_unref(parser);
        g_object_unref(stream);

        for (size_t start = 0; start < header.size();) {
            size_t end = header.find('\n', start);
            if (end == std::string::npos)
                end = header.size();
            // 76 on a line with encoded words (RFC 2047), else 78 (RFC 5322).
            const bool encoded = header.substr(start, end - start).find("=?") != std::string::npos;
            EXPECT_LE(end - start, encoded ? 76u : 78u) << header;
            start = end + 1;
        }
        for (size_t at = header.find("=?"); at != std::string::npos;
             at = header.find("=?", at + 2)) {
            // "=?charset?encoding?text?=": the text starts after the third question mark.
            const size_t text = header.find('?', header.find('?', at + 2) + 1) + 1;
            const size_t close = header.find("?=", text);
            ASSERT_NE(close, std::string::npos) << header;
            EXPECT_LE(close + 2 - at, 75u) << header;
            at = close;
        }
    }
}
