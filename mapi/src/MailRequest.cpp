/*
 * Turns a caller's C-style message into owned strings and stops at the first problem with its
 * result code. ReadMailRequest drives the rest: texts go through HeaderText or BodyText, which
 * both repair the UTF-8 first, and addresses go through RecipientAddress and must then pass
 * IsPlainAddress. Attachments are probed on disk and named by AttachmentName, while their content
 * stays in the caller's files. After a failure the request holds whatever was filled in before it,
 * so it is meaningful only with SUCCESS_SUCCESS.
 */
#include "MailRequest.h"

#include <fcntl.h>
#include <glib.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>

namespace qsmapi {
namespace {

std::string ValidUtf8(const char* text) {
    if (!text)
        return {};
    // Invalid bytes become U+FFFD, so the result can be longer than the input. GLib hands back a
    // new string that must go to g_free.
    gchar* valid = g_utf8_make_valid(text, -1);
    std::string result(valid);
    g_free(valid);
    return result;
}

std::string Trim(const std::string& s) {
    size_t b = s.find_first_not_of(" \t");
    // Blank text ends here, because substr would throw on a start of npos.
    if (b == std::string::npos)
        return {};
    size_t e = s.find_last_not_of(" \t");
    return s.substr(b, e - b + 1);
}

// RFC 5321 caps a path, angle brackets included, at 256 octets.
constexpr size_t kMaxAddressLength = 254;

// A dot-atom of RFC 5322 (UTF-8 allowed, RFC 6532): no empty part between dots.
bool IsDotAtom(std::string_view s) {
    if (s.empty() || s.front() == '.' || s.back() == '.' || s.find("..") != std::string_view::npos)
        return false;
    // Bytes from 0x80 up pass unchecked; IsPlainAddress has already established that they form
    // valid UTF-8.
    for (unsigned char c : s)
        if (c < 0x80 && !std::isalnum(c) &&
            std::string_view("!#$%&'*+-/=?^_`{|}~.").find(char(c)) == std::string_view::npos)
            return false;
    return true;
}

} // namespace

bool IsPlainAddress(const std::string& address) {
    if (address.empty() || address.front() == '-' || address.size() > kMaxAddressLength)
        return false;
    // Exactly one '@' with something on both sides: "a@b" passes, while "@b", "a@" and "a@b@c" do
    // not.
    size_t at = address.find('@');
    if (at == std::string::npos || at == 0 || at + 1 == address.size() ||
        address.find('@', at + 1) != std::string::npos)
        return false;
    // Must come before the normalization below, which needs valid UTF-8.
    if (!g_utf8_validate(address.data(), static_cast<gssize>(address.size()), nullptr))
        return false;
    // Compatibility forms count as what they stand for: an international domain is mapped
    // that way when the address is written (a full-width comma becomes a comma), so a
    // full-width separator would split one recipient into two.
    gchar* folded =
        g_utf8_normalize(address.data(), static_cast<gssize>(address.size()), G_NORMALIZE_NFKC);
    if (!folded)
        return false;
    const std::string compatible(folded);
    g_free(folded);
    // Searching byte by byte works on UTF-8, since the bytes of a multi-byte character are all
    // 0x80 or above and cannot match an ASCII separator.
    for (const std::string* form : {&address, &compatible}) {
        for (unsigned char c : *form) {
            if (c <= 0x20 || c == 0x7F)
                return false;
            if (std::string_view("<>()[],;:\"\\").find(static_cast<char>(c)) !=
                std::string_view::npos)
                return false;
        }
    }
    // Folding may create a second '@' or move the first. A full-width letter before it shrinks
    // from three bytes to one, so the '@' goes from offset 3 to 1 and the address is refused.
    if (compatible.find('@') != at || compatible.find('@', at + 1) != std::string::npos)
        return false;
    return IsDotAtom(std::string_view(address).substr(0, at)) &&
           IsDotAtom(std::string_view(address).substr(at + 1));
}

std::string RecipientAddress(const char* name, const char* address) {
    std::string a = Trim(address ? std::string(address) : std::string());
    // The prefix matches in any case, and the second trim lets "smtp: a@b" give "a@b".
    if (a.size() >= 5 && strncasecmp(a.c_str(), "SMTP:", 5) == 0)
        a = Trim(a.substr(5));
    // A name that is no address leaves the result empty. An address that was given is returned
    // unchecked, so callers still have to run IsPlainAddress on it.
    if (a.empty() && name && IsPlainAddress(Trim(name)))
        a = Trim(name);
    return a;
}

std::string PercentEncode(const std::string& text, const char* keep) {
    // FALSE has non-ASCII characters encoded byte by byte too.
    gchar* escaped = g_uri_escape_string(text.c_str(), keep, FALSE);
    std::string result(escaped);
    g_free(escaped);
    return result;
}

std::string HeaderText(const char* text) {
    std::string result = ValidUtf8(text);
    for (char& c : result) {
        unsigned char u = static_cast<unsigned char>(c);
        // A line break left in the text could start a new header. Bytes are replaced one for one,
        // so CR LF becomes two spaces.
        if (u < 0x20 || u == 0x7F)
            c = ' ';
    }
    return result;
}

std::string BodyText(const char* text) {
    std::string valid = ValidUtf8(text);
    std::string result;
    result.reserve(valid.size());
    for (size_t i = 0; i < valid.size(); ++i) {
        // CR LF gives one line feed and so does a lone CR: "a\r\nb\rc" becomes "a\nb\nc".
        if (valid[i] == '\r') {
            result += '\n';
            if (i + 1 < valid.size() && valid[i + 1] == '\n')
                ++i;
        } else {
            result += valid[i];
        }
    }
    return result;
}

std::string AttachmentName(const char* path, const char* fileName) {
    std::string name = fileName ? std::string(fileName) : std::string();
    // Folders are cut at '/' only: a backslash is a character of a file name here, and a
    // name such as "a\b.jpg" keeps it.
    auto lastPart = [](std::string s) {
        // Trailing slashes go first, so "docs/" gives "docs" and not an empty name; "/" alone
        // gives an empty one.
        while (!s.empty() && s.back() == '/')
            s.pop_back();
        size_t slash = s.rfind('/');
        return slash == std::string::npos ? s : s.substr(slash + 1);
    };
    name = lastPart(name);
    if (name.empty() || name == "." || name == "..")
        name = lastPart(path ? std::string(path) : std::string());
    name = HeaderText(name.c_str());
    // Reached when the path yields no usable name either, as with "/" or a null path.
    if (name.empty() || name == "." || name == "..")
        name = "attachment";
    return name;
}

ULONG ReadMailRequest(const MapiMessage* message, MailRequest& request) {
    if (!message)
        return MAPI_E_INVALID_MESSAGE;
    // Clears what an earlier use left, since the loops below only append.
    request = MailRequest{};
    request.Subject = HeaderText(message->lpszSubject);
    request.Body = BodyText(message->lpszNoteText);
    request.ReceiptRequested = (message->flFlags & MAPI_RECEIPT_REQUESTED) != 0;
    if (message->lpOriginator) {
        request.OriginatorName = HeaderText(message->lpOriginator->lpszName);
        request.OriginatorAddress =
            RecipientAddress(message->lpOriginator->lpszName, message->lpOriginator->lpszAddress);
        // An originator without an address is accepted with the field left empty; only a malformed
        // address fails the message.
        if (!request.OriginatorAddress.empty() && !IsPlainAddress(request.OriginatorAddress))
            return MAPI_E_INVALID_RECIPS;
    }

    // A null array is fine as long as the count is zero.
    if (message->nRecipCount && !message->lpRecips)
        return MAPI_E_INVALID_RECIPS;
    for (ULONG i = 0; i < message->nRecipCount; ++i) {
        const MapiRecipDesc& r = message->lpRecips[i];
        if (r.ulRecipClass != MAPI_TO && r.ulRecipClass != MAPI_CC && r.ulRecipClass != MAPI_BCC)
            return MAPI_E_BAD_RECIPTYPE;
        MailRecipientEntry entry;
        entry.RecipClass = r.ulRecipClass;
        entry.Address = RecipientAddress(r.lpszName, r.lpszAddress);
        // Tested before IsPlainAddress, which also refuses empty text and would turn this into the
        // other result code.
        if (entry.Address.empty())
            return MAPI_E_UNKNOWN_RECIPIENT;
        if (!IsPlainAddress(entry.Address))
            return MAPI_E_INVALID_RECIPS;
        entry.Name = Trim(HeaderText(r.lpszName));
        // A recipient known only by an address in its name field would otherwise carry it twice.
        if (entry.Name == entry.Address)
            entry.Name.clear();
        request.Recipients.push_back(std::move(entry));
    }

    if (message->nFileCount && !message->lpFiles)
        return MAPI_E_ATTACHMENT_NOT_FOUND;
    for (ULONG i = 0; i < message->nFileCount; ++i) {
        const MapiFileDesc& f = message->lpFiles[i];
        if (!f.lpszPathName || !*f.lpszPathName)
            return MAPI_E_ATTACHMENT_NOT_FOUND;
        struct stat st {};
        // stat follows symbolic links, so a link to a regular file passes. Checking the type
        // before open matters because opening a FIFO for reading can block.
        if (stat(f.lpszPathName, &st) != 0 || !S_ISREG(st.st_mode))
            return MAPI_E_ATTACHMENT_NOT_FOUND;
        // Opened only to learn whether it can be read; the request keeps the path, not the
        // descriptor.
        int fd = open(f.lpszPathName, O_RDONLY | O_CLOEXEC);
        if (fd < 0)
            return MAPI_E_ATTACHMENT_OPEN_FAILURE;
        close(fd);
        request.Attachments.push_back(
            {f.lpszPathName, AttachmentName(f.lpszPathName, f.lpszFileName)});
    }
    return SUCCESS_SUCCESS;
}

} // namespace qsmapi
