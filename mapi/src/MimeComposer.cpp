#include "MimeComposer.h"

#include "File.h"

#include <gmime/gmime.h>

#include <QMimeDatabase>
#include <QMimeType>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <memory>
#include <mutex>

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

// The name as "Q" encoded words of at most 75 characters each (the first at most
// `firstWord`, to leave room for the header's name), cut between characters, one per
// line of the folded header. (Base64 words would need padding in the middle, which
// some readers join wrongly.)
std::string EncodedWords(const std::string& name, size_t firstWord = 75) {
    static const char hex[] = "0123456789ABCDEF";
    constexpr size_t kFrame = 12; // "=?utf-8?q?" and "?="
    std::string out, word;
    size_t payload = firstWord - kFrame;
    auto flush = [&] {
        if (!out.empty())
            out += "\n ";
        out += "=?utf-8?q?" + word + "?=";
        word.clear();
        payload = 75 - kFrame;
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

std::string DisplayName(const char* name) {
    if (!name || !*name)
        return {};
    if (LooksEncoded(name))
        return EncodedWords(name);
    gchar* phrase = g_mime_utils_header_encode_phrase(nullptr, name, "utf-8");
    std::string result = phrase ? phrase : "";
    g_free(phrase);
    return result;
}

// The raw (folded) value of an address header, one mailbox per line.
std::string RawAddressValue(InternetAddressList* list) {
    std::string value;
    const int count = list ? internet_address_list_length(list) : 0;
    for (int i = 0; i < count; ++i) {
        InternetAddress* address = internet_address_list_get_address(list, i);
        if (!INTERNET_ADDRESS_IS_MAILBOX(address))
            continue;
        const char* addr = internet_address_mailbox_get_addr(INTERNET_ADDRESS_MAILBOX(address));
        const std::string name = DisplayName(internet_address_get_name(address));
        if (!value.empty())
            value += ",\n";
        value += ' ';
        value += name.empty() ? std::string(addr) : name + " <" + addr + ">";
    }
    return value + "\n";
}

bool AnyNameLooksEncoded(InternetAddressList* list) {
    const int count = list ? internet_address_list_length(list) : 0;
    for (int i = 0; i < count; ++i) {
        const char* name = internet_address_get_name(internet_address_list_get_address(list, i));
        if (name && LooksEncoded(name))
            return true;
    }
    return false;
}

// Rewrites an address header whose display names GMime would leave looking encoded.
void EncodeLookalikeNames(GMimeObject* object, const char* header, InternetAddressList* list) {
    if (!AnyNameLooksEncoded(list))
        return;
    GMimeHeader* h = g_mime_header_list_get_header(g_mime_object_get_header_list(object), header);
    if (h)
        g_mime_header_set_raw_value(h, RawAddressValue(list).c_str());
}

bool IsAscii(const std::string& text) {
    for (unsigned char c : text)
        if (c >= 0x80 || c < 0x20)
            return false;
    return true;
}

// RFC 2231 extended value: UTF-8'' and the name percent-encoded but for the characters of a
// token (RFC 2045's attribute-char).
std::string ExtendedValue(const std::string& text) {
    return "UTF-8''" + PercentEncode(text, "!#$&+^`|");
}

// The attachment's name as mainstream mail programs write it: RFC 2231
// (filename*=) for readers that follow the standard, and RFC 2047 encoded
// words in Content-Type name= and Content-Disposition filename= for older
// readers, which would otherwise show a non-ASCII name garbled or not at all.
void SetAttachmentName(GMimePart* part, const std::string& name) {
    if (IsAscii(name)) {
        g_mime_object_set_disposition(GMIME_OBJECT(part), GMIME_DISPOSITION_ATTACHMENT);
        g_mime_part_set_filename(part, name.c_str());
        return;
    }
    gchar* encoded = g_mime_utils_header_encode_text(nullptr, name.c_str(), "utf-8");
    std::string quoted;
    for (const char* c = encoded; *c; ++c) {
        if (*c == '"' || *c == '\\')
            quoted += '\\';
        quoted += *c;
    }
    g_free(encoded);
    // GMime keeps both parameters of a parsed header and writes each in the
    // encoding it was read in.
    std::string disposition =
        "attachment; filename=\"" + quoted + "\"; filename*=" + ExtendedValue(name);
    g_mime_object_set_header(GMIME_OBJECT(part), "Content-Disposition", disposition.c_str(),
                             nullptr);
    GMimeContentType* type = g_mime_object_get_content_type(GMIME_OBJECT(part));
    g_mime_content_type_set_parameter(type, "name", name.c_str());
    GMimeParam* param =
        g_mime_param_list_get_parameter(g_mime_content_type_get_parameters(type), "name");
    if (param)
        g_mime_param_set_encoding_method(param, GMIME_PARAM_ENCODING_METHOD_RFC2047);
}

GMimeObject* AttachmentPart(const MailAttachmentEntry& attachment, ULONG& code) {
    std::string data;
    if (!ReadWholeFile(attachment.Path.c_str(), data)) {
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
    SetAttachmentName(part, attachment.Name);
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
        EncodeLookalikeNames(GMIME_OBJECT(message.get()), "Disposition-Notification-To", list);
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
        EncodeLookalikeNames(GMIME_OBJECT(message.get()), name,
                             g_mime_message_get_addresses(message.get(), type));

    GObjectPtr<GMimeStream> stream(g_mime_stream_mem_new());
    if (g_mime_object_write_to_stream(GMIME_OBJECT(message.get()), nullptr, stream.get()) < 0)
        return MAPI_E_FAILURE;
    GByteArray* bytes = g_mime_stream_mem_get_byte_array(GMIME_STREAM_MEM(stream.get()));
    output.assign(reinterpret_cast<const char*>(bytes->data), bytes->len);
    return SUCCESS_SUCCESS;
}

} // namespace qsmapi
