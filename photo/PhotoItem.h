// CPhotoItem: one photo of the attachment list. It keeps the source file the
// user dropped, the resized JPEG made from it with the current settings, the
// name it is mailed under, its quarter-turn rotation and a thumbnail. The item
// owns the thumbnail and, when DeleteOnDestroy is set, the resized file on disk.
#pragma once

#include "IK5.h"
#include "WinTypes.h"
#include "photo/PhotoFileInfo.h"
#include "photo/PhotoJob.h"
#include "photo/PhotoSize.h"

#include <memory>

class CProgressReport;
class CSetupInfo;

class CPhotoItem {
public:
    CPhotoItem(const char* sourcePath, const char* name);
    ~CPhotoItem();
    CPhotoItem(const CPhotoItem&) = delete;
    CPhotoItem& operator=(const CPhotoItem&) = delete;

    // Makes (or remakes) the resized file under a freshly chosen name. The
    // pipeline runs on this thread, reporting to progress when given (which
    // stops it by answering false).
    bool Prepare(const CSetupInfo& settings, CProgressReport* progress = nullptr);
    // Prepare in two halves, so that the pipeline between them can run on a
    // worker thread. StartPrepare (user-interface thread) deletes the old
    // resized file and returns the job to run; FinishPrepare (user-interface
    // thread, after the job is done) chooses the resized file's name among the
    // files that exist at that moment, renames the job's work file to it and
    // takes the results. Items finished in the order they were started get
    // the names that one Prepare after the other would give them.
    std::shared_ptr<CPhotoJob> StartPrepare(const CSetupInfo& settings);
    bool FinishPrepare(CPhotoJob& job);
    // Remakes the resized file turned by rotation quarter turns, under the same path.
    bool SetRotation(const CSetupInfo& settings, int rotation, CProgressReport* progress = nullptr);
    // Decodes, scales, turns and encodes the source into Resized.Path.
    bool MakeResizedFile(const CSetupInfo& settings, CProgressReport* progress = nullptr);
    // Deletes the resized file (errors ignored) and releases the thumbnail.
    void DeleteResizedFile();

    CString Name;
    CPhotoFileInfo Source;
    CPhotoFileInfo Resized;
    int TypeCode = 0;
    int BitsPerPixel = 0;
    int Rotation = 0;
    IK5IMAGE Thumbnail{};
    int ThumbnailWidth = 0;
    int ThumbnailHeight = 0;
    bool DeleteOnDestroy = false;

private:
    bool ReadSourceInfo(IK5FILEINFO& info) const;
    // The first free "stem.jpg", "stem[1].jpg", ... in folder.
    CString ChooseResizedPath(const CString& folder, const CString& stem,
                              bool overwriteExisting) const;
    void ReleaseThumbnail();
    void ForgetResizedPath();
    std::shared_ptr<CPhotoJob> MakeJob(const CSetupInfo& settings, const CString& folder) const;
    // Takes a finished job's results into the item, the work file renamed to Resized.Path
    // (replacing a file there only when replace is set).
    bool TakeJobResult(CPhotoJob& job, bool replace);

    // Resized.Path as this item holds it, so that no two items write one file,
    // and the source path as registered, so that no resized file replaces it.
    CString m_heldPath;
    CString m_registeredSource;
    // Between StartPrepare and FinishPrepare: the resized file's folder, its
    // name without extension as the source file gives it, and whether an
    // existing file of that name is replaced.
    CString m_pendingFolder;
    CString m_pendingStem;
    bool m_pendingOverwrite = false;
};
