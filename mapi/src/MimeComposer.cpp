#include "MimeComposer.h"

#include "FileContent.h"

#include <gmime/gmime.h>

#include <QMimeDatabase>
#include <QMimeType>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <memory>
#include <mutex>
#include <string_view>
#include <vector>

namespace qsmapi {
namespace {

template <typename T> struct GObjectDeleter {
    void operator()(T* p) const {
        if (p)
            g_object_unref(p);
    }
};
template <typename T> using GObjectPtr = std::unique_ptr<T, GObjectDeleter<T>>;

void InitGMime() {
    static std::once_flag once;
    std::call_once(once, [] { g_mime_init(); });
}

std::string DomainOf(const std::string& address) {
    size_t at = address.rfind('@');
    if (at != std::string::npos && at + 1 < address.size())
        return address.substr(at + 1);
    const char* host = g_get_host_name();
    return host && *host ? host : "localhost";
}

// Text with "=?" could be taken for an encoded word by a reader, which would show it
// decoded; RFC 2047 section 5 asks to encode such text, which GMime leaves as it is.
bool LooksEncoded(const std::string& name) {
    return name.find("=?") != std::string::npos;
}

// The name as "Q" encoded words of at most `maxWord` characters each (75 by default;
// the first at most `firstWord`, to leave room for what precedes it on its line), cut
// between characters, one per line of the folded header. (Base64 words would need
// padding in the middle, which some readers join wrongly.)
std::string EncodedWords(const std::string& name, size_t firstWord = 75, size_t maxWord = 75) {
    static const char hex[] = "0123456789ABCDEF";
    constexpr size_t kFrame = 12; // "=?utf-8?q?" and "?="
    std::string out, word;
    size_t payload = std::min(firstWord, maxWord) - kFrame;
    auto flush = [&] {
        if (!out.empty())
            out += "\n ";
        out += "=?utf-8?q?" + word + "?=";
        word.clear();
        payload = maxWord - kFrame;
    };
    for (size_t pos = 0; pos < name.size();) {
        size_t length = 1;
        while (pos + length < name.size() &&
               (static_cast<unsigned char>(name[pos + length]) & 0xC0) == 0x80)
            ++length;
        std::string piece;
        for (size_t i = pos; i < pos + length; ++i) {
            const unsigned char c = static_cast<unsigned char>(name[i]);
            if (c == ' ')
                piece += '_';
            else if (std::isalnum(c) && c < 0x80)
                piece += static_cast<char>(c);
            else
                piece += {'=', hex[c >> 4], hex[c & 15]};
        }
        if (!word.empty() && word.size() + piece.size() > payload)
            flush();
        word += piece;
        pos += length;
    }
    if (!word.empty())
        flush();
    return out;
}

bool IsAscii(const std::string& text) {
    for (unsigned char c : text)
        if (c >= 0x80 || c < 0x20)
            return false;
    return true;
}

// A display name GMime would write as one long encoded word, or leave looking encoded.
bool NeedsEncodedWords(const char* name) {
    return name && *name && (!IsAscii(name) || LooksEncoded(name));
}

// The longest line that holds an encoded word (RFC 2047).
constexpr size_t kEncodedLine = 76;

// The raw (folded) value of an address header, one mailbox per line. Names that need
// encoding become short encoded words, the first fitted after what precedes it on its
// line (the header's name on the first), and the address moves to a line of its own
// when it would make a line of encoded words too long.
std::string RawAddressValue(InternetAddressList* list, const char* header) {
    std::string value;
    size_t column = std::strlen(header) + 1; // "To:"
    const int count = list ? internet_address_list_length(list) : 0;
    for (int i = 0; i < count; ++i) {
        InternetAddress* address = internet_address_list_get_address(list, i);
        if (!INTERNET_ADDRESS_IS_MAILBOX(address))
            continue;
        const std::string addr =
            internet_address_mailbox_get_addr(INTERNET_ADDRESS_MAILBOX(address));
        const char* name = internet_address_get_name(address);
        if (!value.empty()) {
            value += ",\n";
            column = 0;
        }
        value += ' ';
        ++column;
        if (!name || !*name) {
            value += addr;
            column += addr.size();
            continue;
        }
        std::string text;
        if (NeedsEncodedWords(name)) {
            // A name that one word holds is not split to fill the rest of a line: some
            // readers show a space where two words of a display name meet.
            const std::string whole = EncodedWords(name);
            if (whole.find('\n') == std::string::npos && column + whole.size() > kEncodedLine) {
                value.back() = '\n';
                value += ' ';
                column = 1;
            }
            text = EncodedWords(name, kEncodedLine - column);
        } else {
            gchar* phrase = g_mime_utils_header_encode_phrase(nullptr, name, "utf-8");
            text = phrase ? phrase : "";
            g_free(phrase);
        }
        value += text;
        const size_t lineBreak = text.rfind('\n');
        column =
            lineBreak == std::string::npos ? column + text.size() : text.size() - lineBreak - 1;
        // " <address>" and the comma that may follow it.
        if (column + 3 + addr.size() + 1 > kEncodedLine) {
            value += '\n';
            column = 0;
        }
        value += " <" + addr + ">";
        column += 3 + addr.size();
    }
    return value + "\n";
}

// Rewrites an address header with a display name that needs encoded words: GMime writes
// a run of Japanese as one word of up to about 170 characters, and leaves a name that
// only looks encoded as it is.
void FoldEncodedNames(GMimeObject* object, const char* header, InternetAddressList* list) {
    const int count = list ? internet_address_list_length(list) : 0;
    bool needed = false;
    for (int i = 0; i < count && !needed; ++i)
        needed = NeedsEncodedWords(
            internet_address_get_name(internet_address_list_get_address(list, i)));
    if (!needed)
        return;
    GMimeHeader* h = g_mime_header_list_get_header(g_mime_object_get_header_list(object), header);
    if (h)
        g_mime_header_set_raw_value(h, RawAddressValue(list, header).c_str());
}

// The longest line of a header without encoded words that RFC 5322 recommends.
constexpr size_t kHeaderLine = 78;

// One character of an RFC 2231 extended value: itself or percent-encoded octets.
std::string ExtendedCharacter(std::string_view character) {
    static const char* hex = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : character) {
        if (std::isalnum(c) || std::strchr("!#$&+-.^_`|~", c)) {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

// The characters of a UTF-8 text, each with its continuation bytes.
std::vector<std::string_view> Characters(const std::string& text) {
    std::vector<std::string_view> characters;
    for (size_t pos = 0; pos < text.size();) {
        size_t length = 1;
        while (pos + length < text.size() &&
               (static_cast<unsigned char>(text[pos + length]) & 0xC0) == 0x80)
            ++length;
        characters.push_back(std::string_view(text).substr(pos, length));
        pos += length;
    }
    return characters;
}

// "\n key*=UTF-8''value" (RFC 2231), or for a value too long for one line
// "\n key*0*=UTF-8''...;\n key*1*=..." in sections cut between characters.
std::string ExtendedParameter(const std::string& key, const std::string& value) {
    std::string whole = "UTF-8''";
    for (std::string_view c : Characters(value))
        whole += ExtendedCharacter(c);
    if (1 + key.size() + 2 + whole.size() + 1 <= kHeaderLine)
        return "\n " + key + "*=" + whole;
    std::string out, section = "UTF-8''";
    int number = 0;
    auto prefix = [&] { return "\n " + key + "*" + std::to_string(number) + "*="; };
    for (std::string_view c : Characters(value)) {
        const std::string piece = ExtendedCharacter(c);
        if (section.size() > 7 &&
            prefix().size() - 1 + section.size() + piece.size() + 1 > kHeaderLine) {
            out += prefix() + section + ";";
            ++number;
            section.clear();
        }
        section += piece;
    }
    return out + prefix() + section;
}

// "\n key=\"=?utf-8?q?...?=\n =?utf-8?q?...?=\"": encoded words in a quoted value, as
// older readers expect a non-ASCII name, each on a line of at most 76 with the closing
// quote and a following ';'.
std::string EncodedWordsParameter(const std::string& key, const std::string& value) {
    const size_t opening = 1 + key.size() + 2; // ' key="'
    return "\n " + key + "=\"" + EncodedWords(value, kEncodedLine - opening - 2, kEncodedLine - 3) +
           "\"";
}

// The attachment's name as mainstream mail programs write it: RFC 2231
// (filename*=) for readers that follow the standard, and RFC 2047 encoded
// words in Content-Type name= and Content-Disposition filename= for older
// readers, which would otherwise show a non-ASCII name garbled or not at all.
// The words are short and folded as in any other header (GMime would write
// each as one word on one line of up to several hundred characters).
void SetAttachmentName(GMimePart* part, const std::string& name, const std::string& type) {
    g_mime_object_set_disposition(GMIME_OBJECT(part), GMIME_DISPOSITION_ATTACHMENT);
    g_mime_part_set_filename(part, name.c_str());
    if (IsAscii(name) && !LooksEncoded(name))
        return;
    GMimeHeaderList* headers = g_mime_object_get_header_list(GMIME_OBJECT(part));
    GMimeHeader* contentType = g_mime_header_list_get_header(headers, "Content-Type");
    GMimeHeader* disposition = g_mime_header_list_get_header(headers, "Content-Disposition");
    if (!contentType || !disposition)
        return;
    g_mime_header_set_raw_value(
        contentType, (" " + type + ";" + EncodedWordsParameter("name", name) + "\n").c_str());
    g_mime_header_set_raw_value(disposition,
                                (" attachment;" + EncodedWordsParameter("filename", name) + ";" +
                                 ExtendedParameter("filename", name) + "\n")
                                    .c_str());
}

GMimeObject* AttachmentPart(const MailAttachmentEntry& attachment, ULONG& code) {
    std::string data;
    if (!ReadFileContent(attachment.Path, data)) {
        code = MAPI_E_ATTACHMENT_OPEN_FAILURE;
        return nullptr;
    }
    GByteArray* bytes = g_byte_array_sized_new(static_cast<guint>(data.size()));
    g_byte_array_append(bytes, reinterpret_cast<const guint8*>(data.data()),
                        static_cast<guint>(data.size()));
    std::string type = ContentTypeOf(attachment.Path, attachment.Name);
    size_t slash = type.find('/');
    GMimePart* part =
        g_mime_part_new_with_type(type.substr(0, slash).c_str(), type.substr(slash + 1).c_str());
    GObjectPtr<GMimeStream> stream(g_mime_stream_mem_new_with_byte_array(bytes)); // takes the array
    GObjectPtr<GMimeDataWrapper> content(
        g_mime_data_wrapper_new_with_stream(stream.get(), GMIME_CONTENT_ENCODING_DEFAULT));
    g_mime_part_set_content(part, content.get());
    g_mime_part_set_content_encoding(part, GMIME_CONTENT_ENCODING_BASE64);
    SetAttachmentName(part, attachment.Name, type);
    return GMIME_OBJECT(part);
}

} // namespace

std::string ContentTypeOf(const std::string& path, const std::string& name) {
    QMimeDatabase database;
    QMimeType type = database.mimeTypeForFile(QString::fromStdString(path));
    if (!type.isValid() || type.isDefault())
        type =
            database.mimeTypeForFile(QString::fromStdString(name), QMimeDatabase::MatchExtension);
    if (!type.isValid() || type.isDefault())
        return "application/octet-stream";
    std::string result = type.name().toStdString();
    if (result.find('/') == std::string::npos)
        return "application/octet-stream";
    return result;
}

ULONG BuildMimeMessage(const MailRequest& request, const Mailbox& from, std::string& output) {
    InitGMime();
    if (!from.Address.empty() && !IsPlainAddress(from.Address))
        return MAPI_E_INVALID_RECIPS;
    for (const MailRecipientEntry& r : request.Recipients)
        if (!IsPlainAddress(r.Address))
            return MAPI_E_INVALID_RECIPS;
    GObjectPtr<GMimeMessage> message(g_mime_message_new(TRUE));

    if (!from.Address.empty())
        g_mime_message_add_mailbox(message.get(), GMIME_ADDRESS_TYPE_FROM, from.Name.c_str(),
                                   from.Address.c_str());
    for (const MailRecipientEntry& r : request.Recipients) {
        GMimeAddressType type = r.RecipClass == MAPI_CC    ? GMIME_ADDRESS_TYPE_CC
                                : r.RecipClass == MAPI_BCC ? GMIME_ADDRESS_TYPE_BCC
                                                           : GMIME_ADDRESS_TYPE_TO;
        g_mime_message_add_mailbox(message.get(), type, r.Name.c_str(), r.Address.c_str());
    }
    g_mime_message_set_subject(message.get(), request.Subject.c_str(), "utf-8");
    // GMime writes a run of text without spaces (Japanese, for one) as a single
    // encoded word of up to about 170 characters; RFC 2047 allows 75 (on lines of
    // at most 76), and stricter readers show a longer one undecoded. Text that needs
    // encoding, or only looks encoded, is written as short words cut between
    // characters instead, the first one short enough to follow "Subject: ".
    if (!IsAscii(request.Subject) || LooksEncoded(request.Subject)) {
        GMimeHeader* subject = g_mime_header_list_get_header(
            g_mime_object_get_header_list(GMIME_OBJECT(message.get())), "Subject");
        if (subject)
            g_mime_header_set_raw_value(
                subject, (" " + EncodedWords(request.Subject, 76 - 9) + "\n").c_str());
    }

    GDateTime* now = g_date_time_new_now_local();
    g_mime_message_set_date(message.get(), now);
    g_date_time_unref(now);
    gchar* id = g_mime_utils_generate_message_id(DomainOf(from.Address).c_str());
    g_mime_message_set_message_id(message.get(), id);
    g_free(id);

    if (request.ReceiptRequested && !from.Address.empty()) {
        InternetAddressList* list = internet_address_list_new();
        InternetAddress* mailbox =
            internet_address_mailbox_new(from.Name.c_str(), from.Address.c_str());
        internet_address_list_add(list, mailbox);
        g_object_unref(mailbox);
        gchar* value = internet_address_list_to_string(list, nullptr, TRUE);
        g_mime_object_set_header(GMIME_OBJECT(message.get()), "Disposition-Notification-To", value,
                                 "utf-8");
        g_free(value);
        FoldEncodedNames(GMIME_OBJECT(message.get()), "Disposition-Notification-To", list);
        g_object_unref(list);
    }

    GMimeTextPart* text = g_mime_text_part_new_with_subtype("plain");
    g_mime_text_part_set_text(text, request.Body.c_str());
    g_mime_part_set_content_encoding(
        GMIME_PART(text),
        g_mime_part_get_best_content_encoding(GMIME_PART(text), GMIME_ENCODING_CONSTRAINT_7BIT));

    if (request.Attachments.empty()) {
        g_mime_message_set_mime_part(message.get(), GMIME_OBJECT(text));
        g_object_unref(text);
    } else {
        GObjectPtr<GMimeMultipart> mixed(g_mime_multipart_new_with_subtype("mixed"));
        g_mime_multipart_add(mixed.get(), GMIME_OBJECT(text));
        g_object_unref(text);
        for (const MailAttachmentEntry& attachment : request.Attachments) {
            ULONG code = SUCCESS_SUCCESS;
            GMimeObject* part = AttachmentPart(attachment, code);
            if (!part)
                return code;
            g_mime_multipart_add(mixed.get(), part);
            g_object_unref(part);
        }
        g_mime_message_set_mime_part(message.get(), GMIME_OBJECT(mixed.get()));
    }

    const std::pair<const char*, GMimeAddressType> headers[] = {{"From", GMIME_ADDRESS_TYPE_FROM},
                                                                {"To", GMIME_ADDRESS_TYPE_TO},
                                                                {"Cc", GMIME_ADDRESS_TYPE_CC},
                                                                {"Bcc", GMIME_ADDRESS_TYPE_BCC}};
    for (const auto& [name, type] : headers)
        FoldEncodedNames(GMIME_OBJECT(message.get()), name,
                         g_mime_message_get_addresses(message.get(), type));

    GObjectPtr<GMimeStream> stream(g_mime_stream_mem_new());
    if (g_mime_object_write_to_stream(GMIME_OBJECT(message.get()), nullptr, stream.get()) < 0)
        return MAPI_E_FAILURE;
    GByteArray* bytes = g_mime_stream_mem_get_byte_array(GMIME_STREAM_MEM(stream.get()));
    output.assign(reinterpret_cast<const char*>(bytes->data), bytes->len);
    return SUCCESS_SUCCESS;
}

} // namespace qsmapi
