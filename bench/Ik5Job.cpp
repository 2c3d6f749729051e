// The photo pipeline as a command, for running beside other tools:
//   ik5_job BOX INPUT OUTPUT            one photo
//   ik5_job --batch BOX FOLDER INPUT... every photo in one process, FOLDER/<name>.jpg each
#include <cstdio>
#include <cstdlib>
#include <string>

#include "Pipeline.h"

namespace {
std::string Stem(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    const std::size_t dot = name.rfind('.');
    return dot == std::string::npos ? name : name.substr(0, dot);
}
} // namespace

int main(int argc, char** argv) {
    if (argc >= 5 && std::string(argv[1]) == "--batch") {
        const int box = std::atoi(argv[2]);
        int failed = 0;
        for (int i = 4; i < argc; ++i)
            failed +=
                !RunPipeline(argv[i], std::string(argv[3]) + "/" + Stem(argv[i]) + ".jpg", box);
        return failed ? 1 : 0;
    }
    if (argc != 4) {
        std::fprintf(stderr, "usage: ik5_job BOX INPUT OUTPUT | --batch BOX FOLDER INPUT...\n");
        return 2;
    }
    return RunPipeline(argv[2], argv[3], std::atoi(argv[1])) ? 0 : 1;
}
