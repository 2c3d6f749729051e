// Adding dropped paths through the document (AddPaths): the one way photos
// come in. Cancel keeps exactly the photos taken before it, a close during the
// work stops it and follows it, paths that are no regular file are listed
// without ever being opened, and the progress bar moves with the counter.
#include "DocFixture.h"

#include <algorithm>
#include <filesystem>
#include <string>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;
using doctest::FakeProgressWindow;

namespace {

// Runs the add with two workers, so that a later photo can be finished before an earlier one, and
// looks at the results through the document and the temporary folder.
class AddPathsTest : public DocTest {
protected:
    void SetUp() override {
        DocTest::SetUp();
        // The counting wrappers of the test library keep single-threaded
        // books: the workers call the library's own entry points.
        m_library.reset();
        m_doc->AddThreads = 2;
        // No size notice unless a test turns Split on.
        m_doc->Settings.Split = 0;
    }
    void TearDown() override {
        // The hooks are static and hold references to a test's local variables, so they must not
        // survive into the next test.
        FakeProgressWindow::OnDispatch = nullptr;
        FakeProgressWindow::OnReport = nullptr;
        DocTest::TearDown();
    }
    void AddPaths(const std::vector<std::string>& paths) {
        CStringArray array;
        for (const std::string& path : paths)
            array.Add(path.c_str());
        m_doc->AddPaths(array);
    }
    // Regular files in the temporary folder (the toolkit keeps a folder of its own there).
    std::vector<std::string> TmpFiles() const {
        // Sorted, because a directory iterator gives its entries in no fixed order.
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(m_dir / "tmp")) {
            if (entry.is_regular_file())
                names.push_back(entry.path().filename().string());
        }
        std::sort(names.begin(), names.end());
        return names;
    }
    // Counts files that end in .part, the form a resized photo has while it is not yet taken. The
    // name must be longer than the ending itself.
    int WorkFiles() const {
        int count = 0;
        for (const std::string& name : TmpFiles())
            count += name.size() > 5 && name.compare(name.size() - 5, 5, ".part") == 0;
        return count;
    }
    // The source paths in the document's own order, so a comparison checks the order as well as
    // the content.
    std::vector<std::string> Sources() const {
        std::vector<std::string> sources;
        for (CPhotoItem* item : m_doc->Items)
            sources.emplace_back(item->Source.Path);
        return sources;
    }
};

TEST_F(AddPathsTest, FilesAndOneLevelOfFoldersBecomePhotosInOrderAndFailuresAreListed) {
    const std::string notes = m_dir / "in/notes.txt";
    // Photo creates the folders it needs, so this comes before the notes file is written to the
    // same folder.
    const std::string a = Photo("one.bmp"), b = Photo("in/b.bmp"), deep = Photo("in/sub/d.bmp");
    TempDir::WriteBytes(notes, "plain text");
    m_doc->Settings.Split = 1;
    // A limit of 0 brings up the size notice even for photos this small.
    m_doc->Settings.SplitSize = 0;
    // The first path is given twice: the repeat adds no second photo and is not listed as a
    // failure either.
    AddPaths({a, m_dir / "in", a});
    EXPECT_EQ(Sources(), (std::vector<std::string>{a, b})) << "the subfolder is not entered";
    ASSERT_EQ(m_doc->LoadErrorLists.size(), 1u);
    EXPECT_EQ(m_doc->LoadErrorLists[0], std::vector<std::string>{notes});
    ASSERT_EQ(m_doc->Messages.size(), 1u) << "the size notice, once";
    // Whole KBytes, rounded down: 2047 bytes would show as 1.
    EXPECT_EQ(m_doc->Messages[0].text, "添付ファイルの合計サイズが " +
                                           std::to_string(m_doc->TotalSize / 1024) +
                                           " KBytes になりました。");
    EXPECT_EQ(m_doc->TotalSize, m_doc->Items[0]->Resized.Size + m_doc->Items[1]->Resized.Size);
    EXPECT_EQ(m_doc->Hints.back(), CQuillsnapDoc::HINT_ITEMS);
    EXPECT_TRUE(m_doc->ProgressClosed);
    ASSERT_FALSE(m_doc->StatusTexts.empty());
    EXPECT_EQ(m_doc->StatusTexts.front(), "イメージを作成中 " + a);
    EXPECT_EQ(m_doc->StatusTexts.back(), "") << "back to the idle text";
    EXPECT_FALSE(m_doc->InBatch());
}

TEST_F(AddPathsTest, CancelDuringTheSecondKeepsOnlyTheFirstEvenWithTheThirdDoneAhead) {
    // The second photo is far larger than the 64 by 48 of the others, so it keeps one worker busy
    // while the other runs ahead.
    const std::vector<std::string> paths = {Photo("c/1.bmp"), Photo("c/2.bmp", 3000, 2000),
                                            Photo("c/3.bmp"), Photo("c/4.bmp"), Photo("c/5.bmp")};
    bool pressed = false;
    FakeProgressWindow::OnDispatch = [&](FakeProgressWindow& window) {
        // The second is still being made while the small ones after it are done
        // on the other worker, their work files written: now Cancel is pressed.
        if (window.Current() == 2 && WorkFiles() >= 2 && !pressed) {
            pressed = true;
            window.Cancelled = true;
        }
    };
    AddPaths(paths);
    // If the awaited moment never came, nothing was cancelled and the checks below would prove
    // nothing.
    ASSERT_TRUE(pressed) << "the second photo was done before the others";
    EXPECT_EQ(Sources(), std::vector<std::string>{paths[0]});
    EXPECT_EQ(m_doc->TotalSize, m_doc->Items[0]->Resized.Size);
    // Photos finished ahead but not yet taken must lose their files too, not only the one still
    // being made.
    EXPECT_EQ(TmpFiles(), std::vector<std::string>{"1.jpg"}) << "no work file of the others";
    EXPECT_TRUE(m_doc->LoadErrorLists.empty()) << "no list after Cancel";
    EXPECT_FALSE(m_doc->InBatch());
    // Nothing of the cancelled photos still holds its path.
    AddPaths({paths[2]});
    // The third photo was already made once before Cancel. Were its path still held, this second
    // add would drop it as a duplicate.
    EXPECT_EQ(Sources(), (std::vector<std::string>{paths[0], paths[2]}));
}

TEST_F(AddPathsTest, PathsThatAreNoRegularFileAreListedWithoutBeingOpened) {
    const std::string photo = Photo("odd/photo.bmp");
    const std::string fifo = m_dir / "odd/fifo.jpg";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // This one is reached through its folder, so the check must also cover what a folder contains,
    // not only the dropped paths.
    const std::string innerFifo = m_dir / "folder/inner.jpg";
    fs::create_directories(m_dir / "folder");
    ASSERT_EQ(::mkfifo(innerFifo.c_str(), 0600), 0);
    const std::string socketPath = m_dir / "odd/sock.jpg";
    const int sock = ::socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(sock, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // Strictly smaller, to leave room for the terminator, which comes from the zeroed address.
    ASSERT_LT(socketPath.size(), sizeof address.sun_path);
    std::copy(socketPath.begin(), socketPath.end(), address.sun_path);
    // Binding is what creates the socket file at the path.
    ASSERT_EQ(::bind(sock, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    const std::string loop = m_dir / "odd/loop";
    // A link to itself can never be resolved, so asking what it points to fails with an error.
    fs::create_directory_symlink(loop, loop);
    const std::string device = "/dev/null";
    // A FIFO opened for reading waits for a writer for ever: a hung drop ends the test.
    ::alarm(120);
    AddPaths({fifo, photo, socketPath, device, loop, m_dir / "folder"});
    ::alarm(0);
    ::close(sock);
    EXPECT_EQ(Sources(), std::vector<std::string>{photo});
    ASSERT_EQ(m_doc->LoadErrorLists.size(), 1u);
    std::vector<std::string> listed = m_doc->LoadErrorLists[0];
    // Only the set of listed paths matters here, so both sides are sorted.
    std::sort(listed.begin(), listed.end());
    std::vector<std::string> expected = {fifo, socketPath, device, loop, innerFifo};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(listed, expected);
}

TEST_F(AddPathsTest, TheBarMovesWithTheCounterAtEveryStep) {
    std::vector<std::string> paths;
    // Photos 1, 4 and 7 are much wider than the rest, so the workers tend to finish out of order
    // while counter and bar must still only move forward.
    for (int i = 0; i < 9; ++i)
        paths.push_back(Photo("bar/p" + std::to_string(i) + ".bmp", i % 3 == 1 ? 1600 : 120, 90));
    AddPaths(paths);
    ASSERT_EQ(m_doc->Items.GetSize(), 9);
    // Without this an empty list would pass the loop below unchecked.
    ASSERT_FALSE(m_doc->ProgressSteps.empty());
    int previous = 0;
    int previousCount = 1;
    for (const doctest::ProgressStep& step : m_doc->ProgressSteps) {
        SCOPED_TRACE(std::to_string(step.current) + " of " + std::to_string(step.total) + " at " +
                     std::to_string(step.bar));
        ASSERT_EQ(step.total, 9);
        // "n of 9" covers the n-th ninth of the bar.
        EXPECT_GE(step.bar, (step.current - 1) * 400 / step.total);
        EXPECT_LE(step.bar, step.current * 400 / step.total);
        EXPECT_GE(step.bar, previous) << "the bar never goes back";
        EXPECT_GE(step.current, previousCount) << "nor the counter";
        previous = step.bar;
        previousCount = step.current;
    }
}

struct CloseCase {
    const char* name;
    int atPhoto; // the close comes while this photo is shown
    int folder;  // the settings' Folder
};

class AddPathsCloseTest : public AddPathsTest, public testing::WithParamInterface<CloseCase> {};

TEST_P(AddPathsCloseTest, ACloseStopsTheWorkAndFollowsIt) {
    const CloseCase& c = GetParam();
    m_doc->Settings.Folder = c.folder;
    std::vector<std::string> paths;
    for (int i = 0; i < 6; ++i)
        paths.push_back(Photo("q/p" + std::to_string(i) + ".bmp", 900, 600));
    // The broken file comes last and would be listed if the work ran to its end, so the empty
    // error list below shows that it did not.
    TempDir::WriteBytes(m_dir / "q/broken.bmp", "BM broken");
    paths.push_back(m_dir / "q/broken.bmp");
    int refusedCloses = 0;
    FakeProgressWindow::OnDispatch = [&](FakeProgressWindow& window) {
        // At or after the photo, because the counter may pass a number between two dispatches.
        // After one refusal the hook stops asking.
        if (window.Current() >= c.atPhoto && refusedCloses == 0) {
            // The frame asks the document first (File > Exit, the close box, SIGTERM).
            refusedCloses += m_doc->CanCloseFrame(nullptr) ? 0 : 1;
        }
    };
    AddPaths(paths);
    EXPECT_EQ(refusedCloses, 1) << "the close waits for the work to stop";
    EXPECT_EQ(m_doc->CloseRequests, 1) << "and is asked for again when it has";
    EXPECT_FALSE(m_doc->InBatch());
    // Six photos are good, so fewer than six means that some were given up.
    EXPECT_LT(m_doc->Items.GetSize(), 6) << "the work stopped";
    EXPECT_TRUE(m_doc->LoadErrorLists.empty());
    EXPECT_TRUE(m_doc->Messages.empty());
    EXPECT_TRUE(m_doc->CanCloseFrame(nullptr));
    // The photos taken stay until the document goes, as at any close; then
    // only the temporary folder's resized files go with them.
    std::vector<std::string> kept;
    // The paths are copied because the items go with the document, and the files are checked after
    // that.
    for (CPhotoItem* item : m_doc->Items)
        kept.emplace_back(item->Resized.Path);
    for (const std::string& path : kept)
        EXPECT_TRUE(fs::exists(path));
    m_doc.reset();
    // With Folder 0 the resized files are temporary and go with the document; with Folder 1 they
    // lie in Resize beside the sources and stay.
    for (const std::string& path : kept)
        EXPECT_EQ(fs::exists(path), c.folder != 0) << path;
    EXPECT_EQ(WorkFiles(), 0);
    if (c.folder != 0) {
        for (const auto& entry : fs::directory_iterator(m_dir / "q/Resize"))
            EXPECT_EQ(entry.path().extension(), ".jpg") << "no work file left";
    }
}

// The close comes at the first photo, in the middle, and in the middle with the files kept. The
// case names become part of the test names, so they hold only letters.
INSTANTIATE_TEST_SUITE_P(Moments, AddPathsCloseTest,
                         testing::Values(CloseCase{"First", 1, 0}, CloseCase{"Middle", 4, 0},
                                         CloseCase{"MiddleResizeFolder", 3, 1}),
                         [](const auto& info) { return info.param.name; });

TEST_F(AddPathsTest, ACloseDuringTheLoadErrorListClosesAfterIt) {
    const std::string broken = m_dir / "broken.bmp";
    TempDir::WriteBytes(broken, "BM broken");
    // Split is on so that a size notice would be due after the list; its absence shows that the
    // close put a stop to it.
    m_doc->Settings.Split = 1;
    m_doc->Settings.SplitSize = 0;
    bool refused = false;
    // Runs while the error list is up, when the add is not over yet, so the close must be refused
    // and asked for again later.
    m_doc->DuringLoadErrors = [&] { refused = !m_doc->CanCloseFrame(nullptr); };
    AddPaths({Photo("ok.bmp"), broken});
    ASSERT_EQ(m_doc->LoadErrorLists.size(), 1u);
    EXPECT_TRUE(refused);
    EXPECT_TRUE(m_doc->Messages.empty()) << "no size notice after the close";
    EXPECT_EQ(m_doc->CloseRequests, 1);
    EXPECT_TRUE(m_doc->CanCloseFrame(nullptr)) << "nothing under way any more";
}

TEST_F(AddPathsTest, PathsHandedOverDuringAnAddAreAddedAfterIt) {
    const std::vector<std::string> first = {Photo("h/1.bmp"), Photo("h/2.bmp", 1200, 900),
                                            Photo("h/3.bmp")};
    const std::string handed = Photo("h/handed.bmp");
    bool once = false;
    FakeProgressWindow::OnDispatch = [&](FakeProgressWindow& window) {
        // The flag keeps a later dispatch on the same photo from handing the path over again.
        if (window.Current() == 2 && !once) {
            once = true;
            // Called from inside the running add: it only queues the path and returns, so the
            // window count is still 1.
            AddPaths({handed});
            EXPECT_EQ(m_doc->ProgressWindowsCreated, 1) << "no add inside the add";
        }
    };
    AddPaths(first);
    ASSERT_TRUE(once);
    EXPECT_EQ(Sources(), (std::vector<std::string>{first[0], first[1], first[2], handed}));
    // The queued path gets an add of its own, with a second progress window, once the first is
    // done.
    EXPECT_EQ(m_doc->ProgressWindowsCreated, 2);
}

} // namespace
