// libFuzzer target for the recipient history file: any bytes load without harm and keep at
// most 20 sets, and what was loaded saves, loads back the same and saves to the same bytes.
#include "FuzzSupport.h"
#include "address/AddressHistory.h"
#include "settings/ProfileUtil.h"

#include <string>
#include <vector>

namespace {
std::vector<std::string> Sets(CAddressHistory& history) {
    std::vector<std::string> out;
    for (int i = 0; i < history.GetCount(); ++i) {
        std::string text;
        for (const CAddressPair& pair : history.GetSet(i, false)->m_pairs)
            text += std::string(pair.m_name) + '\x01' + std::string(pair.m_address) + '\x02';
        out.push_back(text);
    }
    return out;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool ready = [] {
        ProgramFolder = fuzz::ScratchFolder().c_str();
        SetSaveFailureHandler([](const char*) { FUZZ_CHECK(!"the history could not be saved"); });
        return true;
    }();
    (void)ready;
    const std::string path(CAddressHistory::FilePath());
    fuzz::WriteFile(path, std::string(reinterpret_cast<const char*>(data), size));

    CAddressHistory history;
    FUZZ_CHECK(history.LoadFromFile());
    FUZZ_CHECK(history.GetCount() <= CAddressHistory::kMaxSets);
    const std::vector<std::string> loaded = Sets(history);
    FUZZ_CHECK(history.SaveToFile());
    const std::string saved = fuzz::ReadFile(path);

    FUZZ_CHECK(history.LoadFromFile());
    FUZZ_CHECK(Sets(history) == loaded);
    FUZZ_CHECK(history.SaveToFile());
    FUZZ_CHECK(fuzz::ReadFile(path) == saved);
    return 0;
}
