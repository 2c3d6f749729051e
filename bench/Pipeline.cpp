#include "Pipeline.h"

#include "IK5Api.h"

namespace {

// Fit (w, h) into a box keeping the aspect ratio, rounding halves away from zero; at least one
// pixel each way, as the program does (a 96 x 65329 photo would give a width of 0).
void Fit(int w, int h, int box, int& outW, int& outH) {
    auto mulDiv = [](long long a, long long b, long long c) {
        return int((2 * a * b + c) / (2 * c));
    };
    outW = box;
    outH = mulDiv(h, box, w);
    if (outH > box) {
        outW = mulDiv(w, box, h);
        outH = box;
    }
    outW = outW < 1 ? 1 : outW;
    outH = outH < 1 ? 1 : outH;
}

} // namespace

bool RunPipeline(const std::string& path, const std::string& out, int box) {
    IK5FILEINFO info{};
    if (!IK5FileType(path.c_str(), 0, &info))
        return false;
    int w = info.Width, h = info.Height;
    if (w > box || h > box)
        Fit(info.Width, info.Height, box, w, h);
    IK5IMAGE source{IK5FileLoad(path.c_str(), 0, nullptr, 0, 0, 0), 0};
    if (!source.First)
        return false;
    IK5IMAGE scaled = IK5Resize(&source, w, h, 1, nullptr, 0, 0, 0);
    IK5FreeMemory(source.First);
    if (info.BitsPerPixel != 24 && scaled.First) {
        const IK5HANDLE converted = IK5ConvertColor(scaled.First, 24, 1, 0, 0, 0, 0, 0, 0);
        IK5FreeMemory(scaled.First);
        scaled.First = converted;
    }
    const bool saved =
        IK5JpegFileSave(out.c_str(), scaled.First, 0, 70, 0, "", nullptr, 0, 0, 0) != 0;
    int tw = 0, th = 0;
    Fit(w, h, 200, tw, th);
    const IK5IMAGE thumbnail = IK5Resize(&scaled, tw, th, 1, nullptr, 0, 0, 0);
    IK5FreeMemory(scaled.First);
    IK5FreeMemory(thumbnail.First);
    return saved && thumbnail.First != 0;
}
