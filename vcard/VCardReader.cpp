/*
 * Turns vCard data into contacts with a name, categories and email addresses. LoadVCardContacts
 * gathers the files and passes the bytes of each to ParseVCards, which brings UTF-16 to UTF-8,
 * cuts the text into physical lines and joins them into logical ones. ParseLine splits a logical
 * line into a Property, and Apply decodes its value and stores it in the CardBuilder of the open
 * card. END:VCARD calls Finish, which chooses the name and orders the addresses. Charset
 * conversion happens per value, since a card may label each one differently.
 */
#include "vcard/VCardReader.h"

#include "File.h"

#include <glib.h>
#include <strings.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <system_error>

namespace qsvcard {
namespace {

// Changes ASCII letters only, whatever the locale, so the bytes of multibyte text pass through
// unharmed.
std::string Upper(std::string_view s) {
    std::string r(s);
    for (char& c : r)
        c = static_cast<char>(g_ascii_toupper(c));
    return r;
}

struct Property {
    std::string Name; // upper case, group removed
    std::vector<std::pair<std::string, std::string>>
        Params;        // upper-case names; bare 2.1 values have name ""
    std::string Value; // raw
    // The value must be given in upper case. Asking for TYPE also matches bare values, so both
    // "TEL;HOME" and "TEL;TYPE=home" answer to TYPE and HOME.
    bool Has(std::string_view name, std::string_view value) const {
        for (const auto& [n, v] : Params) {
            if ((n == name || (n.empty() && name == "TYPE")) && Upper(v) == value)
                return true;
        }
        return false;
    }
    // The first match in its original case. A bare value has no name and is not found by the name
    // it would have had, which is why Apply also looks for a bare QUOTED-PRINTABLE.
    std::optional<std::string> Get(std::string_view name) const {
        for (const auto& [n, v] : Params)
            if (n == name)
                return v;
        return std::nullopt;
    }
};

// Splits "group.NAME;p=v;p2="x:y":value" at the first colon outside quotes.
std::optional<Property> ParseLine(std::string_view line) {
    size_t colon = std::string_view::npos;
    bool quoted = false;
    for (size_t i = 0; i < line.size(); ++i) {
        if (line[i] == '"')
            quoted = !quoted;
        else if (line[i] == ':' && !quoted) {
            colon = i;
            break;
        }
    }
    if (colon == std::string_view::npos)
        return std::nullopt;
    Property p;
    p.Value = std::string(line.substr(colon + 1));
    std::string_view head = line.substr(0, colon);

    std::vector<std::string> parts;
    std::string current;
    quoted = false;
    for (char c : head) {
        // The quote toggles the state but stays in the part, because the loop over the values
        // below needs it again to tell a separating comma from a quoted one.
        if (c == '"')
            quoted = !quoted;
        if (c == ';' && !quoted) {
            parts.push_back(current);
            current.clear();
        } else {
            current += c;
        }
    }
    parts.push_back(current);

    // Everything up to the last dot is the group: "item1.EMAIL" becomes "EMAIL".
    std::string name = parts[0];
    if (size_t dot = name.rfind('.'); dot != std::string::npos)
        name = name.substr(dot + 1);
    p.Name = Upper(name);
    for (size_t i = 1; i < parts.size(); ++i) {
        const std::string& part = parts[i];
        size_t eq = part.find('=');
        std::string pname = eq == std::string::npos ? std::string() : Upper(part.substr(0, eq));
        std::string pvalue = eq == std::string::npos ? part : part.substr(eq + 1);
        // A parameter may list several values: TYPE=work,pref or TYPE="work,pref".
        std::string item;
        bool inQuotes = false;
        // Adds one entry per value under the same name: "TYPE=work,pref" gives (TYPE, work) and
        // (TYPE, pref). An empty value is stored too.
        auto flush = [&] {
            p.Params.emplace_back(pname, item);
            item.clear();
        };
        for (char c : pvalue) {
            if (c == '"')
                inQuotes = !inQuotes;
            else if (c == ',' && !inQuotes)
                flush();
            else
                item += c;
        }
        flush();
    }
    return p;
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    c = static_cast<char>(g_ascii_toupper(c));
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// An '=' without two hex digits after it is kept as it stands rather than dropped. "=41=4" gives
// "A=4".
std::string DecodeQuotedPrintable(std::string_view s) {
    std::string out;
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '=' && i + 2 < s.size()) {
            int hi = HexDigit(s[i + 1]), lo = HexDigit(s[i + 2]);
            if (hi >= 0 && lo >= 0) {
                out += static_cast<char>(hi * 16 + lo);
                i += 2;
                continue;
            }
        }
        out += s[i];
    }
    return out;
}

// Tries in turn the labelled charset, the bytes as UTF-8, and CP932; if none fits, the invalid
// parts are replaced. The result is thus UTF-8 in each case. A wrong or unknown label does not
// lose the text, it only leads on to the next step.
std::string ToUtf8(const std::string& bytes, const std::optional<std::string>& charset) {
    auto convert = [&](const char* from) -> std::optional<std::string> {
        gsize written = 0;
        gchar* converted = g_convert(bytes.data(), static_cast<gssize>(bytes.size()), "UTF-8", from,
                                     nullptr, &written, nullptr);
        if (!converted)
            return std::nullopt;
        std::string result(converted, written);
        g_free(converted);
        return result;
    };
    if (charset && !charset->empty() && Upper(*charset) != "UTF-8") {
        if (auto r = convert(charset->c_str()))
            return *r;
    }
    if (g_utf8_validate(bytes.data(), static_cast<gssize>(bytes.size()), nullptr))
        return bytes;
    // Unlabelled 8-bit text from older Japanese address books.
    if (auto r = convert("CP932"))
        return *r;
    gchar* valid = g_utf8_make_valid(bytes.data(), static_cast<gssize>(bytes.size()));
    std::string result(valid);
    g_free(valid);
    return result;
}

// Splits a structured value at unescaped semicolons and removes the
// backslash escapes of each component.
std::vector<std::string> Components(const std::string& value, bool structured) {
    // The result has at least one element, even for an empty value, so callers may read [0]
    // directly.
    std::vector<std::string> result;
    std::string current;
    for (size_t i = 0; i < value.size(); ++i) {
        char c = value[i];
        // A backslash makes the next character plain text, except that n and N stand for a line
        // break: "a\;b;c" gives "a;b" and "c". A lone backslash at the very end is kept.
        if (c == '\\' && i + 1 < value.size()) {
            char n = value[++i];
            current += (n == 'n' || n == 'N') ? '\n' : n;
        } else if (c == ';' && structured) {
            result.push_back(current);
            current.clear();
        } else {
            current += c;
        }
    }
    result.push_back(current);
    return result;
}

std::string Trimmed(std::string s) {
    const char* space = " \t\r\n";
    size_t b = s.find_first_not_of(space);
    if (b == std::string::npos)
        return {};
    return s.substr(b, s.find_last_not_of(space) - b + 1);
}

bool HasNonAscii(const std::string& s) {
    return std::any_of(s.begin(), s.end(),
                       [](char c) { return static_cast<unsigned char>(c) >= 0x80; });
}

// Collects the properties of one card in whatever order they come. The choices that depend on
// several of them wait for Finish.
struct CardBuilder {
    std::string FormattedName, Family, Given, Organization;
    std::vector<std::string> Categories;
    std::vector<std::pair<int, std::string>>
        Emails; // (preference rank, address); 1 is the most preferred

    VCardContact Finish() const {
        VCardContact c;
        c.Name = FormattedName;
        // Without a formatted name one is built from the parts, family name first if either
        // contains non-ASCII characters, as in Japanese, otherwise given name first: "Smith" and
        // "John" become "John Smith". Trimming removes the blank left by a missing part. The
        // organization is the last resort.
        if (c.Name.empty()) {
            if (HasNonAscii(Family) || HasNonAscii(Given))
                c.Name = Trimmed(Family + " " + Given);
            else
                c.Name = Trimmed(Given + " " + Family);
        }
        if (c.Name.empty())
            c.Name = Organization;
        // Names are shown on one line and passed on as C strings.
        for (char& ch : c.Name)
            if (static_cast<unsigned char>(ch) < 0x20 || ch == 0x7F)
                ch = ' ';
        for (const std::string& category : Categories) {
            std::string line = category;
            for (char& ch : line)
                if (static_cast<unsigned char>(ch) < 0x20 || ch == 0x7F)
                    ch = ' ';
            c.Categories.push_back(line);
        }
        auto ranked = Emails;
        // Stable, so addresses of equal rank stay in the order of the card: ranks 101, 1, 101 come
        // out as the second, the first, the third.
        std::stable_sort(ranked.begin(), ranked.end(),
                         [](const auto& a, const auto& b) { return a.first < b.first; });
        for (const auto& entry : ranked) {
            const std::string& address = entry.second;
            // An address containing a space or a control character is left out altogether, not
            // repaired.
            bool usable = std::none_of(address.begin(), address.end(), [](char ch) {
                return static_cast<unsigned char>(ch) <= 0x20 || ch == 0x7F;
            });
            if (usable)
                c.Emails.push_back(address);
        }
        return c;
    }
};

void Apply(const Property& p, CardBuilder& card) {
    std::string raw = p.Value;
    std::optional<std::string> encoding = p.Get("ENCODING");
    if ((encoding && Upper(*encoding).starts_with("QUOTED-PRINTABLE")) ||
        p.Has("", "QUOTED-PRINTABLE") || (encoding && Upper(*encoding) == "QP"))
        raw = DecodeQuotedPrintable(raw);
    // Conversion must come before any splitting: in CP932 the second byte of a character can equal
    // a backslash, and Components would take it for an escape.
    std::string value = ToUtf8(raw, p.Get("CHARSET"));

    if (p.Name == "FN") {
        card.FormattedName = Trimmed(Components(value, false)[0]);
    } else if (p.Name == "N") {
        auto parts = Components(value, true);
        card.Family = Trimmed(parts[0]);
        card.Given = parts.size() > 1 ? Trimmed(parts[1]) : std::string();
    } else if (p.Name == "ORG") {
        card.Organization = Trimmed(Components(value, true)[0]);
    } else if (p.Name == "CATEGORIES") {
        // A list separated by unescaped commas.
        std::string item;
        // Runs one step past the end, so that the last category is stored like the others.
        for (size_t i = 0; i <= value.size(); ++i) {
            if (i == value.size() || value[i] == ',') {
                if (std::string name = Trimmed(Components(item, false)[0]); !name.empty())
                    card.Categories.push_back(name);
                item.clear();
            } else if (value[i] == '\\' && i + 1 < value.size()) {
                // The escape is copied whole and resolved later by Components. This way "a\,b,c"
                // splits into "a,b" and "c". Empty categories are dropped.
                item += value[i];
                item += value[++i];
            } else {
                item += value[i];
            }
        }
    } else if (p.Name == "EMAIL") {
        std::string address = Trimmed(Components(value, false)[0]);
        if (address.size() > 7 && g_ascii_strncasecmp(address.c_str(), "mailto:", 7) == 0)
            address = address.substr(7);
        if (address.empty())
            return;
        // 2.1 and 3.0 mark the preferred address with a PREF type; 4.0 ranks
        // addresses with PREF=1 (most preferred) to 100.
        int rank = 101;
        if (p.Has("TYPE", "PREF"))
            rank = 1;
        // A numeric PREF overrides the type. It is held within 1 to 100, so text that is no number
        // counts as 1, and any ranked address sorts before the unmarked ones at 101.
        if (auto pref = p.Get("PREF"))
            rank = std::clamp(std::atoi(pref->c_str()), 1, 100);
        card.Emails.emplace_back(rank, address);
    }
}

// Needs at least the two bytes of the byte order mark, which choose the byte order and are not
// converted. Text that does not convert gives an empty string, and so no contacts.
std::string FromUtf16(std::string_view data) {
    const char* from = static_cast<unsigned char>(data[0]) == 0xFF ? "UTF-16LE" : "UTF-16BE";
    gsize written = 0;
    gchar* converted = g_convert(data.data() + 2, static_cast<gssize>(data.size() - 2), "UTF-8",
                                 from, nullptr, &written, nullptr);
    if (!converted)
        return {};
    std::string result(converted, written);
    g_free(converted);
    return result;
}

} // namespace

std::vector<VCardContact> ParseVCards(std::string_view data) {
    // Declared at function level because data, and later every entry of lines, points into it.
    std::string converted;
    if (data.size() >= 2 && ((static_cast<unsigned char>(data[0]) == 0xFF &&
                              static_cast<unsigned char>(data[1]) == 0xFE) ||
                             (static_cast<unsigned char>(data[0]) == 0xFE &&
                              static_cast<unsigned char>(data[1]) == 0xFF))) {
        converted = FromUtf16(data);
        data = converted;
    }
    if (data.starts_with("\xEF\xBB\xBF"))
        data.remove_prefix(3);

    // Physical lines, whatever the line ends.
    std::vector<std::string_view> lines;
    size_t start = 0;
    for (size_t i = 0; i < data.size(); ++i) {
        if (data[i] == '\r' || data[i] == '\n') {
            lines.push_back(data.substr(start, i - start));
            // CR LF counts as one line end; a lone CR or LF counts as well.
            if (data[i] == '\r' && i + 1 < data.size() && data[i + 1] == '\n')
                ++i;
            start = i + 1;
        }
    }
    if (start < data.size())
        lines.push_back(data.substr(start));

    std::vector<VCardContact> contacts;
    std::optional<CardBuilder> card;
    int depth = 0;
    bool version21 = false;

    // Takes one complete logical line. Lines without a colon, and lines outside a card, have no
    // effect.
    auto handle = [&](const std::string& logical) {
        auto p = ParseLine(logical);
        if (!p)
            return;
        std::string value = Upper(Trimmed(p->Value));
        if (p->Name == "BEGIN" && value == "VCARD") {
            // Counts nesting: a card inside another, as 2.1 allows, raises the depth to 2, and its
            // properties are skipped so that they cannot overwrite those of the outer card.
            if (depth++ == 0) {
                card.emplace();
                version21 = false;
            }
        } else if (p->Name == "END" && value == "VCARD") {
            // An END without a BEGIN is ignored, and only the END of the outermost card yields a
            // contact. A card that is never closed yields none.
            if (depth > 0 && --depth == 0 && card) {
                contacts.push_back(card->Finish());
                card.reset();
            }
        } else if (depth == 1 && card) {
            // Takes effect for the lines that follow, as the version decides how folded lines are
            // joined.
            if (p->Name == "VERSION")
                version21 = value == "2.1";
            else
                Apply(*p, *card);
        }
    };

    std::string logical;
    bool have = false;
    for (size_t i = 0; i < lines.size(); ++i) {
        std::string_view line = lines[i];
        // A logical line is handled only when the next one begins, since until then a continuation
        // may still be added to it.
        if (have && !line.empty() && (line[0] == ' ' || line[0] == '\t')) {
            // Folded continuation: 3.0 and 4.0 drop the fold's white space, 2.1 keeps it.
            logical.append(version21 ? line : line.substr(1));
            continue;
        }
        if (have)
            handle(logical);
        logical.assign(line);
        have = true;
        // A quoted-printable value ending in '=' continues on the next line (soft line break).
        auto colon = logical.find(':');
        // Looks only at the part before the colon, so the words in a value do not count.
        // "NOTE;QUOTED-PRINTABLE:ab=" followed by "cd" becomes "...:abcd". The lines taken here
        // are skipped by the outer loop, and their leading blanks are kept.
        while (colon != std::string::npos &&
               Upper(logical.substr(0, colon)).find("QUOTED-PRINTABLE") != std::string::npos &&
               !logical.empty() && logical.back() == '=' && i + 1 < lines.size()) {
            logical.pop_back();
            std::string_view next = lines[++i];
            logical.append(next);
        }
    }
    // The last logical line has no successor to trigger it.
    if (have)
        handle(logical);
    return contacts;
}

// Accepts a single file of any extension, or a directory, searched with its subdirectories for
// .vcf and .vcard files in either case. Contacts are appended to those already there. The first
// file that cannot be read ends the work with false, and what was added before it stays.
bool LoadVCardContacts(const std::string& path, std::vector<VCardContact>& contacts) {
    namespace fs = std::filesystem;
    std::error_code ec;
    std::vector<fs::path> files;
    fs::file_status status = fs::status(path, ec);
    if (ec || !fs::exists(status))
        return false;
    if (fs::is_directory(status)) {
        fs::recursive_directory_iterator it(path, fs::directory_options::follow_directory_symlink,
                                            ec),
            end;
        if (ec)
            return false;
        for (; it != end; it.increment(ec)) {
            if (ec)
                return false;
            std::string ext = Upper(it->path().extension().string());
            if ((ext == ".VCF" || ext == ".VCARD") && it->is_regular_file(ec))
                files.push_back(it->path());
        }
        // A failed increment also ends the loop, so the error has to be checked once more here.
        if (ec)
            return false;
        // The order in which a directory is listed is unspecified; sorting by path gives the same
        // order of contacts each time.
        std::sort(files.begin(), files.end());
    } else {
        files.emplace_back(path);
    }
    for (const fs::path& file : files) {
        std::string data;
        if (!ReadWholeFile(file.c_str(), data))
            return false;
        auto parsed = ParseVCards(data);
        contacts.insert(contacts.end(), parsed.begin(), parsed.end());
    }
    return true;
}

} // namespace qsvcard
