#include "PhotoTestSupport.h"

#include "WinBase.h"

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <set>
#include <stdexcept>

// Qt's one-time font allocations (fontconfig caches) live until exit; the leak
// checker of sanitizer builds is told so here, for every test of the program.
extern "C" __attribute__((visibility("default"), used)) const char* __lsan_default_suppressions() {
    return "leak:libfontconfig\nleak:libglib-2.0\n";
}

// The leak checker of GCC 12 crashes ("Tracer caught signal 11") while scanning
// the dynamic thread-local blocks of the run-time loaded libraries after a
// cancelled JPEG save. Thread-local storage is therefore not scanned for roots:
// this can only report more, never hide a leak; GLib's thread-local data, which
// then shows as unreferenced, is suppressed above.
extern "C" __attribute__((visibility("default"), used)) const char* __lsan_default_options() {
    return "use_tls=0";
}

namespace phototest {
namespace {

IK5EntryPoints g_real;
std::multiset<IK5HANDLE> g_live;

// Every callback handed to the library is first called with this percentage, so
// a test sees which phase callback each call received.
constexpr SHORT kProbe = 37;

bool Probe(IK5PROGRESSPROC progress) {
    return !progress || progress(kProbe) != 0;
}

void Made(IK5HANDLE handle) {
    if (handle)
        g_live.insert(handle);
}

IK5HANDLE CountingFileLoad(LPCSTR path, int flags, IK5PROGRESSPROC progress, int r1, int r2,
                           int r3) {
    if (!Probe(progress))
        return 0;
    const IK5HANDLE h = g_real.FileLoad(path, flags, progress, r1, r2, r3);
    Made(h);
    return h;
}

IK5IMAGE CountingResize(const IK5IMAGE* image, int width, int height, int mode,
                        IK5PROGRESSPROC progress, int r1, int r2, int r3) {
    if (!Probe(progress))
        return IK5IMAGE{};
    const IK5IMAGE result = g_real.Resize(image, width, height, mode, progress, r1, r2, r3);
    Made(result.First);
    Made(result.Second);
    return result;
}

IK5IMAGE CountingRotation(const IK5IMAGE* image, int angle, int r1, int r2, int r3, int r4, int r5,
                          int r6, int r7, IK5PROGRESSPROC progress, int r8, int r9, int r10) {
    ImagingLibrary::RotationAngles.push_back(angle);
    if (!Probe(progress))
        return IK5IMAGE{};
    const IK5IMAGE result =
        g_real.Rotation(image, angle, r1, r2, r3, r4, r5, r6, r7, progress, r8, r9, r10);
    Made(result.First);
    Made(result.Second);
    return result;
}

IK5HANDLE CountingConvertColor(IK5HANDLE image, int bits, int mode, int r1, int r2, int r3, int r4,
                               int r5, int r6) {
    ++ImagingLibrary::ConvertColorCalls;
    const IK5HANDLE h = g_real.ConvertColor(image, bits, mode, r1, r2, r3, r4, r5, r6);
    Made(h);
    return h;
}

BOOL CountingJpegFileSave(LPCSTR path, IK5HANDLE image, int flags, int quality, int r1,
                          LPCSTR comment, IK5PROGRESSPROC progress, int r2, int r3, int r4) {
    ImagingLibrary::LastJpegQuality = quality;
    if (ImagingLibrary::FailJpegSave || !Probe(progress))
        return FALSE;
    return g_real.JpegFileSave(path, image, flags, quality, r1, comment, progress, r2, r3, r4);
}

BOOL CountingFreeMemory(IK5HANDLE image) {
    auto it = g_live.find(image);
    if (it != g_live.end())
        g_live.erase(it);
    return g_real.FreeMemory(image);
}

void Put16(std::string& s, std::uint16_t v) {
    s += char(v & 0xFF);
    s += char(v >> 8);
}
void Put32(std::string& s, std::uint32_t v) {
    for (int i = 0; i < 4; ++i)
        s += char((v >> (8 * i)) & 0xFF);
}

} // namespace

int ImagingLibrary::ConvertColorCalls = 0;
int ImagingLibrary::LastJpegQuality = -1;
std::vector<int> ImagingLibrary::RotationAngles;
bool ImagingLibrary::FailJpegSave = false;

ImagingLibrary::ImagingLibrary() {
    // Loaded once per process: the codecs keep per-process state that unloading
    // and reloading would only churn.
    static const bool loaded = LoadIK5Library() != FALSE;
    if (!loaded)
        throw std::runtime_error("the imaging library did not load");
    static const IK5EntryPoints real = IK5Entry;
    g_real = real;
    g_live.clear();
    ConvertColorCalls = 0;
    LastJpegQuality = -1;
    RotationAngles.clear();
    FailJpegSave = false;
    IK5Entry.FileLoad = CountingFileLoad;
    IK5Entry.Resize = CountingResize;
    IK5Entry.Rotation = CountingRotation;
    IK5Entry.ConvertColor = CountingConvertColor;
    IK5Entry.JpegFileSave = CountingJpegFileSave;
    IK5Entry.FreeMemory = CountingFreeMemory;
}

ImagingLibrary::~ImagingLibrary() {
    IK5Entry = g_real;
}

std::size_t ImagingLibrary::LiveImages() {
    return g_live.size();
}

void WriteBitmap(const std::string& path, int width, int height, int bitsPerPixel) {
    const int bytesPerPixel = bitsPerPixel / 8;
    const int stride = (width * bytesPerPixel + 3) & ~3;
    const int paletteBytes = bitsPerPixel == 8 ? 256 * 4 : 0;
    const std::uint32_t offset = 14 + 40 + paletteBytes;
    std::string s;
    s += "BM";
    Put32(s, offset + std::uint32_t(stride) * std::uint32_t(height));
    Put32(s, 0);
    Put32(s, offset);
    Put32(s, 40);
    Put32(s, std::uint32_t(width));
    Put32(s, std::uint32_t(height));
    Put16(s, 1);
    Put16(s, std::uint16_t(bitsPerPixel));
    Put32(s, 0);
    Put32(s, std::uint32_t(stride) * std::uint32_t(height));
    Put32(s, 2835);
    Put32(s, 2835);
    Put32(s, bitsPerPixel == 8 ? 256 : 0);
    Put32(s, 0);
    for (int i = 0; i < paletteBytes / 4; ++i) {
        s += char(i);
        s += char(i);
        s += char(i);
        s += char(0);
    }
    std::string row(std::size_t(stride), '\0');
    for (int y = height - 1; y >= 0; --y) {
        for (int x = 0; x < width; ++x) {
            if (bytesPerPixel == 1) {
                row[std::size_t(x)] = char((x * 255 / width + y) & 0xFF);
            } else {
                row[std::size_t(x) * 3] = char(x * 255 / width);
                row[std::size_t(x) * 3 + 1] = char(y * 255 / height);
                row[std::size_t(x) * 3 + 2] = char((x + y) & 0xFF);
            }
        }
        s += row;
    }
    std::ofstream(path, std::ios::binary) << s;
}

void WriteJpeg(const std::string& path, int width, int height) {
    const std::string bitmap = path + ".source.bmp";
    WriteBitmap(bitmap, width, height, 24);
    const IK5HANDLE image = g_real.FileLoad(bitmap.c_str(), 0, nullptr, 0, 0, 0);
    const BOOL saved = g_real.JpegFileSave(path.c_str(), image, 0, 90, 0, "", nullptr, 0, 0, 0);
    g_real.FreeMemory(image);
    std::remove(bitmap.c_str());
    if (!saved)
        throw std::runtime_error("could not write " + path);
}

} // namespace phototest
