// Photo pipelines on worker threads: several photos prepared at once give the
// same files, names and thumbnails as one Prepare after the other, and a
// cancelled batch leaves no file behind. The ThreadSanitizer build
// (-DQS_TSAN=ON) runs these tests to show that the imaging library shares no
// unguarded state between threads.
#include "photo/PhotoItem.h"
#include "photo/PhotoWorkers.h"

#include "PhotoTestSupport.h"
#include "TempDir.h"
#include "settings/ProfileUtil.h"
#include "settings/SetupInfo.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

using namespace phototest;
namespace fs = std::filesystem;

namespace {

std::vector<std::string> FilesIn(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

class PhotoJobTest : public testing::Test {
protected:
    void SetUp() override {
        IniFilePath = (m_dir / "Quillsnap.ini").c_str();
        // Loaded through the test library once; the jobs call the real entry
        // points, not the single-threaded counting wrappers.
        { ImagingLibrary load; }
        m_settings = std::make_unique<CSetupInfo>();
        m_out = m_dir / "out";
        fs::create_directory(m_out);
        m_settings->Folder = 2;
        m_settings->CreateFolder = m_out.c_str();
        const fs::path data = PHOTO_TEST_DATA;
        fs::create_directories(m_dir / "a");
        fs::create_directories(m_dir / "b");
        // Real camera photos (one turned by its EXIF orientation, one
        // progressive), a generated JPEG, a palette bitmap, and two sources
        // whose resized files want the same name.
        m_sources = {
            (data / "sunset_800.jpg").string(),
            (data / "friends_orient6.jpg").string(),
            (data / "sunset_800_progressive.jpg").string(),
            m_dir / "a/IMG.jpg",
            m_dir / "b/IMG.bmp",
            m_dir / "gray.bmp",
            m_dir / "broken.jpg",
        };
        WriteJpeg(m_sources[3], 900, 600);
        WriteBitmap(m_sources[4], 640, 480, 24);
        WriteBitmap(m_sources[5], 300, 500, 8);
        TempDir::WriteBytes(m_sources[6], "\xFF\xD8 truncated");
    }

    // One Prepare after the other on this thread, as the program always did.
    std::vector<std::unique_ptr<CPhotoItem>> PrepareInTurn() {
        std::vector<std::unique_ptr<CPhotoItem>> items;
        for (const std::string& source : m_sources) {
            items.push_back(std::make_unique<CPhotoItem>(source.c_str(), ""));
            items.back()->Prepare(*m_settings);
        }
        return items;
    }

    TempDir m_dir;
    std::string m_out;
    std::unique_ptr<CSetupInfo> m_settings;
    std::vector<std::string> m_sources;
};

TEST_F(PhotoJobTest, PhotosPreparedAtOnceMatchPhotosPreparedInTurn) {
    struct Made {
        bool ok;
        std::string path, bytes;
        int width, height, size, thumbWidth, thumbHeight;
    };
    auto describe = [](const CPhotoItem& item, bool ok) {
        return Made{ok,
                    std::string(item.Resized.Path),
                    ok ? TempDir::ReadBytes(std::string(item.Resized.Path)) : "",
                    item.Resized.Width,
                    item.Resized.Height,
                    item.Resized.Size,
                    item.ThumbnailWidth,
                    item.ThumbnailHeight};
    };
    std::vector<Made> inTurn;
    {
        auto items = PrepareInTurn();
        for (auto& item : items)
            inTurn.push_back(describe(*item, !item->Resized.Path.IsEmpty()));
        for (auto& item : items)
            item->DeleteResizedFile();
    }
    ASSERT_TRUE(FilesIn(m_out).empty());

    // Twice over, on three workers: each photo twice, so that jobs of one
    // source run side by side too; the third time with a memory budget every
    // photo is over, so that they run one at a time.
    for (int round = 0; round < 3; ++round) {
        std::vector<std::unique_ptr<CPhotoItem>> items;
        std::vector<std::shared_ptr<CPhotoJob>> jobs;
        {
            CPhotoWorkers workers(3, round < 2 ? CPhotoWorkers::kPrepareBudgetBytes : 1);
            for (const std::string& source : m_sources) {
                items.push_back(std::make_unique<CPhotoItem>(source.c_str(), ""));
                jobs.push_back(items.back()->StartPrepare(*m_settings));
                workers.Start(jobs.back());
            }
            for (const auto& job : jobs) {
                while (!job->Done.load())
                    workers.WaitForAnyDone(10);
            }
        }
        for (size_t i = 0; i < items.size(); ++i) {
            const bool ok = items[i]->FinishPrepare(*jobs[i]);
            const Made made = describe(*items[i], ok);
            SCOPED_TRACE(m_sources[i]);
            EXPECT_EQ(made.ok, inTurn[i].ok);
            EXPECT_EQ(made.path, inTurn[i].path) << "names are given in the order of the list";
            EXPECT_TRUE(made.bytes == inTurn[i].bytes) << "the same JPEG, byte for byte";
            EXPECT_EQ(made.width, inTurn[i].width);
            EXPECT_EQ(made.height, inTurn[i].height);
            EXPECT_EQ(made.size, inTurn[i].size);
            EXPECT_EQ(made.thumbWidth, inTurn[i].thumbWidth);
            EXPECT_EQ(made.thumbHeight, inTurn[i].thumbHeight);
            EXPECT_EQ(items[i]->Thumbnail.First != 0, made.ok);
        }
        EXPECT_EQ(inTurn[3].path, m_out + "/IMG.jpg");
        EXPECT_EQ(inTurn[4].path, m_out + "/IMG[1].jpg");
        EXPECT_FALSE(inTurn[6].ok);
        for (auto& item : items)
            item->DeleteResizedFile();
        EXPECT_TRUE(FilesIn(m_out).empty()) << "no work file left over";
    }
}

// A worker keeps the memory of its photos, counted in the budget, from one
// job to the next, and gives it back once it has nothing to do.
TEST_F(PhotoJobTest, WorkersGiveTheirKeptMemoryBackWhenIdle) {
    std::vector<std::unique_ptr<CPhotoItem>> items;
    std::vector<std::shared_ptr<CPhotoJob>> jobs;
    CPhotoWorkers workers(2);
    for (const std::string& source : m_sources) {
        items.push_back(std::make_unique<CPhotoItem>(source.c_str(), ""));
        jobs.push_back(items.back()->StartPrepare(*m_settings));
        workers.Start(jobs.back());
    }
    std::size_t largest = 0;
    for (const auto& job : jobs) {
        while (!job->Done.load())
            workers.WaitForAnyDone(10);
        largest = std::max(largest, job->HeldBytes);
    }
    EXPECT_GT(largest, 0u);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (workers.HeldBytes() != 0 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(workers.HeldBytes(), 0u) << "idle workers keep nothing";
    for (size_t i = 0; i < items.size(); ++i) {
        if (items[i]->FinishPrepare(*jobs[i]))
            items[i]->DeleteResizedFile();
    }
}

TEST_F(PhotoJobTest, ACancelledBatchLeavesNoFileBehind) {
    std::vector<std::unique_ptr<CPhotoItem>> items;
    std::vector<std::shared_ptr<CPhotoJob>> jobs;
    {
        CPhotoWorkers workers(2);
        for (int copy = 0; copy < 4; ++copy) {
            for (const std::string& source : m_sources) {
                items.push_back(std::make_unique<CPhotoItem>(source.c_str(), ""));
                jobs.push_back(items.back()->StartPrepare(*m_settings));
                workers.Start(jobs.back());
            }
        }
        // Some are done, some running, the rest waiting.
        while (!jobs[0]->Done.load())
            workers.WaitForAnyDone(10);
        workers.CancelAll();
        for (const auto& job : jobs) {
            while (!job->Done.load())
                workers.WaitForAnyDone(10);
        }
        EXPECT_FALSE(jobs.back()->Written) << "a job still waiting never runs";
    }
    // Only what is taken stays: the first photo is finished and kept; every
    // other job is dropped with its work file.
    ASSERT_TRUE(items[0]->FinishPrepare(*jobs[0]));
    jobs.erase(jobs.begin() + 1, jobs.end());
    EXPECT_EQ(FilesIn(m_out), std::vector<std::string>{"sunset_800.jpg"});
    items[0]->DeleteResizedFile();
}

// A request waits while what is held and it would pass the budget; one made
// while nothing is held fits however large; cancel ends a wait with nothing
// taken.
TEST(MemoryBudgetTest, RequestsWaitForRoomAndCancelEndsTheWait) {
    CMemoryBudget budget(100);
    const std::atomic<bool> go{false};
    ASSERT_TRUE(budget.Acquire(60, go));
    ASSERT_TRUE(budget.Acquire(40, go)) << "exactly full fits";

    std::atomic<bool> admitted{false};
    std::thread waiter([&] { admitted = budget.Acquire(30, go); });
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_FALSE(admitted.load()) << "no room yet";
    budget.Release(40);
    waiter.join();
    EXPECT_TRUE(admitted.load());
    EXPECT_EQ(budget.Held(), 90u);

    std::atomic<bool> cancel{false};
    std::atomic<int> result{-1};
    std::thread cancelled([&] { result = budget.Acquire(50, cancel) ? 1 : 0; });
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    EXPECT_EQ(result.load(), -1);
    cancel = true;
    cancelled.join();
    EXPECT_EQ(result.load(), 0);
    EXPECT_EQ(budget.Held(), 90u) << "a cancelled request takes nothing";

    EXPECT_FALSE(budget.TryAcquire(11)) << "no room now: nothing taken";
    EXPECT_TRUE(budget.TryAcquire(10));
    std::thread waiting([&] { budget.Acquire(5, go); });
    while (!budget.HasWaiters())
        std::this_thread::yield();
    budget.Release(10);
    waiting.join();
    EXPECT_FALSE(budget.HasWaiters());
    budget.Release(95);
    {
        CMemoryBudgetShare share;
        ASSERT_TRUE(share.Take(budget, 1000, go)) << "alone, larger than the budget";
        EXPECT_EQ(budget.Held(), 1000u);
    }
    EXPECT_EQ(budget.Held(), 0u) << "the share gives its bytes back";
}

TEST(PhotoWorkersTest, DestroyingThePoolDropsQueuedJobsAndWaitsForRunningOnes) {
    auto job = std::make_shared<CPhotoJob>();
    job->SourcePath = "/nonexistent/photo.jpg";
    {
        CPhotoWorkers workers(1);
        EXPECT_EQ(workers.ThreadCount(), 1);
        for (int i = 0; i < 5; ++i)
            workers.Start(job);
    }
    EXPECT_TRUE(job->Done.load());
    EXPECT_FALSE(job->InfoRead);
    EXPECT_GE(CPhotoWorkers().ThreadCount(), 1) << "one worker per core, at least one";
}

} // namespace
