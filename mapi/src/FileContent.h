// Reading a whole file with every read error reported.
#pragma once

#include <string>

namespace qsmapi {

// False when the file cannot be opened or a read fails part way.
bool ReadFileContent(const std::string& path, std::string& content);

} // namespace qsmapi
