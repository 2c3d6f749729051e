// LoadIK5Library: binding by name from the program folder, and failing calls when a library
// or an entry point is missing.
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "WinBase.h"
#include "photo/IK5Library.h"

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
// Unloading the libraries after a decode loses about 11 KB they keep for
// their whole life; the program unloads them only at exit. The leak checker
// ignores what this test's loads allocate, and nothing else.
#define QS_IGNORE_LIBRARY_LIFETIME_ALLOCATIONS __lsan::ScopedDisabler lsanDisabler
#else
#define QS_IGNORE_LIBRARY_LIFETIME_ALLOCATIONS
#endif

namespace {

namespace fs = std::filesystem;

std::string BuiltLibraries() {
    return IK5_LIBRARY_FOLDER;
}

class LoaderTest : public testing::Test {
protected:
    void TearDown() override {
        FreeIK5Library();
        SetLibrarySearchFolder(BuiltLibraries().c_str());
        if (!m_folder.empty())
            fs::remove_all(m_folder);
    }
    std::string EmptyFolder() {
        m_folder =
            (fs::temp_directory_path() / ("ik5loader." + std::to_string(::getpid()))).string();
        fs::create_directories(m_folder);
        return m_folder;
    }
    std::string m_folder;
};

TEST_F(LoaderTest, BindsEveryEntryPointAndWorks) {
    QS_IGNORE_LIBRARY_LIFETIME_ALLOCATIONS;
    SetLibrarySearchFolder(BuiltLibraries().c_str());
    ASSERT_TRUE(LoadIK5Library());
    EXPECT_NE(IK5Entry.FileLoad, nullptr);
    EXPECT_NE(IK5Entry.GetImageType, nullptr);
    EXPECT_NE(IK5Entry.ImageOut, nullptr);
    const std::string photo = std::string(IK5_TEST_DATA) + "/orient6.jpg";
    IK5FILEINFO info{};
    ASSERT_TRUE(IK5FileType(photo.c_str(), 0, &info));
    EXPECT_EQ(info.Width, 96);
    IK5IMAGE image{IK5FileLoad(photo.c_str(), 0, nullptr, 0, 0, 0), 0};
    ASSERT_NE(image.First, 0u);
    const IK5IMAGE small = IK5Resize(&image, 48, 32, 1, nullptr, 0, 0, 0);
    IK5IMAGEINFO record{};
    ASSERT_TRUE(IK5GetImageType(small.First, &record));
    EXPECT_EQ(record.Width, 48);
    EXPECT_TRUE(IK5FreeMemory(small.First));
    EXPECT_TRUE(IK5FreeMemory(image.First));
    FreeIK5Library();
    EXPECT_EQ(IK5Entry.FileLoad, nullptr);
}

// Only IK5COM present: its entry points bind, the others stay null and fail as calls.
TEST_F(LoaderTest, MissingLibrariesLeaveFailingEntryPoints) {
    const std::string folder = EmptyFolder();
    fs::copy_file(BuiltLibraries() + "/IK5COM.so", folder + "/IK5COM.so");
    SetLibrarySearchFolder(folder.c_str());
    EXPECT_FALSE(LoadIK5Library());
    EXPECT_NE(IK5Entry.FreeMemory, nullptr);
    EXPECT_EQ(IK5Entry.FileLoad, nullptr);
    EXPECT_EQ(IK5Entry.Resize, nullptr);
    const std::string photo = std::string(IK5_TEST_DATA) + "/rgb420.jpg";
    IK5FILEINFO info{};
    EXPECT_FALSE(IK5FileType(photo.c_str(), 0, &info));
    EXPECT_EQ(IK5FileLoad(photo.c_str(), 0, nullptr, 0, 0, 0), 0u);
    IK5IMAGE none{};
    EXPECT_EQ(IK5Resize(&none, 10, 10, 1, nullptr, 0, 0, 0).First, 0u);
    EXPECT_EQ(IK5Rotation(&none, -9000, 0, 0, 0, 0, 0, 0, 0, nullptr, 0, 0, 0).First, 0u);
    EXPECT_EQ(IK5ConvertColor(1, 24, 1, 0, 0, 0, 0, 0, 0), 0u);
    EXPECT_FALSE(IK5JpegFileSave("/tmp/x.jpg", 1, 0, 70, 0, "", nullptr, 0, 0, 0));
    const RECT rect{0, 0, 1, 1};
    EXPECT_FALSE(IK5ImageOut(nullptr, 1, &rect, 1));
}

TEST_F(LoaderTest, NothingLoadedBehavesAsFailingCalls) {
    SetLibrarySearchFolder(EmptyFolder().c_str());
    EXPECT_FALSE(LoadIK5Library());
    IK5IMAGEINFO record{};
    EXPECT_FALSE(IK5GetImageType(1, &record));
    EXPECT_FALSE(IK5FreeMemory(1));
}

} // namespace
