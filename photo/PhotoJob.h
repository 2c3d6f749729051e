// One photo's resize pipeline as a job on plain data: the source file's
// information, decode, fit, turn, colour conversion, JPEG encoding (or the
// unchanged copy) into a private work file, and the thumbnail. A job touches
// no object of the program and no window, so that several can run at once on
// worker threads; the photo item hands its data in and takes the result back
// on the user-interface thread (CPhotoItem::StartPrepare, FinishPrepare).
#pragma once

#include "IK5.h"
#include "photo/PhotoSize.h"

#include <atomic>
#include <cstddef>
#include <string>

class CMemoryBudget;
class CProgressReport;

class CPhotoJob {
public:
    CPhotoJob() = default;
    // Frees a thumbnail nobody took and deletes a work file nobody renamed.
    ~CPhotoJob();
    CPhotoJob(const CPhotoJob&) = delete;
    CPhotoJob& operator=(const CPhotoJob&) = delete;

    // Input, set before the job runs.
    std::string SourcePath;
    // The file the job writes; the item renames it to its resized path. The job
    // makes it itself, under this name or a fresh one when the name is taken.
    std::string WorkPath;
    int Rotation = 0;
    // Read the source file's information first (a new photo), or take it as given.
    bool ReadInfo = true;
    IK5FILEINFO Info{};
    CPhotoJobSettings Settings;
    // When set, the memory the job's decode is estimated to take is held from
    // this budget while the job decodes, scales and encodes (a job that does
    // not fit waits).
    CMemoryBudget* Budget = nullptr;
    // Report to this progress window (a job run on the user-interface thread)
    // instead of through Progress and Cancel below.
    CProgressReport* ReportTo = nullptr;

    // Output.
    bool InfoRead = false;
    bool Written = false;
    int ResizedWidth = 0;
    int ResizedHeight = 0;
    int ResizedSize = 0;
    IK5IMAGE Thumbnail{};
    int ThumbnailWidth = 0;
    int ThumbnailHeight = 0;
    // What the job held from its budget (its estimated peak memory), or 0.
    std::size_t HeldBytes = 0;

    // Shared with the thread that runs the job: the pipeline's position (0-400)
    // and the request to stop; Done is set last, when the output is complete.
    std::atomic<int> Progress{0};
    std::atomic<bool> Cancel{false};
    std::atomic<bool> Done{false};

    // Gives the thumbnail to the caller; the job no longer frees it.
    IK5IMAGE TakeThumbnail();
    // Deletes the work file if it is there and still the job's own file.
    void DiscardWorkFile();

    // Makes the work file: a new file (never an existing one, never through a
    // link) that only the user can read. False when none can be made.
    bool CreateWorkFile();
    // Takes the written file at WorkPath as the work file when it is a file of
    // the user's own that nobody else links to; makes it private and durable.
    bool AdoptWorkFile();
    // The work file open for writing (after CreateWorkFile), or -1.
    int WorkFileDescriptor() const { return m_workFd; }
    // Renames the work file to path, replacing a file there only when replace
    // is set (else errno is EEXIST when the name is taken). Only the job's own
    // file is renamed: a file put at WorkPath by someone else fails.
    bool MoveWorkFileTo(const std::string& path, bool replace);

private:
    bool IsWorkFileAtPath() const;
    void CloseWorkFile();
    int m_workFd = -1;
};

// Runs the whole pipeline of job on the calling thread. kept, when given, is
// what the calling worker already holds from the job's budget for memory its
// allocator keeps from earlier jobs: the job tops it up to its estimate and
// leaves it held (the worker gives it back when it idles).
void RunPhotoJob(CPhotoJob& job, std::size_t* kept = nullptr);

// A name for a work file in folder that nobody can guess: a random part, so
// that no one else can put a file or a link there before the job makes it.
std::string MakeWorkFilePath(const std::string& folder);
