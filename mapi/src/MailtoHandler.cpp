/*
 * Finds the command the desktop registers for mailto links and rewrites it as one line of text.
 * MailtoHandlerCommand gets a desktop file id from xdg-mime, ExecOfDesktopEntry looks up that
 * entry's Exec value in the application folders, and CommandFromExec parses and requotes it. A
 * step that finds nothing gives an empty string, which ends the chain. MailRouteAvailable stands
 * apart and answers from the configured mail routes.
 */
#include "MailtoHandler.h"

#include "Process.h"

#include <glib.h>

#include <cstdlib>
#include <sstream>

namespace qsmapi {
namespace {

std::string HomeFolder() {
    const char* home = std::getenv("HOME");
    return (home && *home) ? std::string(home) : std::string(g_get_home_dir());
}

// The order is the precedence: the user's folder comes first, so an entry there hides one of the
// same id further on. Relative and empty folders are skipped.
std::vector<std::string> ApplicationFolders() {
    std::vector<std::string> folders;
    const char* dataHome = std::getenv("XDG_DATA_HOME");
    folders.push_back(((dataHome && dataHome[0] == '/') ? std::string(dataHome)
                                                        : HomeFolder() + "/.local/share") +
                      "/applications");
    const char* dataDirs = std::getenv("XDG_DATA_DIRS");
    std::string dirs = (dataDirs && *dataDirs) ? dataDirs : "/usr/local/share:/usr/share";
    std::stringstream stream(dirs);
    for (std::string dir; std::getline(stream, dir, ':');)
        if (!dir.empty() && dir[0] == '/')
            folders.push_back(dir + "/applications");
    return folders;
}

// A desktop file id "vendor-app.desktop" may also live at "vendor/app.desktop".
std::string ExecOfDesktopEntry(const std::string& id) {
    std::vector<std::string> relatives{id};
    // Each variant replaces a single dash: "a-b-c.desktop" also tries "a/b-c.desktop" and
    // "a-b/c.desktop".
    for (size_t dash = id.find('-'); dash != std::string::npos; dash = id.find('-', dash + 1)) {
        std::string nested = id;
        nested[dash] = '/';
        relatives.push_back(nested);
    }
    for (const std::string& folder : ApplicationFolders()) {
        for (const std::string& relative : relatives) {
            GKeyFile* file = g_key_file_new();
            std::string path = folder + "/" + relative;
            std::string exec;
            // A file that is missing, unreadable or without an Exec value does not end the search;
            // the next candidate is tried.
            if (g_key_file_load_from_file(file, path.c_str(), G_KEY_FILE_NONE, nullptr)) {
                gchar* value = g_key_file_get_string(file, "Desktop Entry", "Exec", nullptr);
                if (value)
                    exec = value;
                g_free(value);
            }
            g_key_file_free(file);
            if (!exec.empty())
                return exec;
        }
    }
    return {};
}

std::string Trim(const std::string& s) {
    size_t b = s.find_first_not_of(" \t\r\n");
    if (b == std::string::npos)
        return {};
    return s.substr(b, s.find_last_not_of(" \t\r\n") - b + 1);
}

} // namespace

bool MailRouteAvailable(const MailConfig& config) {
    return !ResolveComposeCommand(config).empty() ||
           ChooseDirectRoute(config) != DirectRouteKind::None;
}

std::string CommandFromExec(const std::string& exec) {
    gint argc = 0;
    gchar** argv = nullptr;
    // Splits by shell quoting rules without running a shell. Empty text or an unmatched quote
    // fails, and argv then needs no freeing.
    if (!g_shell_parse_argv(exec.c_str(), &argc, &argv, nullptr))
        return {};
    std::vector<std::string> words;
    for (gint i = 0; i < argc; ++i) {
        std::string word = argv[i];
        std::string cleaned;
        for (size_t k = 0; k < word.size(); ++k) {
            // "--to=%u" becomes "--to=" and "%%" becomes "%". A '%' at the very end has no code
            // after it and is kept.
            if (word[k] == '%' && k + 1 < word.size()) {
                if (word[k + 1] == '%')
                    cleaned += '%';
                ++k; // any other field code is dropped
            } else {
                cleaned += word[k];
            }
        }
        // A word made only of field codes disappears, but one written as "" in the entry stays as
        // an empty argument.
        if (!cleaned.empty())
            words.push_back(cleaned);
        else if (word.empty())
            words.push_back(word);
    }
    g_strfreev(argv);
    if (words.empty() || words[0].empty())
        return {};

    // A program that cannot be resolved keeps the name it has in the entry.
    std::string program = ResolveProgram(words[0]).value_or(words[0]);
    std::string command = "\"" + program + "\"";
    for (size_t i = 1; i < words.size(); ++i) {
        const std::string& w = words[i];
        // An empty word needs quotes to remain visible as an argument. With the program at
        // /usr/bin/mail, the entry mail -s "a b" %u becomes "/usr/bin/mail" -s "a b".
        bool quote = w.empty() || w.find_first_of(" \t\"") != std::string::npos;
        command += ' ';
        if (quote) {
            command += '"';
            for (char c : w) {
                if (c == '"')
                    command += '\\';
                command += c;
            }
            command += '"';
        } else {
            command += w;
        }
    }
    return command;
}

std::string MailtoHandlerCommand() {
    auto xdgMime = ResolveProgram("xdg-mime");
    if (!xdgMime)
        return {};
    std::string output;
    ProcessResult result =
        RunProcess({*xdgMime, "query", "default", "x-scheme-handler/mailto"}, nullptr, &output);
    if (!result.Succeeded())
        return {};
    // The first line names the desktop file.
    std::string id = Trim(output.substr(0, output.find('\n')));
    // The id is joined to folder names, so a slash in it would turn it into a path of its own.
    if (id.empty() || id.find('/') != std::string::npos || !id.ends_with(".desktop"))
        return {};
    std::string exec = ExecOfDesktopEntry(id);
    return exec.empty() ? std::string() : CommandFromExec(exec);
}

} // namespace qsmapi
