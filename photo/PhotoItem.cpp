#include "photo/PhotoItem.h"

#include "FolderFlush.h"
#include "WinBase.h"
#include "photo/IK5Library.h"
#include "settings/PathUtil.h"
#include "settings/SetupInfo.h"

#include <cerrno>
#include <filesystem>
#include <set>
#include <string>
#include <sys/stat.h>
#include <utility>

namespace {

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

} // namespace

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

CString CPhotoItem::ChooseResizedPath(const CString& folder, const CString& stem,
                                      bool overwriteExisting) const {
    auto usable = [&](const CString& candidate) {
        if (IsHeld(candidate))
            return false;
        return overwriteExisting || GetFileAttributes(candidate) == INVALID_FILE_ATTRIBUTES;
    };
    return PathJoin(folder, FirstFreeNumberedName(stem, ".jpg", [&](const CString& name) {
                        return !usable(PathJoin(folder, name));
                    }));
}

std::shared_ptr<CPhotoJob> CPhotoItem::MakeJob(const CSetupInfo& settings,
                                               const CString& folder) const {
    // The library refuses a photo larger than the settings allow before decoding it.
    IK5SetPixelLimit(settings.MaxMegapixels);
    auto job = std::make_shared<CPhotoJob>();
    job->SourcePath = std::string(Source.Path);
    job->WorkPath = MakeWorkFilePath(std::string(folder));
    job->Rotation = Rotation;
    job->Settings = JobSettingsOf(settings);
    return job;
}

std::shared_ptr<CPhotoJob> CPhotoItem::StartPrepare(const CSetupInfo& settings) {
    DeleteResizedFile();
    DeleteOnDestroy = settings.Folder == 0;
    const CString folder = settings.GetResizeFolder(Source.Path);
    m_pendingFolder = folder;
    m_pendingStem = PathWithoutExtension(PathFileName(Source.Path));
    m_pendingOverwrite = settings.Folder == 1;
    return MakeJob(settings, folder);
}

bool CPhotoItem::FinishPrepare(CPhotoJob& job) {
    if (!job.InfoRead)
        return false;
    BitsPerPixel = job.Info.BitsPerPixel;
    TypeCode = job.Info.TypeCode;
    Source.Width = job.Info.Width;
    Source.Height = job.Info.Height;
    Source.Size = job.Info.FileSize;
    Resized.Path = ChooseResizedPath(m_pendingFolder, m_pendingStem, m_pendingOverwrite);
    m_heldPath = Resized.Path;
    HeldPaths().insert(std::string(m_heldPath));
    return TakeJobResult(job, m_pendingOverwrite);
}

bool CPhotoItem::TakeJobResult(CPhotoJob& job, bool replace) {
    Resized.Width = job.ResizedWidth;
    Resized.Height = job.ResizedHeight;
    // The work file replaces an existing file of that name only where that is
    // the rule (the Resize folder's own stale results, ChooseResizedPath) or the
    // name is the item's own (a rotation); a file that appeared at a chosen free
    // name meanwhile is kept, and the next free name taken.
    bool moved = false;
    for (int attempt = 0; job.Written && !moved; ++attempt) {
        moved = job.MoveWorkFileTo(std::string(Resized.Path), replace);
        if (moved || errno != EEXIST || replace || attempt >= 100)
            break;
        ForgetResizedPath();
        Resized.Path = ChooseResizedPath(m_pendingFolder, m_pendingStem, false);
        m_heldPath = Resized.Path;
        HeldPaths().insert(std::string(m_heldPath));
    }
    if (moved)
        FlushFolderOf(Resized.Path); // the new name reaches the disk with its folder
    if (!moved) {
        job.DiscardWorkFile();
        ForgetResizedPath();
        return false;
    }
    Resized.Size = job.ResizedSize;
    ThumbnailWidth = job.ThumbnailWidth;
    ThumbnailHeight = job.ThumbnailHeight;
    Thumbnail = job.TakeThumbnail();
    return true;
}

bool CPhotoItem::Prepare(const CSetupInfo& settings, CProgressReport* progress) {
    std::shared_ptr<CPhotoJob> job = StartPrepare(settings);
    job->ReportTo = progress;
    RunPhotoJob(*job);
    return FinishPrepare(*job);
}

bool CPhotoItem::SetRotation(const CSetupInfo& settings, int rotation, CProgressReport* progress) {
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
    return MakeResizedFile(settings, progress);
}

bool CPhotoItem::MakeResizedFile(const CSetupInfo& settings, CProgressReport* progress) {
    std::shared_ptr<CPhotoJob> job = MakeJob(settings, PathFolder(Resized.Path));
    job->ReadInfo = false;
    job->Info.BitsPerPixel = static_cast<SHORT>(BitsPerPixel);
    job->Info.TypeCode = static_cast<SHORT>(TypeCode);
    job->Info.Width = Source.Width;
    job->Info.Height = Source.Height;
    job->Info.FileSize = Source.Size;
    job->ReportTo = progress;
    RunPhotoJob(*job);
    return TakeJobResult(*job, true); // the item's own name, kept by a rotation
}
