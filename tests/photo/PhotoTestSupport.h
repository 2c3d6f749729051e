// Support for the photo tests: the imaging library loaded from the build's
// program folder with counting wrappers around its entry points (every image
// handle made and released is tracked), generated bitmap files, and a
// recording progress window.
#pragma once

#include "photo/IK5Library.h"
#include "photo/PhotoProgress.h"

#include <string>
#include <vector>

namespace phototest {

// Loads the imaging library (once per process) and routes its entry points
// through counters while the object lives.
class ImagingLibrary {
public:
    ImagingLibrary();
    ~ImagingLibrary();

    // Handles made by the library and not yet released.
    static std::size_t LiveImages();
    static int ConvertColorCalls;
    static int LastJpegQuality;
    static std::vector<int> RotationAngles;
    // When set, IK5JpegFileSave fails without writing.
    static bool FailJpegSave;
};

// A width x height bitmap file: 24-bit colour, or 8-bit gray with a palette.
void WriteBitmap(const std::string& path, int width, int height, int bitsPerPixel);
// A baseline JPEG of width x height, made through the imaging library itself.
void WriteJpeg(const std::string& path, int width, int height);

// Stands in for the progress window: records every value, answers false once
// cancelAt is reached (cancelAt < 0: never).
class RecordingProgress : public CProgressReport {
public:
    explicit RecordingProgress(int cancelAt = -1) : m_cancelAt(cancelAt) {}
    bool ReportProgress(int value) override {
        Values.push_back(value);
        if (m_cancelAt >= 0 && value >= m_cancelAt)
            Cancelled = true;
        return !Cancelled;
    }
    // The phases seen through the counting library's probes (37 % of each
    // phase), in order: 37 decode, 137 scale, 237 rotate, 337 encode. The
    // library's own report of 37 % right after a probe is not counted twice.
    std::vector<int> Probes() const {
        std::vector<int> probes;
        for (int v : Values) {
            if (v % 100 == 37 && (probes.empty() || probes.back() != v))
                probes.push_back(v);
        }
        return probes;
    }
    std::vector<int> Values;
    bool Cancelled = false;

private:
    int m_cancelAt;
};

} // namespace phototest
