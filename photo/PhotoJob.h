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
    // The file the job writes; the item renames it to its resized path.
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
    // Deletes the work file if it is there.
    void DiscardWorkFile();
};

// Runs the whole pipeline of job on the calling thread. kept, when given, is
// what the calling worker already holds from the job's budget for memory its
// allocator keeps from earlier jobs: the job tops it up to its estimate and
// leaves it held (the worker gives it back when it idles).
void RunPhotoJob(CPhotoJob& job, std::size_t* kept = nullptr);

// A name for a work file in folder that no other job of this process uses.
std::string MakeWorkFilePath(const std::string& folder);
