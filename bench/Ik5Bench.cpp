// The photo pipeline of the program with its default settings, per photo: file information,
// decode, fit into 560 x 560 (never enlarging), 24-bit conversion when needed, JPEG quality 70,
// and the 200-pixel thumbnail of the result; the same into 200 x 200 (Pipeline200). Beside
// them, libjpeg's own decode at 1/8 scale of every scan (the floor of a decoder that reads the
// whole file).
//
// Photos: the folder named by QS_PHOTOS, else the shared test photos beside the repository;
// without either, a generated photo is used so the benchmark always runs. IK5_BENCH_OUT, when
// set, names a folder that receives the 560-pixel results (for quality checks).
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>
#include <jpeglib.h>

#include "IK5Api.h"
#include "Pipeline.h"

namespace {

namespace fs = std::filesystem;

void Pipeline(benchmark::State& state, std::string path, std::string out, int box) {
    for (auto _ : state) {
        if (!RunPipeline(path, out, box)) {
            state.SkipWithError("pipeline failed");
            break;
        }
    }
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    state.counters["peak_rss_MB"] = double(usage.ru_maxrss) / 1024.0;
}

void DecodeEighth(benchmark::State& state, std::string path) {
    FILE* file = std::fopen(path.c_str(), "rb");
    std::vector<unsigned char> bytes;
    if (file) {
        std::fseek(file, 0, SEEK_END);
        bytes.resize(std::size_t(std::ftell(file)));
        std::fseek(file, 0, SEEK_SET);
        if (std::fread(bytes.data(), 1, bytes.size(), file) != bytes.size())
            bytes.clear();
        std::fclose(file);
    }
    std::vector<unsigned char> row;
    for (auto _ : state) {
        jpeg_decompress_struct cinfo;
        jpeg_error_mgr err;
        cinfo.err = jpeg_std_error(&err);
        jpeg_create_decompress(&cinfo);
        jpeg_mem_src(&cinfo, bytes.data(), bytes.size());
        jpeg_read_header(&cinfo, TRUE);
        cinfo.scale_num = 1;
        cinfo.scale_denom = 8;
        cinfo.out_color_space = cinfo.num_components == 1 ? JCS_GRAYSCALE : JCS_RGB;
        jpeg_start_decompress(&cinfo);
        row.resize(std::size_t(cinfo.output_width) * std::size_t(cinfo.output_components));
        while (cinfo.output_scanline < cinfo.output_height) {
            JSAMPROW r = row.data();
            jpeg_read_scanlines(&cinfo, &r, 1);
        }
        jpeg_finish_decompress(&cinfo);
        jpeg_destroy_decompress(&cinfo);
        benchmark::DoNotOptimize(row.data());
    }
}

// A 4000 x 3000 gradient photo written as a JPEG through the library itself.
std::string MakeGeneratedPhoto(const std::string& folder) {
    const std::string bmp = folder + "/generated.bmp", jpg = folder + "/generated.jpg";
    const int w = 4000, h = 3000, stride = w * 3;
    std::vector<unsigned char> b(54 + std::size_t(stride) * h);
    auto put32 = [&](int at, std::uint32_t v) {
        for (int i = 0; i < 4; ++i)
            b[std::size_t(at + i)] = static_cast<unsigned char>(v >> (8 * i));
    };
    b[0] = 'B', b[1] = 'M';
    put32(2, std::uint32_t(b.size()));
    put32(10, 54);
    put32(14, 40);
    put32(18, w);
    put32(22, h);
    b[26] = 1, b[28] = 24;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            unsigned char* p = &b[54 + std::size_t(y) * stride + std::size_t(x) * 3];
            p[0] = static_cast<unsigned char>(x * 255 / w);
            p[1] = static_cast<unsigned char>(y * 255 / h);
            p[2] = static_cast<unsigned char>(((x / 7) ^ (y / 5)) & 255);
        }
    FILE* f = std::fopen(bmp.c_str(), "wb");
    if (!f)
        return {};
    std::fwrite(b.data(), 1, b.size(), f);
    std::fclose(f);
    const IK5HANDLE image = IK5FileLoad(bmp.c_str(), 0, nullptr, 0, 0, 0);
    IK5JpegFileSave(jpg.c_str(), image, 0, 92, 0, "", nullptr, 0, 0, 0);
    IK5FreeMemory(image);
    fs::remove(bmp);
    return jpg;
}

} // namespace

int main(int argc, char** argv) {
    const char* env = std::getenv("QS_PHOTOS");
    const std::string folder = env && *env ? env : QS_DEFAULT_PHOTOS;
    const char* outEnv = std::getenv("IK5_BENCH_OUT");
    const std::string scratch =
        fs::temp_directory_path().string() + "/ik5_bench." + std::to_string(::getpid());
    fs::create_directories(scratch);
    const std::string outFolder = outEnv && *outEnv ? outEnv : scratch;
    fs::create_directories(outFolder);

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
        std::fprintf(stderr, "no photos in %s: using a generated one\n", folder.c_str());
        const std::string generated = MakeGeneratedPhoto(scratch);
        if (!generated.empty())
            photos.push_back(generated);
    }
    for (const fs::path& photo : photos) {
        const std::string name = photo.filename().string();
        benchmark::RegisterBenchmark(("Pipeline/" + name).c_str(), Pipeline, photo.string(),
                                     outFolder + "/" + name + ".jpg", 560)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime();
        benchmark::RegisterBenchmark(("Pipeline200/" + name).c_str(), Pipeline, photo.string(),
                                     scratch + "/" + name + ".200.jpg", 200)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime();
        if (photo.extension() == ".jpg")
            benchmark::RegisterBenchmark(("DecodeEighth/" + name).c_str(), DecodeEighth,
                                         photo.string())
                ->Unit(benchmark::kMillisecond)
                ->UseRealTime();
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    fs::remove_all(scratch, error);
    return 0;
}
