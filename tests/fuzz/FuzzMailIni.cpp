// libFuzzer target for the provider's settings file (mail.ini): any file is read, and
// a command read from it is either refused or a usable argument vector.
#include "FuzzSupport.h"
#include "MailConfig.h"

#include <sys/stat.h>

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const std::string home = [] {
        const std::string folder = fuzz::ScratchFolder();
        setenv("XDG_CONFIG_HOME", folder.c_str(), 1);
        mkdir((folder + "/quillsnap").c_str(), 0700);
        return folder;
    }();
    fuzz::WriteFile(qsmapi::MailConfigPath(),
                    std::string(reinterpret_cast<const char*>(data), size));
    const qsmapi::MailConfig config = qsmapi::LoadMailConfig();
    for (const auto* command : {&config.ComposeCommand, &config.SendmailCommand})
        for (const std::string& argument : *command)
            FUZZ_CHECK(argument.find('\0') == std::string::npos);
    FUZZ_CHECK(config.SenderAddress.find_first_of("\r\n") == std::string::npos || config.Invalid);
    return 0;
}
