// libFuzzer target for the mail request and the MIME composer: any Simple MAPI message
// is either refused or becomes a message that parses, carries only our headers, each
// once, and gives back its recipients (display names word for word); its mailto URI decodes back to
// the request (each recipient as its address or "Name" <address>).
#include "ComposeRoute.h"
#include "FuzzSupport.h"
#include "MailRequest.h"
#include "MimeComposer.h"

#include <fuzzer/FuzzedDataProvider.h>
#include <gmime/gmime.h>
#include <strings.h>

#include <map>
#include <set>

namespace {

using Pairs = std::vector<std::pair<std::string, std::string>>;

// Domains compare without case (the parser gives international ones in lower case).
std::string FoldDomain(const std::string& address) {
    const size_t at = address.rfind('@');
    if (at == std::string::npos)
        return address;
    // g_utf8_strdown returns a newly allocated string, so it is copied into the result and then
    // released with g_free.
    gchar* lower = g_utf8_strdown(address.c_str() + at + 1, -1);
    std::string result = address.substr(0, at + 1) + lower;
    g_free(lower);
    return result;
}

// Blanks in a display name are folding white space in the header: a run of them may come
// back as one blank or a fold, and blanks at either end are not kept.
std::string Words(const std::string& name) {
    // Both sides of a comparison go through this function, so only the words and their order
    // count. " a \t b " gives "a b": leading blanks find out empty and are dropped, and a blank
    // after a blank adds nothing.
    std::string out;
    for (char c : name) {
        const bool blank = c == ' ' || c == '\t' || c == '\r' || c == '\n';
        if (!blank)
            out += c;
        else if (!out.empty() && out.back() != ' ')
            out += ' ';
    }
    // The loop leaves at most one blank at the end, so removing one is enough.
    if (!out.empty() && out.back() == ' ')
        out.pop_back();
    return out;
}

// Gives the parsed recipients of one kind in header order, in the same normalised form the caller
// gives the request's recipients, so the two lists compare with ==. A group address stops the run,
// since the request holds only single recipients.
Pairs Addresses(GMimeMessage* message, GMimeAddressType type) {
    Pairs result;
    InternetAddressList* list = g_mime_message_get_addresses(message, type);
    // The list may be null, and that counts as no recipients.
    for (int i = 0; list && i < internet_address_list_length(list); ++i) {
        InternetAddress* a = internet_address_list_get_address(list, i);
        FUZZ_CHECK(INTERNET_ADDRESS_IS_MAILBOX(a));
        const char* name = internet_address_get_name(a);
        // A missing name becomes an empty one, so a recipient sent without a name still compares
        // equal.
        result.emplace_back(Words(name ? name : ""), FoldDomain(internet_address_mailbox_get_addr(
                                                         INTERNET_ADDRESS_MAILBOX(a))));
    }
    return result;
}

// Decodes in a single pass and doesn't look at its own output again: "%2541" gives "%41", not "A".
// A '%' without two hex digits after it is kept as it stands.
std::string PercentDecode(const std::string& s) {
    std::string out;
    for (size_t i = 0; i < s.size(); ++i) {
        // Both digits must lie inside the string. In "%4" the test is 0 + 2 < 2, which fails, so
        // the '%' is copied as text.
        if (s[i] == '%' && i + 2 < s.size() + 0 &&
            std::isxdigit(static_cast<unsigned char>(s[i + 1])) &&
            std::isxdigit(static_cast<unsigned char>(s[i + 2]))) {
            out += static_cast<char>(std::stoi(s.substr(i + 1, 2), nullptr, 16));
            i += 2;
        } else {
            out += s[i];
        }
    }
    return out;
}

// Keeps empty parts, so "a,,b" gives three, and an empty string gives one empty part. Callers that
// mean "no entries" must test for an empty string first.
std::vector<std::string> Split(const std::string& s, char c) {
    std::vector<std::string> parts;
    size_t start = 0;
    for (;;) {
        size_t at = s.find(c, start);
        // At the last part at is npos, and at - start is then still larger than what is left, so
        // substr stops at the end of the string.
        parts.push_back(s.substr(start, at - start));
        if (at == std::string::npos)
            return parts;
        start = at + 1;
    }
}

// A recipient in the URI is its address, or "Name" <address> with a name that has
// no quote of its own.
bool IsRecipientOf(const std::string& recipient, const std::string& address) {
    if (recipient == address)
        return true;
    const std::string tail = "\" <" + address + ">";
    // The length must cover the tail, the opening quote and at least one character of name. For
    // the address a@b the tail has 7 characters, so "X" <a@b> with its 9 just passes, and the name
    // taken below is 9 - 7 - 1 = 1 character long.
    if (recipient.size() < tail.size() + 2 || recipient.front() != '"' ||
        recipient.compare(recipient.size() - tail.size(), tail.size(), tail) != 0)
        return false;
    const std::string name = recipient.substr(1, recipient.size() - tail.size() - 1);
    return name.find('"') == std::string::npos && !name.empty();
}

// Takes the URI apart independently of the code that built it and compares each field with the
// request. The URI is split at its separators before anything is decoded, so an encoded comma, '&'
// or '=' inside a value stays part of that value.
void CheckMailto(const qsmapi::MailRequest& request) {
    const std::string uri = qsmapi::MailtoUri(request);
    FUZZ_CHECK(uri.compare(0, 7, "mailto:") == 0);
    // These characters may appear in the URI only percent-encoded.
    FUZZ_CHECK(uri.find_first_of(" \r\n\"<>") == std::string::npos);
    const size_t q = uri.find('?');
    std::map<std::string, std::vector<std::string>> lists;
    const std::string to = uri.substr(7, q == std::string::npos ? std::string::npos : q - 7);
    // Split would turn an empty address part into one empty recipient, and the "to" list would
    // then exist although nobody is in it.
    if (!to.empty())
        for (const std::string& a : Split(to, ','))
            lists["to"].push_back(PercentDecode(a));
    std::string subject, body;
    if (q != std::string::npos) {
        for (const std::string& pair : Split(uri.substr(q + 1), '&')) {
            const size_t eq = pair.find('=');
            FUZZ_CHECK(eq != std::string::npos);
            const std::string key = pair.substr(0, eq), value = pair.substr(eq + 1);
            if (key == "subject")
                subject = PercentDecode(value);
            else if (key == "body")
                body = PercentDecode(value);
            else
                for (const std::string& a : Split(value, ','))
                    lists[key].push_back(PercentDecode(a));
        }
    }
    // A class other than CC or BCC is expected among the "to" recipients. Only classes that occur
    // get an entry, just as lists holds only the fields found in the URI.
    std::map<std::string, std::vector<std::string>> expected;
    for (const auto& r : request.Recipients)
        expected[r.RecipClass == MAPI_CC    ? "cc"
                 : r.RecipClass == MAPI_BCC ? "bcc"
                                            : "to"]
            .push_back(r.Address);
    // Must come before the loop, because lists[key] adds an empty entry for a missing key. A key
    // the request doesn't call for also shows up, either here or as a missing list below.
    FUZZ_CHECK(lists.size() == expected.size());
    for (const auto& [key, addresses] : expected) {
        const std::vector<std::string>& got = lists[key];
        FUZZ_CHECK(got.size() == addresses.size());
        // Compared by position, so recipients must keep the request's order within their class.
        for (size_t i = 0; i < got.size(); ++i)
            FUZZ_CHECK(IsRecipientOf(got[i], addresses[i]));
    }
    FUZZ_CHECK(subject == request.Subject);
    // The URI carries line breaks as CR LF, while the request's body has bare LF: "a\nb" is
    // expected back as "a\r\nb".
    std::string crlf;
    for (char c : request.Body)
        crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
    FUZZ_CHECK(body == crlf);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // The fuzzer calls this function many times in one process; the static makes the library start
    // up on the first call only.
    static const bool init = [] {
        g_mime_init();
        return true;
    }();
    (void)init;
    FuzzedDataProvider input(data, size);
    std::vector<std::string> strings;
    std::vector<MapiRecipDesc> recips(input.ConsumeIntegralInRange<size_t>(0, 4));
    // The MAPI structures point into these strings, so the vector must never reallocate: moving a
    // short string moves its characters too. Two strings for each recipient plus two for the
    // originator, the subject and the body make 12 for four recipients. Anyone adding a string
    // must raise this number.
    strings.reserve(2 * recips.size() + 4);
    for (MapiRecipDesc& r : recips) {
        r = MapiRecipDesc{};
        // Reaches beyond To, Cc and Bcc on both sides, so classes that are no ordinary recipient
        // are tried as well.
        r.ulRecipClass = input.ConsumeIntegralInRange<ULONG>(0, 4);
        strings.push_back(input.ConsumeRandomLengthString(48));
        r.lpszName = strings.back().data();
        strings.push_back(input.ConsumeRandomLengthString(48));
        // The address may be absent, which leaves the name as the only thing to go by.
        r.lpszAddress = input.ConsumeBool() ? strings.back().data() : nullptr;
    }
    MapiRecipDesc originator{};
    strings.push_back(input.ConsumeRandomLengthString(32));
    originator.lpszName = strings.back().data();
    strings.push_back(input.ConsumeRandomLengthString(32));
    originator.lpszAddress = strings.back().data();
    MapiMessage message{};
    strings.push_back(input.ConsumeRandomLengthString(120));
    message.lpszSubject = strings.back().data();
    // Takes all the input that is left, so it has to be the last value drawn.
    strings.push_back(input.ConsumeRemainingBytesAsString());
    message.lpszNoteText = strings.back().data();
    message.nRecipCount = ULONG(recips.size());
    message.lpRecips = recips.empty() ? nullptr : recips.data();
    message.lpOriginator = &originator;
    message.flFlags = MAPI_RECEIPT_REQUESTED;

    qsmapi::MailRequest request;
    // A refusal is a valid outcome, and there is nothing more to compare.
    if (qsmapi::ReadMailRequest(&message, request) != SUCCESS_SUCCESS)
        return 0;
    // Runs before the MIME message is built, so requests the composer refuses still have their URI
    // checked.
    CheckMailto(request);
    const qsmapi::Mailbox from{request.OriginatorName, request.OriginatorAddress};
    std::string text;
    const ULONG code = qsmapi::BuildMimeMessage(request, from, text);
    if (code != SUCCESS_SUCCESS) {
        // Once a request has been read, bad recipients are the only reason accepted for not
        // composing it.
        FUZZ_CHECK(code == MAPI_E_INVALID_RECIPS);
        return 0;
    }

    GMimeStream* stream = g_mime_stream_mem_new_with_buffer(text.data(), text.size());
    GMimeParser* parser = g_mime_parser_new_with_stream(stream);
    GMimeMessage* parsed = g_mime_parser_construct_message(parser, nullptr);
    FUZZ_CHECK(parsed);
    static const std::set<std::string> ours = {"from",
                                               "to",
                                               "cc",
                                               "bcc",
                                               "subject",
                                               "date",
                                               "message-id",
                                               "mime-version",
                                               "content-type",
                                               "content-transfer-encoding",
                                               "disposition-notification-to"};
    std::set<std::string> seen;
    GMimeHeaderList* headers = g_mime_object_get_header_list(GMIME_OBJECT(parsed));
    for (int i = 0; i < g_mime_header_list_get_count(headers); ++i) {
        std::string name = g_mime_header_get_name(g_mime_header_list_get_header_at(headers, i));
        // Header names don't depend on case. The cast is needed because tolower is undefined for
        // negative char values.
        for (char& c : name)
            c = char(std::tolower(static_cast<unsigned char>(c)));
        // A line break that slipped from a subject or a name into the header block would appear
        // here as a foreign header, or below as a repeated one.
        FUZZ_CHECK(ours.count(name) == 1);
        FUZZ_CHECK(seen.insert(name).second);
    }
    // Grouped by class in request order, and normalised with the same two functions as the parsed
    // side.
    std::map<ULONG, Pairs> expected;
    for (const auto& r : request.Recipients)
        expected[r.RecipClass].emplace_back(Words(r.Name), FoldDomain(r.Address));
    const std::pair<GMimeAddressType, ULONG> classes[] = {{GMIME_ADDRESS_TYPE_TO, MAPI_TO},
                                                          {GMIME_ADDRESS_TYPE_CC, MAPI_CC},
                                                          {GMIME_ADDRESS_TYPE_BCC, MAPI_BCC}};
    for (const auto& [type, recipClass] : classes) {
        // FUZZ_CHECK aborts with only the condition's text, so both lists and the header block are
        // printed before it runs. A class without recipients gets an empty list from expected, so
        // a recipient nobody asked for is caught too.
        if (Addresses(parsed, type) != expected[recipClass]) {
            for (const auto& [name, address] : Addresses(parsed, type))
                std::fprintf(stderr, "parsed   [%s] <%s>\n", name.c_str(), address.c_str());
            for (const auto& [name, address] : expected[recipClass])
                std::fprintf(stderr, "expected [%s] <%s>\n", name.c_str(), address.c_str());
            std::fprintf(stderr, "%s\n", text.substr(0, text.find("\n\n")).c_str());
        }
        FUZZ_CHECK(Addresses(parsed, type) == expected[recipClass]);
    }
    // The run goes on in the same process, so objects not released here would pile up from input
    // to input.
    g_object_unref(parsed);
    g_object_unref(parser);
    g_object_unref(stream);
    return 0;
}
