// The document's AddFile for each photo, with the default settings: file
// information, naming, decode, fit into 560 x 560, JPEG quality 70, the
// 200-pixel thumbnail, and the bookkeeping of the list. The photos are those
// of QS_PHOTOS, else the shared test photos beside the repository.
//
// The peer tools run beside it, in the same run, through the shared peer
// benchmark with peer_addfile.py and the addfile_job command.
#include "AddFileRunner.h"

#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

AddFileRunner* g_runner = nullptr;

void AddFile(benchmark::State& state, std::string path) {
    for (auto _ : state) {
        if (!g_runner->AddAndRemove(path)) {
            state.SkipWithError("AddFile failed");
            break;
        }
    }
    state.counters["resized_KB"] = g_runner->LastResizedSize() / 1024.0;
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    state.counters["peak_rss_MB"] = double(usage.ru_maxrss) / 1024.0;
}

} // namespace

int main(int argc, char** argv) {
    const char* env = std::getenv("QS_PHOTOS");
    const std::string folder = env && *env ? env : QS_DEFAULT_PHOTOS;
    std::vector<fs::path> photos;
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(folder, error)) {
        const std::string ext = entry.path().extension().string();
        if (entry.is_regular_file() && (ext == ".jpg" || ext == ".png") &&
            entry.path().filename().string().rfind("edge_", 0) != 0)
            photos.push_back(entry.path());
    }
    std::sort(photos.begin(), photos.end());
    if (photos.empty()) {
        std::fprintf(stderr, "no photos in %s\n", folder.c_str());
        return 1;
    }
    AddFileRunner runner(560);
    if (!runner.Ready()) {
        std::fprintf(stderr, "the imaging library did not load\n");
        return 1;
    }
    g_runner = &runner;
    for (const fs::path& photo : photos)
        benchmark::RegisterBenchmark(("AddFile/" + photo.filename().string()).c_str(), AddFile,
                                     photo.string())
            ->Unit(benchmark::kMillisecond)
            ->MeasureProcessCPUTime()
            ->UseRealTime();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
