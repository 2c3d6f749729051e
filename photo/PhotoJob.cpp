#include "photo/PhotoJob.h"

#include "photo/IK5Library.h"
#include "photo/MemoryBudget.h"
#include "photo/PhotoProgress.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <malloc.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// The job the calling thread runs: the library's progress callbacks carry no
// argument of their own, so they find their job here.
thread_local CPhotoJob* t_job = nullptr;

class CCurrentJob {
public:
    explicit CCurrentJob(CPhotoJob& job) : m_previous(t_job) { t_job = &job; }
    ~CCurrentJob() { t_job = m_previous; }
    CCurrentJob(const CCurrentJob&) = delete;
    CCurrentJob& operator=(const CCurrentJob&) = delete;

private:
    CPhotoJob* m_previous;
};

// A job on the user-interface thread reports to its progress window; a job on
// a worker only records its position and reads the stop request.
int Report(PhotoPhase phase, SHORT percent) {
    CPhotoJob* job = t_job;
    if (!job)
        return 1;
    if (job->ReportTo)
        return ReportPhaseProgress(*job->ReportTo, phase, percent);
    job->Progress.store(static_cast<int>(phase) * 100 + percent, std::memory_order_relaxed);
    return job->Cancel.load(std::memory_order_relaxed) ? 0 : 1;
}

BOOL DecodeProgress(SHORT percent) {
    return Report(PHASE_DECODE, percent);
}
BOOL ScaleProgress(SHORT percent) {
    return Report(PHASE_SCALE, percent);
}
BOOL RotateProgress(SHORT percent) {
    return Report(PHASE_ROTATE, percent);
}
BOOL EncodeProgress(SHORT percent) {
    return Report(PHASE_ENCODE, percent);
}

// Releases an intermediate image: only its first handle names pixels.
void ReleaseImage(IK5IMAGE& image) {
    if (image.First)
        IK5FreeMemory(image.First);
    image = IK5IMAGE{};
}

void ReleaseBothHandles(IK5IMAGE& image) {
    if (image.First)
        IK5FreeMemory(image.First);
    if (image.Second)
        IK5FreeMemory(image.Second);
    image = IK5IMAGE{};
}

bool IsJpegType(int typeCode) {
    return typeCode == IK5_TYPE_JPEG || typeCode == IK5_TYPE_JPEG_PROGRESSIVE;
}

int FileSizeOf(int fd) {
    struct stat st {};
    if (fd < 0 || ::fstat(fd, &st) != 0)
        return 0;
    return st.st_size > 0x7FFFFFFF ? 0x7FFFFFFF : static_cast<int>(st.st_size);
}

void MakeThumbnail(CPhotoJob& job, const IK5IMAGE& image) {
    const SIZE box = ThumbnailSize(job.ResizedWidth, job.ResizedHeight);
    job.ThumbnailWidth = box.cx;
    job.ThumbnailHeight = box.cy;
    job.Thumbnail = IK5Resize(&image, job.ThumbnailWidth, job.ThumbnailHeight,
                              IK5_RESIZE_HIGH_QUALITY, nullptr, 0, 0, 0);
}

// Copies the source file's bytes into the work file (the "original image"), and puts them on
// the disk before the file gets its name.
bool CopyIntoWorkFile(const char* source, int out) {
    const int in = ::open(source, O_RDONLY | O_CLOEXEC);
    if (in < 0)
        return false;
    bool ok = ::ftruncate(out, 0) == 0;
    char buffer[1 << 16];
    while (ok) {
        const ssize_t n = ::read(in, buffer, sizeof buffer);
        if (n == 0)
            break;
        if (n < 0) {
            ok = errno == EINTR;
            continue;
        }
        for (ssize_t done = 0; ok && done < n;) {
            const ssize_t w = ::write(out, buffer + done, static_cast<size_t>(n - done));
            if (w > 0)
                done += w;
            else
                ok = w < 0 && errno == EINTR;
        }
    }
    ::close(in);
    return ok && ::fsync(out) == 0;
}

// What preparing a photo holds at its peak, roughly: the file, read whole; a
// progressive JPEG's coefficients; and the decoded image: a JPEG is decoded at
// the reduced scale that keeps twice the target each way (at most 4 x 4 target
// pixels for each one), other formats at full size, up to four bytes a pixel.
// A progressive JPEG decoded at 1/2 or full size holds the library's whole
// coefficient buffer (as the library gives its size); one reduced to 1/4 or
// 1/8 (at least 8 times the target each way) keeps at most 6 coefficients of
// 2 bytes per block of 64 pixels for each of three components.
std::size_t EstimatePrepareBytes(const CPhotoJob& job) {
    const IK5FILEINFO& info = job.Info;
    const double pixels = double(info.StoredWidth) * double(info.StoredHeight);
    double bytes = double(info.FileSize);
    if (IsJpegType(info.TypeCode)) {
        const SIZE target = ComputeResizedSize(job.Settings, info.Width, info.Height, job.Rotation);
        // By value: the file information is a packed record, whose fields a reference
        // (std::minmax takes them so) may not bind to.
        const long width = info.StoredWidth, height = info.StoredHeight;
        const long targetWidth = target.cx, targetHeight = target.cy;
        const long shortSide = std::min(width, height), longSide = std::max(width, height);
        const long shortTarget = std::min(targetWidth, targetHeight);
        const long longTarget = std::max(targetWidth, targetHeight);
        const bool reduced =
            shortTarget > 0 && shortSide >= 8 * shortTarget && longSide >= 8 * longTarget;
        bytes += reduced && info.CoefficientBytes > 0 ? pixels * 36.0 / 64.0
                                                      : double(info.CoefficientBytes);
        bytes += std::min(pixels, 16.0 * double(target.cx) * double(target.cy)) * 3.0;
    } else {
        bytes += pixels * 4.0;
    }
    return static_cast<std::size_t>(bytes);
}

// Decodes, scales, turns, converts and encodes into the work file; the thumbnail
// of the final image on success.
bool MakeWorkFile(CPhotoJob& job) {
    const char* source = job.SourcePath.c_str();
    IK5IMAGE decoded{IK5FileLoad(source, 0, DecodeProgress, 0, 0, 0), 0};
    if (!decoded.First)
        return false;

    const CPhotoJobSettings& s = job.Settings;
    const SIZE target = ComputeResizedSize(s, job.Info.Width, job.Info.Height, job.Rotation);
    job.ResizedWidth = target.cx;
    job.ResizedHeight = target.cy;
    const bool quarterTurn = job.Rotation == 1 || job.Rotation == 3;

    if (s.OriginalImage && IsJpegType(job.Info.TypeCode) && job.Rotation == 0) {
        const bool copied = CopyIntoWorkFile(source, job.WorkFileDescriptor());
        if (copied) {
            job.ResizedSize = FileSizeOf(job.WorkFileDescriptor());
            MakeThumbnail(job, decoded);
        }
        ReleaseImage(decoded);
        return copied;
    }

    IK5IMAGE image = IK5Resize(&decoded, quarterTurn ? target.cy : target.cx,
                               quarterTurn ? target.cx : target.cy, IK5_RESIZE_HIGH_QUALITY,
                               ScaleProgress, 0, 0, 0);
    if (job.Rotation != 0) {
        IK5IMAGE turned =
            IK5Rotation(&image, -9000 * job.Rotation, 0, 0, 0, 0, 0, 0, 0, RotateProgress, 0, 0, 0);
        ReleaseImage(image);
        image = turned;
    }
    ReleaseImage(decoded);

    if (job.Info.BitsPerPixel != 24 && image.First) {
        const IK5HANDLE converted = IK5ConvertColor(image.First, 24, 1, 0, 0, 0, 0, 0, 0);
        IK5FreeMemory(image.First);
        image.First = converted;
    }

    const bool written = image.First &&
                         IK5JpegFileSave(job.WorkPath.c_str(), image.First, 0, s.Quality * 10, 0,
                                         "", EncodeProgress, 0, 0, 0) &&
                         job.AdoptWorkFile();
    if (written) {
        job.ResizedSize = FileSizeOf(job.WorkFileDescriptor());
        MakeThumbnail(job, image);
    }
    ReleaseImage(image);
    return written;
}

} // namespace

CPhotoJob::~CPhotoJob() {
    ReleaseBothHandles(Thumbnail);
    DiscardWorkFile();
}

IK5IMAGE CPhotoJob::TakeThumbnail() {
    const IK5IMAGE thumbnail = Thumbnail;
    Thumbnail = IK5IMAGE{};
    return thumbnail;
}

void CPhotoJob::DiscardWorkFile() {
    if (!WorkPath.empty() && IsWorkFileAtPath())
        ::unlink(WorkPath.c_str());
    CloseWorkFile();
}

void CPhotoJob::CloseWorkFile() {
    if (m_workFd >= 0)
        ::close(m_workFd);
    m_workFd = -1;
}

bool CPhotoJob::IsWorkFileAtPath() const {
    struct stat mine {
    }, there{};
    return m_workFd >= 0 && ::fstat(m_workFd, &mine) == 0 &&
           ::lstat(WorkPath.c_str(), &there) == 0 && mine.st_dev == there.st_dev &&
           mine.st_ino == there.st_ino;
}

bool CPhotoJob::CreateWorkFile() {
    CloseWorkFile();
    if (WorkPath.empty())
        return false;
    const std::string folder = WorkPath.substr(0, WorkPath.rfind('/') + 1);
    for (int attempt = 0; attempt < 8; ++attempt) {
        if (attempt > 0)
            WorkPath = MakeWorkFilePath(folder);
        m_workFd =
            ::open(WorkPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (m_workFd >= 0 || errno != EEXIST)
            break;
    }
    return m_workFd >= 0;
}

bool CPhotoJob::AdoptWorkFile() {
    // The imaging library writes its file beside the name and renames it over the one
    // this job made; the file now at the name must be that one: a regular file of ours
    // with no other name.
    const int fd = ::open(WorkPath.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::geteuid() ||
        st.st_nlink != 1 || ::fchmod(fd, 0600) != 0 || ::fsync(fd) != 0) {
        ::close(fd);
        return false;
    }
    CloseWorkFile();
    m_workFd = fd;
    return true;
}

bool CPhotoJob::MoveWorkFileTo(const std::string& path, bool replace) {
    if (!IsWorkFileAtPath()) {
        errno = ENOENT;
        return false;
    }
    bool moved = ::renameat2(AT_FDCWD, WorkPath.c_str(), AT_FDCWD, path.c_str(),
                             replace ? 0 : RENAME_NOREPLACE) == 0;
    if (!moved && !replace && (errno == EINVAL || errno == ENOSYS)) {
        // A file system without the no-replace rename: a new link fails on a taken name.
        moved = ::link(WorkPath.c_str(), path.c_str()) == 0;
        if (moved)
            ::unlink(WorkPath.c_str());
    }
    if (!moved)
        return false;
    WorkPath.clear();
    CloseWorkFile();
    return true;
}

namespace {

// Tops up what a worker keeps from the budget to bytes. When that does not fit
// now, what it keeps is given back first (with the memory itself), so that two
// workers topping up never wait for each other.
bool TopUpKept(CMemoryBudget& budget, std::size_t bytes, std::size_t& kept,
               const std::atomic<bool>& cancel) {
    if (bytes <= kept)
        return true;
    if (budget.TryAcquire(bytes - kept)) {
        kept = bytes;
        return true;
    }
    if (kept > 0) {
        budget.Release(kept);
        kept = 0;
        TrimFreedMemory();
    }
    if (!budget.Acquire(bytes, cancel))
        return false;
    kept = bytes;
    return true;
}

} // namespace

void RunPhotoJob(CPhotoJob& job, std::size_t* kept) {
    CCurrentJob current(job);
    job.InfoRead = !job.ReadInfo || IK5FileType(job.SourcePath.c_str(), 0, &job.Info) != FALSE;
    CMemoryBudgetShare share;
    bool cancelled = false;
    if (job.InfoRead && job.Budget) {
        job.HeldBytes = EstimatePrepareBytes(job);
        cancelled = kept ? !TopUpKept(*job.Budget, job.HeldBytes, *kept, job.Cancel)
                         : !share.Take(*job.Budget, job.HeldBytes, job.Cancel);
        if (cancelled)
            job.HeldBytes = 0;
    }
    if (cancelled) {
        job.Written = false; // cancelled while waiting: fails as a cancelled pipeline does
    } else if (job.InfoRead) {
        job.Written = job.CreateWorkFile() && MakeWorkFile(job);
        // A pipeline that failed half-way leaves nothing behind.
        if (!job.Written)
            job.DiscardWorkFile();
    }
    job.Done.store(true, std::memory_order_release);
}

std::string MakeWorkFilePath(const std::string& folder) {
    unsigned char random[12] = {};
    std::size_t filled = 0;
    while (filled < sizeof random) {
        const ssize_t n = ::getrandom(random + filled, sizeof random - filled, 0);
        if (n > 0)
            filled += static_cast<std::size_t>(n);
        else if (errno != EINTR)
            break;
    }
    static std::atomic<unsigned> counter{0};
    if (filled < sizeof random) {
        // No random bytes to be had: still a name of its own, and the exclusive
        // creation keeps a planted file or link from being used.
        const unsigned long long mix =
            (static_cast<unsigned long long>(::getpid()) << 32) ^
            counter.fetch_add(1, std::memory_order_relaxed) ^
            static_cast<unsigned long long>(
                std::chrono::steady_clock::now().time_since_epoch().count());
        std::memcpy(random, &mix, sizeof mix);
    }
    static const char* hex = "0123456789abcdef";
    std::string path = folder;
    if (path.empty() || path.back() != '/')
        path += '/';
    path += ".quillsnap-";
    for (unsigned char c : random) {
        path += hex[c >> 4];
        path += hex[c & 15];
    }
    return path + ".part";
}
