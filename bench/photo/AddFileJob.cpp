// AddFile as a command, for running beside other tools:
//   addfile_job BOX INPUT OUTPUT            one photo
//   addfile_job --batch BOX FOLDER INPUT... every photo in one process, FOLDER/<name>.jpg each
#include "AddFileRunner.h"

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {
std::string Stem(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    const std::size_t dot = name.rfind('.');
    return dot == std::string::npos ? name : name.substr(0, dot);
}
} // namespace

int main(int argc, char** argv) {
    const bool batch = argc >= 5 && std::string(argv[1]) == "--batch";
    if (!batch && argc != 4) {
        std::fprintf(stderr, "usage: addfile_job BOX INPUT OUTPUT | --batch BOX FOLDER INPUT...\n");
        return 2;
    }
    AddFileRunner runner(std::atoi(argv[batch ? 2 : 1]));
    if (!runner.Ready())
        return 1;
    if (!batch)
        return runner.AddAndRemove(argv[2], argv[3]) ? 0 : 1;
    int failed = 0;
    for (int i = 4; i < argc; ++i)
        failed +=
            !runner.AddAndRemove(argv[i], std::string(argv[3]) + "/" + Stem(argv[i]) + ".jpg");
    return failed ? 1 : 0;
}
