// Adding many photos at once (CPhotoAdder): pipelines on worker threads, the
// list, names and files as AddFile one after the other would make them, and a
// cancelled or abandoned batch that keeps what was taken and leaves no file
// behind.
#include "DocFixture.h"

#include "doc/PhotoAdder.h"

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

class PhotoAdderTest : public DocTest {
protected:
    void SetUp() override {
        DocTest::SetUp();
        // The counting wrappers of the test library keep single-threaded
        // books: the workers call the library's own entry points.
        m_library.reset();
    }
    std::vector<std::string> TmpFiles() const {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(m_dir / "tmp")) {
            if (entry.is_regular_file()) // the toolkit keeps a folder of its own there
                names.push_back(entry.path().filename().string());
        }
        std::sort(names.begin(), names.end());
        return names;
    }
    std::vector<std::string> Names() const {
        std::vector<std::string> names;
        for (CPhotoItem* item : m_doc->Items)
            names.emplace_back(item->Name);
        return names;
    }
    // Takes every queued photo as it finishes: (path, result) in order.
    static std::vector<std::pair<std::string, int>> TakeAll(CPhotoAdder& adder) {
        std::vector<std::pair<std::string, int>> taken;
        while (adder.Pending() > 0) {
            CString path;
            int result = -1;
            if (adder.TakeNext(path, result))
                taken.emplace_back(std::string(path), result);
            else
                adder.Wait(10);
        }
        return taken;
    }
};

TEST_F(PhotoAdderTest, PhotosJoinInDropOrderWithTheNamesOfOneAfterTheOther) {
    const std::string notes = m_dir / "notes.txt";
    TempDir::WriteBytes(notes, "plain text");
    const std::vector<std::string> paths = {Photo("a/IMG.bmp", 900, 600), notes,
                                            Photo("b/IMG.bmp", 300, 200), m_dir / "a/IMG.bmp",
                                            Photo("c/IMG.bmp", 640, 480)};
    std::vector<std::pair<std::string, int>> taken;
    {
        CPhotoAdder adder(*m_doc, 2);
        for (const std::string& path : paths)
            EXPECT_EQ(adder.Add(path.c_str()), CQuillsnapDoc::ADD_OK);
        EXPECT_TRUE(m_doc->InBatch()) << "no removing while photos are made";
        taken = TakeAll(adder);
    }
    EXPECT_FALSE(m_doc->InBatch());
    EXPECT_EQ(taken,
              (std::vector<std::pair<std::string, int>>{
                  {paths[0], 0}, {paths[1], 1}, {paths[2], 0}, {paths[3], 0}, {paths[4], 0}}));
    EXPECT_EQ(Names(), (std::vector<std::string>{"IMG.jpg", "IMG[1].jpg", "IMG[2].jpg"}));
    ASSERT_EQ(m_doc->Items.GetSize(), 3);
    EXPECT_EQ(std::string(m_doc->Items[0]->Resized.Path), Tmp("IMG.jpg"));
    EXPECT_EQ(std::string(m_doc->Items[1]->Resized.Path), Tmp("IMG[1].jpg"));
    EXPECT_EQ(std::string(m_doc->Items[2]->Resized.Path), Tmp("IMG[2].jpg"));
    EXPECT_EQ(m_doc->Items[0]->Resized.Width, 560);
    EXPECT_EQ(m_doc->Items[2]->ThumbnailWidth, 200);
    EXPECT_NE(m_doc->Items[2]->Thumbnail.First, 0u);
    int total = 0;
    for (CPhotoItem* item : m_doc->Items)
        total += item->Resized.Size;
    EXPECT_EQ(m_doc->TotalSize, total);
    EXPECT_EQ(std::string(m_doc->LastFolder), m_dir / "c");
    EXPECT_EQ(TmpFiles(), (std::vector<std::string>{"IMG.jpg", "IMG[1].jpg", "IMG[2].jpg"}))
        << "no work file left over";
}

TEST_F(PhotoAdderTest, UncreatableResizeFolderIsReportedWhenQueued) {
    m_doc->Settings.Folder = 1;
    const std::string path = Photo("shot/a.bmp");
    TempDir::WriteBytes(m_dir / "shot/Resize", "a file where the folder should be");
    CPhotoAdder adder(*m_doc);
    EXPECT_EQ(adder.Add(path.c_str()), CQuillsnapDoc::ADD_NO_FOLDER);
    EXPECT_EQ(adder.Pending(), 0);
    ASSERT_EQ(m_doc->Messages.size(), 1u);
}

struct StopCase {
    const char* name;
    bool cancel; // Cancel, then take the rest; otherwise the adder is simply destroyed
};

class PhotoAdderStopTest : public PhotoAdderTest, public testing::WithParamInterface<StopCase> {};

TEST_P(PhotoAdderStopTest, FinishedPhotosStayAndNothingHalfMadeRemains) {
    std::vector<std::string> paths;
    for (int i = 0; i < 12; ++i)
        paths.push_back(Photo("many/p" + std::to_string(i) + ".bmp", 1600, 1200));
    std::vector<std::pair<std::string, int>> taken;
    {
        CPhotoAdder adder(*m_doc, 2);
        for (const std::string& path : paths)
            adder.Add(path.c_str());
        CString path;
        int result = -1;
        while (!adder.TakeNext(path, result))
            adder.Wait(10);
        taken.emplace_back(std::string(path), result);
        if (GetParam().cancel) {
            adder.Cancel();
            EXPECT_EQ(adder.Pending(), 0) << "nothing after Cancel is taken, finished or not";
            CString more;
            EXPECT_FALSE(adder.TakeNext(more, result));
        }
    }
    ASSERT_EQ(taken[0], std::make_pair(paths[0], 0));
    // The list holds exactly the photos that were finished, in drop order, and
    // the folder exactly their files.
    std::vector<std::string> expected;
    int kept = 0;
    for (size_t i = 0; i < taken.size(); ++i) {
        EXPECT_EQ(taken[i].first, paths[i]);
        if (taken[i].second == CQuillsnapDoc::ADD_OK) {
            ASSERT_LT(kept, m_doc->Items.GetSize());
            EXPECT_EQ(std::string(m_doc->Items[kept]->Source.Path), paths[i]);
            expected.push_back("p" + std::to_string(i) + ".jpg");
            ++kept;
        }
    }
    EXPECT_EQ(m_doc->Items.GetSize(), kept);
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(TmpFiles(), expected);
    EXPECT_FALSE(m_doc->InBatch());
    // Nothing of the dropped photos still holds its path: they can be added again.
    EXPECT_EQ(Add(paths.back()), 0);
    EXPECT_EQ(std::string(m_doc->Items[m_doc->Items.GetSize() - 1]->Source.Path), paths.back());
}

INSTANTIATE_TEST_SUITE_P(Ways, PhotoAdderStopTest,
                         testing::Values(StopCase{"Cancel", true}, StopCase{"Abandon", false}),
                         [](const auto& info) { return info.param.name; });

} // namespace
