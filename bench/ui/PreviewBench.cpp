// Opening the preview window on a photo, beside decoding the same photo once.
// The preview decodes the file and draws the part its window shows; it should
// cost no more than the decode itself.
//
//   QS_PREVIEW_PHOTO=photo.jpg build/bin/ui_preview_bench
//
// Without QS_PREVIEW_PHOTO the 18-megapixel photo of ../shared/testdata/photos
// is used.
#include "WinApp.h"
#include "app/QuillsnapApp.h"
#include "photo/IK5Library.h"
#include "res/ProgramResources.h"
#include "ui/common/ImageDrawing.h"
#include "ui/preview/PreviewWnd.h"

#include <benchmark/benchmark.h>
#include <turbojpeg.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace {

CQuillsnapApp theApp;

std::string PhotoPath() {
    if (const char* path = std::getenv("QS_PREVIEW_PHOTO"))
        return path;
    return std::string(QS_DEFAULT_PHOTOS) + "/Elephants_5640x3172.jpg";
}

std::vector<unsigned char> ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    std::vector<unsigned char> bytes(static_cast<size_t>(std::max<std::streamoff>(in.tellg(), 0)));
    in.seekg(0);
    in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return bytes;
}

bool Started() {
    static const bool started = [] {
        RegisterProgramResources();
        return LoadIK5Library() && ConnectImageDrawing();
    }();
    return started;
}

// The floor: the file read and decoded by libjpeg-turbo at full size, nothing else.
void BM_PlainDecode(benchmark::State& state) {
    const std::string path = PhotoPath();
    tjhandle decoder = tjInitDecompress();
    std::vector<unsigned char> pixels;
    for (auto _ : state) {
        std::vector<unsigned char> file = ReadFile(path);
        int width = 0, height = 0, subsampling = 0, colourspace = 0;
        if (tjDecompressHeader3(decoder, file.data(), file.size(), &width, &height, &subsampling,
                                &colourspace) != 0) {
            state.SkipWithError("not a JPEG file");
            break;
        }
        pixels.resize(static_cast<size_t>(width) * static_cast<size_t>(height) * 3);
        tjDecompress2(decoder, file.data(), file.size(), pixels.data(), width, 0, height, TJPF_RGB,
                      TJFLAG_ACCURATEDCT);
        benchmark::DoNotOptimize(pixels.data());
        state.counters["megapixels"] = width * static_cast<double>(height) / 1e6;
    }
    tjDestroy(decoder);
}
BENCHMARK(BM_PlainDecode)->Unit(benchmark::kMillisecond)->UseRealTime();

// The imaging library's own decode: the photo loaded and its pixels made,
// drawn into a single pixel.
void BM_ImagingLibraryDecode(benchmark::State& state) {
    if (!Started()) {
        state.SkipWithError("the imaging libraries are not beside the program");
        return;
    }
    const std::string path = PhotoPath();
    CDC memory;
    memory.CreateCompatibleDC(nullptr);
    CBitmap bitmap;
    CClientDC screen(nullptr);
    bitmap.CreateCompatibleBitmap(&screen, 1, 1);
    memory.SelectObject(&bitmap);
    for (auto _ : state) {
        const IK5HANDLE image = IK5FileLoad(path.c_str(), 0, nullptr, 0, 0, 0);
        IK5IMAGEINFO info{};
        IK5GetImageType(image, &info);
        const RECT all{0, 0, info.Width, info.Height};
        benchmark::DoNotOptimize(IK5ImageOut(memory, image, &all, 1));
        IK5FreeMemory(image);
    }
}
BENCHMARK(BM_ImagingLibraryDecode)->Unit(benchmark::kMillisecond)->UseRealTime();

// The preview as the thumbnail view opens it: the window made at its default
// placement, the photo loaded and painted, the window closed again.
void BM_OpenPreview(benchmark::State& state) {
    if (!Started()) {
        state.SkipWithError("the imaging libraries are not beside the program");
        return;
    }
    const std::string path = PhotoPath();
    for (auto _ : state) {
        CPreviewWnd preview;
        preview.CreatePreview(nullptr, CRect(0, 0, 600, 800), false);
        preview.ShowFile(path.c_str());
        if (!preview.HasImage()) {
            state.SkipWithError("the photo could not be shown");
            break;
        }
        preview.DestroyWindow();
    }
}
BENCHMARK(BM_OpenPreview)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv) {
    if (!std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    FreeIK5Library();
    return 0;
}
