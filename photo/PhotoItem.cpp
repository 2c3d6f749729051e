#include "photo/PhotoItem.h"

#include "FolderFlush.h"
#include "WinBase.h"
#include "photo/IK5Library.h"
#include "photo/PhotoProgress.h"
#include "settings/PathUtil.h"
#include "settings/SetupInfo.h"

#include <set>
#include <string>
#include <sys/stat.h>
#include <utility>

namespace {

// A resized photo is its owner's only, like a copied one: it may still show where and when it
// was taken. The imaging library writes it with the mode of any new file and flushes the file;
// its new name reaches the disk with the folder.
bool MakePrivateAndFlush(const char* path) {
    return ::chmod(path, 0600) == 0 && FlushFolderOf(path);
}

// Resized files held by the items alive at the moment. With the Resize folder
// an existing file of the same name is overwritten on purpose (a stale result
// of an earlier run), but never the file another item of the list still uses:
// a.png and a.jpg of one folder would otherwise share Resize/a.jpg, and the
// mail would carry one photo twice and lose the other.
std::multiset<std::string>& HeldPaths() {
    static std::multiset<std::string> paths;
    return paths;
}

// Source files of the items alive at the moment: never a resized file's name,
// even where a stale resized file may be overwritten (a photo dropped from a
// Resize folder is a source like any other).
std::multiset<std::string>& SourcePaths() {
    static std::multiset<std::string> paths;
    return paths;
}

bool IsHeld(const CString& path) {
    const std::string key(path);
    return HeldPaths().count(key) != 0 || SourcePaths().count(key) != 0;
}

BOOL DecodeProgress(SHORT percent) {
    return ReportPhaseProgress(PHASE_DECODE, percent);
}
BOOL ScaleProgress(SHORT percent) {
    return ReportPhaseProgress(PHASE_SCALE, percent);
}
BOOL RotateProgress(SHORT percent) {
    return ReportPhaseProgress(PHASE_ROTATE, percent);
}
BOOL EncodeProgress(SHORT percent) {
    return ReportPhaseProgress(PHASE_ENCODE, percent);
}

// Releases an intermediate image: only its first handle names pixels.
void ReleaseImage(IK5IMAGE& image) {
    if (image.First)
        IK5FreeMemory(image.First);
    image = IK5IMAGE{};
}

bool IsJpegType(int typeCode) {
    return typeCode == IK5_TYPE_JPEG || typeCode == IK5_TYPE_JPEG_PROGRESSIVE;
}

// A scaled dimension never drops to 0: a very thin photo still gets a one-pixel side.
int AtLeastOne(int value) {
    return value < 1 ? 1 : value;
}

} // namespace

SIZE FitSize(int width, int height, int boxWidth, int boxHeight) {
    SIZE result{boxWidth, MulDiv(height, boxWidth, width)};
    if (result.cy > boxHeight) {
        result.cx = MulDiv(width, boxHeight, height);
        result.cy = boxHeight;
    }
    return result;
}

SIZE ComputeResizedSize(const CSetupInfo& s, int width, int height, int rotation) {
    int w = width;
    int h = height;
    if (rotation == 1 || rotation == 3)
        std::swap(w, h);
    SIZE size{w, h};
    if (s.Width && s.Height && (s.Expand || w > s.WidthValue || h > s.HeightValue))
        size = FitSize(w, h, s.WidthValue, s.HeightValue);
    else if (s.Width && (s.Expand || w > s.WidthValue))
        size = SIZE{s.WidthValue, MulDiv(h, s.WidthValue, w)};
    else if (s.Height && (s.Expand || h > s.HeightValue))
        size = SIZE{MulDiv(w, s.HeightValue, h), s.HeightValue};
    size.cx = AtLeastOne(size.cx);
    size.cy = AtLeastOne(size.cy);
    return size;
}

CPhotoItem::CPhotoItem(const char* sourcePath, const char* name) : Name(name) {
    Source.Path = sourcePath;
    m_registeredSource = Source.Path;
    SourcePaths().insert(std::string(m_registeredSource));
}

CPhotoItem::~CPhotoItem() {
    if (DeleteOnDestroy)
        DeleteResizedFile();
    ReleaseThumbnail();
    ForgetResizedPath();
    auto& sources = SourcePaths();
    auto it = sources.find(std::string(m_registeredSource));
    if (it != sources.end())
        sources.erase(it);
}

bool CPhotoItem::ReadSourceInfo(IK5FILEINFO& info) const {
    info = IK5FILEINFO{};
    return IK5FileType(Source.Path, 0, &info) != FALSE;
}

int CPhotoItem::FileSizeOf(const char* path) const {
    IK5FILEINFO info{};
    if (IK5FileType(path, 0, &info))
        return info.FileSize;
    const LONGLONG size = GetFileSizeOf(path);
    return size < 0 ? 0 : size > 0x7FFFFFFF ? 0x7FFFFFFF : static_cast<int>(size);
}

void CPhotoItem::ReleaseThumbnail() {
    if (Thumbnail.First)
        IK5FreeMemory(Thumbnail.First);
    if (Thumbnail.Second)
        IK5FreeMemory(Thumbnail.Second);
    Thumbnail = IK5IMAGE{};
}

void CPhotoItem::ForgetResizedPath() {
    if (!m_heldPath.IsEmpty()) {
        auto& held = HeldPaths();
        auto it = held.find(std::string(m_heldPath));
        if (it != held.end())
            held.erase(it);
        m_heldPath.Empty();
    }
    Resized.Path.Empty();
}

void CPhotoItem::DeleteResizedFile() {
    if (!Resized.Path.IsEmpty())
        DeleteFile(Resized.Path);
    ReleaseThumbnail();
    ForgetResizedPath();
}

CString CPhotoItem::ChooseResizedPath(const CString& stem, bool overwriteExisting) const {
    auto usable = [&](const CString& candidate) {
        if (IsHeld(candidate))
            return false;
        return overwriteExisting || GetFileAttributes(candidate) == INVALID_FILE_ATTRIBUTES;
    };
    CString candidate = stem + ".jpg";
    for (int n = 1; !usable(candidate); ++n)
        candidate.Format("%s[%d].jpg", static_cast<const char*>(stem), n);
    return candidate;
}

bool CPhotoItem::Prepare(const CSetupInfo& settings) {
    DeleteResizedFile();
    DeleteOnDestroy = settings.Folder == 0;

    IK5FILEINFO info;
    if (!ReadSourceInfo(info))
        return false;
    BitsPerPixel = info.BitsPerPixel;
    TypeCode = info.TypeCode;
    Source.Width = info.Width;
    Source.Height = info.Height;
    Source.Size = info.FileSize;

    const CString folder = settings.GetResizeFolder(Source.Path);
    const CString stem = PathJoin(folder, PathWithoutExtension(PathFileName(Source.Path)));
    Resized.Path = ChooseResizedPath(stem, settings.Folder == 1);
    m_heldPath = Resized.Path;
    HeldPaths().insert(std::string(m_heldPath));
    return MakeResizedFile(settings);
}

bool CPhotoItem::SetRotation(const CSetupInfo& settings, int rotation) {
    if (Resized.Path.IsEmpty() || rotation == Rotation)
        return true;
    IK5FILEINFO info;
    if (!ReadSourceInfo(info))
        return false;
    BitsPerPixel = info.BitsPerPixel;
    TypeCode = info.TypeCode;
    const CString path = Resized.Path;
    DeleteResizedFile();
    Resized.Path = path;
    m_heldPath = path;
    HeldPaths().insert(std::string(m_heldPath));
    Source.Width = info.Width;
    Source.Height = info.Height;
    Source.Size = info.FileSize;
    Rotation = rotation;
    return MakeResizedFile(settings);
}

void CPhotoItem::MakeThumbnail(const IK5IMAGE& image) {
    const SIZE box = FitSize(Resized.Width, Resized.Height, kThumbnailBox, kThumbnailBox);
    ThumbnailWidth = AtLeastOne(box.cx);
    ThumbnailHeight = AtLeastOne(box.cy);
    Thumbnail = IK5Resize(&image, ThumbnailWidth, ThumbnailHeight, IK5_RESIZE_HIGH_QUALITY, nullptr,
                          0, 0, 0);
}

bool CPhotoItem::MakeResizedFile(const CSetupInfo& settings) {
    IK5IMAGE decoded{IK5FileLoad(Source.Path, 0, DecodeProgress, 0, 0, 0), 0};
    if (!decoded.First) {
        ForgetResizedPath();
        return false;
    }

    const SIZE target = ComputeResizedSize(settings, Source.Width, Source.Height, Rotation);
    Resized.Width = target.cx;
    Resized.Height = target.cy;
    const bool quarterTurn = Rotation == 1 || Rotation == 3;

    if (settings.OriginalImage && IsJpegType(TypeCode) && Rotation == 0) {
        if (!CopyFile(Source.Path, Resized.Path, FALSE)) {
            ReleaseImage(decoded);
            ForgetResizedPath();
            return false;
        }
        Resized.Size = FileSizeOf(Resized.Path);
        MakeThumbnail(decoded);
        ReleaseImage(decoded);
        return true;
    }

    IK5IMAGE image = IK5Resize(&decoded, quarterTurn ? target.cy : target.cx,
                               quarterTurn ? target.cx : target.cy, IK5_RESIZE_HIGH_QUALITY,
                               ScaleProgress, 0, 0, 0);
    if (Rotation != 0) {
        IK5IMAGE turned =
            IK5Rotation(&image, -9000 * Rotation, 0, 0, 0, 0, 0, 0, 0, RotateProgress, 0, 0, 0);
        ReleaseImage(image);
        image = turned;
    }
    ReleaseImage(decoded);

    if (BitsPerPixel != 24 && image.First) {
        const IK5HANDLE converted = IK5ConvertColor(image.First, 24, 1, 0, 0, 0, 0, 0, 0);
        IK5FreeMemory(image.First);
        image.First = converted;
    }

    bool written =
        image.First && IK5JpegFileSave(Resized.Path, image.First, 0, settings.Quality * 10, 0, "",
                                       EncodeProgress, 0, 0, 0);
    if (written && !MakePrivateAndFlush(Resized.Path))
        written = false;
    if (written) {
        Resized.Size = FileSizeOf(Resized.Path);
        MakeThumbnail(image);
    }
    ReleaseImage(image);
    if (!written)
        ForgetResizedPath();
    return written;
}
