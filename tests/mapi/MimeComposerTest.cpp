// The message the sendmail route hands over: display names that only look like encoded
// words are encoded, so a reader shows them as typed; over-long addresses are refused.
#include "MimeComposer.h"

#include <gmime/gmime.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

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

// Every occurrence of a header (the message's and each part's), folded lines included.
std::vector<std::string> HeaderLines(const std::string& message, const std::string& name) {
    std::vector<std::string> headers;
    for (size_t at = message.find("\n" + name + ": "); at != std::string::npos;
         at = message.find("\n" + name + ": ", at + 1)) {
        size_t end = at + 1;
        do
            end = message.find('\n', end + 1);
        while (end != std::string::npos && end + 1 < message.size() &&
               (message[end + 1] == ' ' || message[end + 1] == '\t'));
        headers.push_back(message.substr(at + 1, end - at - 1));
    }
    return headers;
}

// RFC 2047: encoded words of at most 75 characters, on lines of at most 76; other lines
// at most 78 (RFC 5322).
void ExpectShortEncodedWords(const std::string& header) {
    for (size_t start = 0; start < header.size();) {
        size_t end = header.find('\n', start);
        if (end == std::string::npos)
            end = header.size();
        const bool encoded = header.substr(start, end - start).find("=?") != std::string::npos;
        EXPECT_LE(end - start, encoded ? 76u : 78u) << header;
        start = end + 1;
    }
    for (size_t at = header.find("=?"); at != std::string::npos; at = header.find("=?", at + 2)) {
        // "=?charset?encoding?text?=": the text starts after the third question mark.
        const size_t text = header.find('?', header.find('?', at + 2) + 1) + 1;
        const size_t close = header.find("?=", text);
        ASSERT_NE(close, std::string::npos) << header;
        EXPECT_LE(close + 2 - at, 75u) << header;
        at = close;
    }
}

} // namespace

TEST(MimeComposer, DisplayNamesThatLookEncodedAreEncoded) {
    std::string longName = "=?utf-8?q?x?= ";
    for (int i = 0; i < 40; ++i)
        longName += "名";
    const std::string names[] = {
        "=?utf-8?q?x?=", "a =?iso-8859-1?b?QQ==?= b", "=?", "Ann =?x", "Doe, =?John", longName,
        // Written as our own encoded words too, being non-ASCII.
        "山田  太郎", "\"山田\", 太郎 <x@example.com>", "a_b=c?d 名", "名" + std::string(90, 'x')};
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

        ExpectShortEncodedWords(header);
    }
}

// Display names and attachment names keep to the same rules as the subject: a long
// Japanese name used to be one encoded word of up to 169 characters, and a 255-byte
// attachment name a name= line of 380. The names come back as given, the attachment's
// from its RFC 2231 filename* as from its encoded words.
TEST(MimeComposer, NamesFoldIntoShortEncodedWords) {
    std::string longName, longFile;
    for (int i = 0; i < 20; ++i)
        longName += "山田太郎";
    for (int i = 0; i < 83; ++i)
        longFile += "写";
    longFile += "ab.jpg"; // 255 bytes
    const std::string folder = testing::TempDir() + "/mime-names";
    std::filesystem::create_directories(folder);
    const std::string photo = folder + "/photo.jpg";
    std::ofstream(photo) << "jpeg bytes";

    qsmapi::MailRequest request;
    request.Recipients.push_back({MAPI_TO, longName, "taro@example.com"});
    request.Recipients.push_back({MAPI_TO, "Plain Name", "plain@example.com"});
    request.Recipients.push_back({MAPI_CC, "花子", "a-rather-long-address-of-hanako@example.com"});
    request.Recipients.push_back({MAPI_CC, "=?utf-8?q?x?= " + longName, "x@example.com"});
    request.Attachments.push_back({photo, longFile});
    request.Attachments.push_back({photo, "旅行.jpg"});
    request.ReceiptRequested = true;
    std::string message;
    ASSERT_EQ(qsmapi::BuildMimeMessage(request, {longName, "me@example.com"}, message),
              SUCCESS_SUCCESS);

    for (const char* name :
         {"From", "To", "Cc", "Disposition-Notification-To", "Content-Type", "Content-Disposition"})
        for (const std::string& header : HeaderLines(message, name))
            ExpectShortEncodedWords(header);

    using Pairs = std::vector<std::pair<std::string, std::string>>;
    EXPECT_EQ(ParseAddresses(message, GMIME_ADDRESS_TYPE_TO),
              (Pairs{{longName, "taro@example.com"}, {"Plain Name", "plain@example.com"}}));
    EXPECT_EQ(ParseAddresses(message, GMIME_ADDRESS_TYPE_CC),
              (Pairs{{"花子", "a-rather-long-address-of-hanako@example.com"},
                     {"=?utf-8?q?x?= " + longName, "x@example.com"}}));
    EXPECT_EQ(ParseAddresses(message, GMIME_ADDRESS_TYPE_FROM),
              (Pairs{{longName, "me@example.com"}}));

    GMimeStream* stream = g_mime_stream_mem_new_with_buffer(message.data(), message.size());
    GMimeParser* parser = g_mime_parser_new_with_stream(stream);
    GMimeMessage* parsed = g_mime_parser_construct_message(parser, nullptr);
    ASSERT_NE(parsed, nullptr);
    GMimeMultipart* mixed = GMIME_MULTIPART(g_mime_message_get_mime_part(parsed));
    ASSERT_EQ(g_mime_multipart_get_count(mixed), 3);
    const std::string expected[] = {longFile, "旅行.jpg"};
    for (int i = 0; i < 2; ++i) {
        GMimeObject* part = g_mime_multipart_get_part(mixed, i + 1);
        SCOPED_TRACE(expected[i]);
        // filename* (RFC 2231), which GMime prefers.
        EXPECT_EQ(std::string(g_mime_part_get_filename(GMIME_PART(part))), expected[i]);
        // name= as encoded words.
        const char* name =
            g_mime_content_type_get_parameter(g_mime_object_get_content_type(part), "name");
        ASSERT_NE(name, nullptr);
        EXPECT_EQ(std::string(name), expected[i]);
        // filename= as encoded words, read alone.
        std::string disposition = g_mime_object_get_header(part, "Content-Disposition");
        disposition = disposition.substr(0, disposition.find(";", disposition.find("filename=")));
        GMimeContentDisposition* words =
            g_mime_content_disposition_parse(nullptr, disposition.c_str());
        EXPECT_EQ(std::string(g_mime_content_disposition_get_parameter(words, "filename")),
                  expected[i]);
        g_object_unref(words);
    }
    g_object_unref(parsed);
    g_object_unref(parser);
    g_object_unref(stream);
    std::filesystem::remove_all(folder);
}
