// The photo item: size rules, naming, the resize pipeline with its progress and
// cancel, rotation, and the release of every image the pipeline makes.
#include "photo/PhotoItem.h"

#include "PhotoTestSupport.h"
#include "TempDir.h"
#include "WinBase.h"
#include "settings/ProfileUtil.h"
#include "settings/SetupInfo.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <sys/stat.h>

using namespace phototest;
namespace fs = std::filesystem;

namespace {

// The name becomes the suffix of the generated test name, so it must be unique in its table and
// hold only letters, digits and underscores, as GoogleTest demands.
struct SizeCase {
    const char* name;
    int width, height, boxWidth, boxHeight;
    int expectedWidth, expectedHeight;
};

class FitSizeTest : public testing::TestWithParam<SizeCase> {};

// Both axes are checked, because a mistake in the scale may show only on the side that does not
// limit the result.
TEST_P(FitSizeTest, FitsTheBoxKeepingTheAspectRatio) {
    const SizeCase& c = GetParam();
    const SIZE size = FitSize(c.width, c.height, c.boxWidth, c.boxHeight);
    EXPECT_EQ(size.cx, c.expectedWidth);
    EXPECT_EQ(size.cy, c.expectedHeight);
}

// The tighter side fills the box and the other follows. Landscape: 2000 x 560 / 3000 = 373.3, so
// 373. TallInWideBox: the height limits, giving 100 x 200 / 400 = 50, although the box is 300
// wide.
INSTANTIATE_TEST_SUITE_P(
    Cases, FitSizeTest,
    testing::Values(SizeCase{"Landscape", 3000, 2000, 560, 560, 560, 373},
                    SizeCase{"Portrait", 2000, 3000, 560, 560, 373, 560},
                    SizeCase{"ThumbnailOfResult", 560, 373, 200, 200, 200, 133},
                    SizeCase{"SmallIsEnlarged", 100, 50, 200, 200, 200, 100},
                    SizeCase{"Square", 640, 640, 200, 200, 200, 200},
                    // 3 x 200 / 8 = 75 exactly; 5 x 200 / 8 = 125; 1 x 200 / 400 = 0.5 rounds up.
                    SizeCase{"HalfRoundsAwayFromZero", 400, 1, 200, 200, 200, 1},
                    SizeCase{"TallInWideBox", 100, 400, 300, 200, 50, 200}),
    [](const auto& info) { return info.param.name; });

// The three flags switch the limits and enlarging on, the two values are the limits themselves,
// and rotation counts quarter turns. The source size is given unrotated.
struct RuleCase {
    const char* name;
    bool width, height, expand;
    int widthValue, heightValue;
    int sourceWidth, sourceHeight, rotation;
    int expectedWidth, expectedHeight;
};

class ResizedSizeTest : public testing::TestWithParam<RuleCase> {
protected:
    // Runs once before the first case and sets the global ini path to a file in a directory that
    // does not exist, so the cases rest on the fields they set and not on a profile of the
    // machine.
    static void SetUpTestSuite() { IniFilePath = "/nonexistent/Quillsnap.ini"; }
};

// The five settings under test are assigned one by one after construction, so a case does not
// depend on what a new CSetupInfo holds in them.
TEST_P(ResizedSizeTest, FollowsTheFirstRuleThatApplies) {
    const RuleCase& c = GetParam();
    CSetupInfo s;
    s.Width = c.width;
    s.Height = c.height;
    s.Expand = c.expand;
    s.WidthValue = c.widthValue;
    s.HeightValue = c.heightValue;
    const SIZE size = ComputeResizedSize(s, c.sourceWidth, c.sourceHeight, c.rotation);
    EXPECT_EQ(size.cx, c.expectedWidth);
    EXPECT_EQ(size.cy, c.expectedHeight);
}

// A limit that is switched off is ignored: HeightOnlyShrinks gives 3000 x 480 / 2000 = 720, wider
// than the unused 560. QuarterTurnSwapsFirst fits 2000 x 3000 and so gets 373 x 560.
// ThinStripKeepsOnePixel would come to 2 x 560 / 6000 = 0.19, which rounds to 0, and is held at 1.
INSTANTIATE_TEST_SUITE_P(
    Cases, ResizedSizeTest,
    testing::Values(
        RuleCase{"DefaultsLandscape", true, true, false, 560, 560, 3000, 2000, 0, 560, 373},
        RuleCase{"DefaultsPortrait", true, true, false, 560, 560, 2000, 3000, 0, 373, 560},
        RuleCase{"DefaultsSmallStays", true, true, false, 560, 560, 400, 300, 0, 400, 300},
        RuleCase{"ExpandEnlarges", true, true, true, 560, 560, 400, 300, 0, 560, 420},
        RuleCase{"WidthOnlyShrinks", true, false, false, 560, 560, 3000, 2000, 0, 560, 373},
        RuleCase{"WidthOnlyKeepsNarrow", true, false, false, 560, 560, 300, 900, 0, 300, 900},
        RuleCase{"HeightOnlyShrinks", false, true, false, 560, 480, 3000, 2000, 0, 720, 480},
        RuleCase{"HeightOnlyExpand", false, true, true, 560, 480, 300, 200, 0, 720, 480},
        RuleCase{"NeitherKeepsSize", false, false, true, 560, 560, 3000, 2000, 0, 3000, 2000},
        RuleCase{"BothOnlyHeightExceeds", true, true, false, 800, 600, 700, 700, 0, 600, 600},
        RuleCase{"QuarterTurnSwapsFirst", true, true, false, 560, 560, 3000, 2000, 1, 373, 560},
        RuleCase{"HalfTurnKeepsAxes", true, true, false, 560, 560, 3000, 2000, 2, 560, 373},
        RuleCase{"ThinStripKeepsOnePixel", true, true, false, 560, 560, 6000, 2, 0, 560, 1}),
    [](const auto& info) { return info.param.name; });

// Pipeline tests run the real imaging library on generated files.
class PhotoItemTest : public testing::Test {
protected:
    // The ini path is set before CSetupInfo is built, so the settings belong to this test's own
    // directory. The output folder must exist before a test calls Prepare.
    void SetUp() override {
        IniFilePath = (m_dir / "Quillsnap.ini").c_str();
        m_library = std::make_unique<ImagingLibrary>();
        m_settings = std::make_unique<CSetupInfo>();
        m_out = m_dir / "out";
        fs::create_directory(m_out);
        // Folder picks where resized files go. The tests below use 2 for the folder in
        // CreateFolder, 1 for a Resize folder beside the source and 0 for the temporary directory.
        m_settings->Folder = 2;
        m_settings->CreateFolder = m_out.c_str();
    }
    // GoogleTest calls this after the test body has returned, so the items local to the test are
    // already destroyed. A count above zero therefore means an image that neither the pipeline nor
    // the item's destructor released. It is read before the library goes.
    void TearDown() override {
        EXPECT_EQ(ImagingLibrary::LiveImages(), 0u) << "an image was not released";
        m_settings.reset();
        m_library.reset();
    }

    std::string Bitmap(const std::string& name, int w, int h, int bits = 24) {
        const std::string path = m_dir / name;
        WriteBitmap(path, w, h, bits);
        return path;
    }
    std::string Jpeg(const std::string& name, int w, int h) {
        const std::string path = m_dir / name;
        WriteJpeg(path, w, h);
        return path;
    }
    // EXPECT is used because an ASSERT can stand only in a function returning void. The record
    // starts zeroed, so a failed read does not hand indeterminate values to the checks that
    // follow.
    static IK5FILEINFO InfoOf(const char* path) {
        IK5FILEINFO info{};
        EXPECT_TRUE(IK5FileType(path, 0, &info)) << path;
        return info;
    }

    // Declared first, so it is built before the members that hold paths inside it and destroyed
    // after them.
    TempDir m_dir;
    std::string m_out;
    std::unique_ptr<ImagingLibrary> m_library;
    std::unique_ptr<CSetupInfo> m_settings;
};

// With the default limit of 560 the height becomes 400 x 560 / 600 = 373.3, so 373, and the
// thumbnail's becomes 373 x 200 / 560 = 133.2, so 133. Sizes are checked both in the item's record
// and in the written file, since the two could drift apart.
TEST_F(PhotoItemTest, PrepareWritesTheResizedJpegAndThumbnail) {
    const std::string source = Bitmap("IMG_0001.bmp", 600, 400);
    CPhotoItem item(source.c_str(), "IMG_0001.jpg");
    ASSERT_TRUE(item.Prepare(*m_settings));
    EXPECT_EQ(std::string(item.Resized.Path), m_out + "/IMG_0001.jpg");
    EXPECT_EQ(item.Source.Width, 600);
    EXPECT_EQ(item.Source.Height, 400);
    EXPECT_EQ(item.Source.Size, static_cast<int>(fs::file_size(source)));
    EXPECT_EQ(item.BitsPerPixel, 24);
    EXPECT_EQ(item.Resized.Width, 560);
    EXPECT_EQ(item.Resized.Height, 373);
    EXPECT_EQ(item.Resized.Size, static_cast<int>(fs::file_size(m_out + "/IMG_0001.jpg")));
    const IK5FILEINFO written = InfoOf(item.Resized.Path);
    EXPECT_EQ(written.TypeCode, IK5_TYPE_JPEG);
    EXPECT_EQ(written.Width, 560);
    EXPECT_EQ(written.Height, 373);
    EXPECT_EQ(ImagingLibrary::LastJpegQuality, 70);
    EXPECT_EQ(ImagingLibrary::ConvertColorCalls, 0) << "a 24-bit source is not converted";
    EXPECT_NE(item.Thumbnail.First, 0u);
    EXPECT_EQ(item.ThumbnailWidth, 200);
    EXPECT_EQ(item.ThumbnailHeight, 133);
    IK5IMAGEINFO thumb{};
    ASSERT_TRUE(IK5GetImageType(item.Thumbnail.First, &thumb));
    EXPECT_EQ(thumb.Width, 200);
    EXPECT_EQ(thumb.Height, 133);
    // The item is still alive here, so its thumbnail counts as one. A second live image would be
    // an intermediate one that the pipeline kept.
    EXPECT_EQ(ImagingLibrary::LiveImages(), 1u) << "only the thumbnail stays";
}

// The limits only shrink unless Expand is set, so 100 x 50 stays. The thumbnail follows another
// rule and fills its 200 box in either direction, here to 200 x 100.
TEST_F(PhotoItemTest, SmallPhotoKeepsItsSizeButIsReencodedAndThumbnailEnlarged) {
    const std::string source = Bitmap("small.bmp", 100, 50, 8);
    CPhotoItem item(source.c_str(), "small.jpg");
    ASSERT_TRUE(item.Prepare(*m_settings));
    EXPECT_EQ(item.BitsPerPixel, 8);
    EXPECT_EQ(ImagingLibrary::ConvertColorCalls, 1) << "an 8-bit source is converted to 24 bits";
    EXPECT_EQ(item.Resized.Width, 100);
    EXPECT_EQ(item.Resized.Height, 50);
    EXPECT_EQ(InfoOf(item.Resized.Path).TypeCode, IK5_TYPE_JPEG);
    EXPECT_EQ(item.ThumbnailWidth, 200);
    EXPECT_EQ(item.ThumbnailHeight, 100);
}

// An untouched copy can serve only while the photo is not turned. The test takes one item from the
// copy to a quarter turn, where the picture has to be encoded anew even though OriginalImage is
// still set.
TEST_F(PhotoItemTest, OriginalImageCopiesAJpegUnlessTurned) {
    const std::string source = Jpeg("photo.jpg", 700, 500);
    m_settings->OriginalImage = 1;
    CPhotoItem item(source.c_str(), "photo.jpg");
    ASSERT_TRUE(item.Prepare(*m_settings));
    EXPECT_EQ(item.TypeCode, IK5_TYPE_JPEG);
    EXPECT_EQ(TempDir::ReadBytes(std::string(item.Resized.Path)), TempDir::ReadBytes(source));
    EXPECT_EQ(item.Resized.Size, item.Source.Size);
    // Resized.Width and Height must not be read as the pixel size of the copied file, which is
    // still 700 x 500. They hold 500 x 560 / 700 = 400 for the height, while Resized.Size is the
    // real byte count of the copy.
    EXPECT_EQ(item.Resized.Width, 560) << "the target size is recorded for a copy too";
    EXPECT_EQ(item.Resized.Height, 400);
    EXPECT_EQ(item.ThumbnailWidth, 200);
    EXPECT_EQ(item.ThumbnailHeight, 143);
    EXPECT_NE(item.Thumbnail.First, 0u);

    // The path is kept in a separate variable, because SetRotation makes the file again and may
    // assign the member.
    const CString path = item.Resized.Path;
    ASSERT_TRUE(item.SetRotation(*m_settings, 1));
    EXPECT_EQ(item.Resized.Path, path) << "a rotation keeps the file name";
    EXPECT_NE(TempDir::ReadBytes(std::string(item.Resized.Path)), TempDir::ReadBytes(source));
    const IK5FILEINFO turned = InfoOf(item.Resized.Path);
    EXPECT_EQ(turned.Width, 400);
    EXPECT_EQ(turned.Height, 560);
}

// The 300 x 200 source is within the limits, so no resize is due and the type alone forces the
// encoding.
TEST_F(PhotoItemTest, OriginalImageReencodesOtherTypes) {
    const std::string source = Bitmap("photo.bmp", 300, 200);
    m_settings->OriginalImage = 1;
    CPhotoItem item(source.c_str(), "photo.jpg");
    ASSERT_TRUE(item.Prepare(*m_settings));
    EXPECT_EQ(InfoOf(item.Resized.Path).TypeCode, IK5_TYPE_JPEG);
}

// Every file made for the mail (resized, re-encoded, copied untouched, turned) can be read by
// its owner only: it may carry where and when the photo was taken.
TEST_F(PhotoItemTest, ResizedAndCopiedPhotosAreTheOwnersOnly) {
    // The rows cover the three ways a file comes to be: encoded after a resize, copied byte for
    // byte, and made again by a rotation.
    struct Row {
        const char* name;
        bool original;
        int rotation;
    };
    const Row rows[] = {
        {"resized", false, 0},
        {"copied untouched", true, 0},
        {"turned", false, 1},
    };
    for (const Row& r : rows) {
        const std::string source = Jpeg(std::string(r.name) + ".jpg", 700, 500);
        // The source is made readable by others on purpose: a copy that took over the mode of its
        // source would end as 0644 and fail the check for 0600.
        chmod(source.c_str(), 0644);
        m_settings->OriginalImage = r.original;
        CPhotoItem item(source.c_str(), "photo.jpg");
        ASSERT_TRUE(item.Prepare(*m_settings)) << r.name;
        if (r.rotation) {
            ASSERT_TRUE(item.SetRotation(*m_settings, r.rotation)) << r.name;
        }
        struct stat st {};
        ASSERT_EQ(stat(item.Resized.Path, &st), 0) << r.name;
        EXPECT_EQ(st.st_mode & 0777, 0600u) << r.name;
    }
}

// Another user who can write the resize folder plants links before the job, at every name
// a work file could once be given (the process id and a counter) and at the resized name:
// the files they point to stay untouched, and the attachment is the job's own file.
TEST_F(PhotoItemTest, PlantedLinksInTheResizeFolderAreNeverWrittenThrough) {
    // The victim's content and its mode are both compared after each row, since writing through a
    // link and changing the mode through it are separate kinds of damage.
    const std::string victim = m_dir / "precious.txt";
    TempDir::WriteBytes(victim, "the user's own words");
    ::chmod(victim.c_str(), 0644);
    // The counter runs far beyond what three rows can use, so that work files made earlier in the
    // same process do not carry it past the planted names.
    for (int n = 0; n < 4000; ++n) {
        const std::string name =
            m_out + "/.quillsnap-" + std::to_string(::getpid()) + "-" + std::to_string(n) + ".part";
        ASSERT_EQ(::symlink(victim.c_str(), name.c_str()), 0);
    }
    struct Row {
        const char* name;
        bool original;
        int rotation;
    };
    const Row rows[] = {{"copied", true, 0}, {"resized", false, 0}, {"turned", false, 1}};
    for (const Row& r : rows) {
        const std::string source = Jpeg(std::string(r.name) + ".jpg", 700, 500);
        // The row's name serves for the source and for the link, which puts the link exactly where
        // the resized file of this source wants to go.
        ASSERT_EQ(::symlink(victim.c_str(), (m_out + "/" + r.name + ".jpg").c_str()), 0);
        m_settings->OriginalImage = r.original;
        CPhotoItem item(source.c_str(), "photo.jpg");
        ASSERT_TRUE(item.Prepare(*m_settings)) << r.name;
        if (r.rotation) {
            ASSERT_TRUE(item.SetRotation(*m_settings, r.rotation)) << r.name;
        }
        struct stat st {};
        // lstat describes the directory entry itself. Plain stat would follow a link to the
        // victim, report a regular file and hide the failure.
        ASSERT_EQ(::lstat(item.Resized.Path, &st), 0) << r.name;
        EXPECT_TRUE(S_ISREG(st.st_mode)) << r.name << ": the attachment is a link";
        EXPECT_EQ(st.st_mode & 0777, 0600u) << r.name;
        if (r.original) {
            EXPECT_EQ(TempDir::ReadBytes(std::string(item.Resized.Path)),
                      TempDir::ReadBytes(source));
        }
        EXPECT_EQ(TempDir::ReadBytes(victim), "the user's own words") << r.name;
        // This reuses st for the victim, so the checks on the attachment have to come before it.
        // Here stat is right, as the victim is a real file; a mode of 0600 would show that the
        // owner-only setting went through a link.
        ASSERT_EQ(::stat(victim.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, 0644u) << r.name << ": the link's target was changed";
    }
}

// The 900 x 600 source is scaled to 560 x 373 and the turned result is 373 x 560, with the
// thumbnail turned likewise to 133 x 200. Angles are recorded at -9000 for each quarter turn, so
// rotation 3 gives -27000.
TEST_F(PhotoItemTest, RotationScalesFirstThenTurns) {
    const std::string source = Bitmap("wide.bmp", 900, 600);
    CPhotoItem item(source.c_str(), "wide.jpg");
    ASSERT_TRUE(item.Prepare(*m_settings));
    // Without a rotation the library's rotate call is left out altogether, not made with an angle
    // of zero.
    EXPECT_TRUE(ImagingLibrary::RotationAngles.empty());

    ASSERT_TRUE(item.SetRotation(*m_settings, 1));
    EXPECT_EQ(item.Rotation, 1);
    EXPECT_EQ(ImagingLibrary::RotationAngles, std::vector<int>{-9000});
    EXPECT_EQ(item.Resized.Width, 373);
    EXPECT_EQ(item.Resized.Height, 560);
    EXPECT_EQ(item.ThumbnailWidth, 133);
    EXPECT_EQ(item.ThumbnailHeight, 200);
    const IK5FILEINFO turned = InfoOf(item.Resized.Path);
    EXPECT_EQ(turned.Width, 373);
    EXPECT_EQ(turned.Height, 560);
    EXPECT_NE(item.Resized.Size, 0);

    ASSERT_TRUE(item.SetRotation(*m_settings, 3));
    EXPECT_EQ(ImagingLibrary::RotationAngles.back(), -27000);
    ASSERT_TRUE(item.SetRotation(*m_settings, 3)) << "the same rotation changes nothing";
    // Three calls but two recorded angles: asking for the rotation already in force succeeds
    // without running the pipeline's turn again.
    EXPECT_EQ(ImagingLibrary::RotationAngles.size(), 2u);
    EXPECT_EQ(item.Source.Width, 900) << "the source size stays unrotated";
}

// Prepare has not run, so there is no resized file to turn. The call returns true but leaves
// Rotation at 0: a caller cannot take true to mean that the rotation was stored.
TEST_F(PhotoItemTest, SetRotationWithoutResizedFileChangesNothing) {
    CPhotoItem item((m_dir / "never.bmp").c_str(), "never.jpg");
    EXPECT_TRUE(item.SetRotation(*m_settings, 2));
    EXPECT_EQ(item.Rotation, 0);
}

// The old file, its path and the old rotation must survive a failed turn together, so the item
// still describes a file that exists. SetRotation may give them up only once the new picture is
// made.
TEST_F(PhotoItemTest, SetRotationFailsUnchangedWhenTheSourceIsGone) {
    const std::string source = Bitmap("gone.bmp", 64, 48);
    CPhotoItem item(source.c_str(), "gone.jpg");
    ASSERT_TRUE(item.Prepare(*m_settings));
    const CString path = item.Resized.Path;
    fs::remove(source);
    EXPECT_FALSE(item.SetRotation(*m_settings, 1));
    EXPECT_EQ(item.Rotation, 0);
    EXPECT_EQ(item.Resized.Path, path);
    EXPECT_TRUE(fs::exists(std::string(path)));
}

// The empty output folder matters as much as the false result: a source that cannot be decoded
// must not leave a work file behind.
TEST_F(PhotoItemTest, UnreadableSourceFails) {
    const std::string source = m_dir / "notes.txt";
    TempDir::WriteBytes(source, "not a picture\n");
    CPhotoItem item(source.c_str(), "notes.jpg");
    EXPECT_FALSE(item.Prepare(*m_settings));
    EXPECT_TRUE(item.Resized.Path.IsEmpty());
    EXPECT_TRUE(fs::is_empty(m_out));
}

// The 8-bit source adds a colour conversion, so more images are in play when the save fails. The
// live count is read while the item still exists, which means Prepare itself has to release them
// without help from the destructor.
TEST_F(PhotoItemTest, FailedEncodingEmptiesThePathAndReleasesEverything) {
    const std::string source = Bitmap("a.bmp", 640, 480, 8);
    ImagingLibrary::FailJpegSave = true;
    CPhotoItem item(source.c_str(), "a.jpg");
    EXPECT_FALSE(item.Prepare(*m_settings));
    EXPECT_TRUE(item.Resized.Path.IsEmpty());
    EXPECT_EQ(item.Thumbnail.First, 0u);
    EXPECT_EQ(ImagingLibrary::LiveImages(), 0u);
}

// The existing names are written with the content "old" into the target folder before Prepare
// runs, and folder is the value for the Folder setting.
struct NamingCase {
    const char* name;
    std::vector<std::string> existing;
    int folder;
    const char* expected;
};

// PhotoItemTest already derives from testing::Test, so only the parameter interface is added.
// TestWithParam would bring in a second Test base.
class ResizedNameTest : public PhotoItemTest, public testing::WithParamInterface<NamingCase> {};

TEST_P(ResizedNameTest, ChoosesTheFirstFreeName) {
    const NamingCase& c = GetParam();
    // Only the last extension is replaced, so the inner ".png" stays part of the stem and a number
    // goes after it: IMG.png[1].jpg.
    const std::string source = Bitmap("IMG.png.bmp", 32, 24);
    std::string folder = m_out;
    if (c.folder == 1) {
        m_settings->Folder = 1;
        folder = m_dir / "Resize";
        fs::create_directory(folder);
    }
    for (const std::string& name : c.existing)
        TempDir::WriteBytes(folder + "/" + name, "old");
    CPhotoItem item(source.c_str(), "IMG.png.jpg");
    ASSERT_TRUE(item.Prepare(*m_settings));
    EXPECT_EQ(std::string(item.Resized.Path), folder + "/" + c.expected);
    for (const std::string& name : c.existing) {
        // The expected name is left out because the Resize folder case replaces that very file.
        // Files under other names must still read "old".
        if (name != c.expected) {
            EXPECT_EQ(TempDir::ReadBytes(folder + "/" + name), "old") << name;
        }
    }
}

// Numbers are tried upwards from 1 and the first free one wins: in GapIsUsed [1] is taken although
// [2] exists. With Folder 1 a leftover file of the plain name is overwritten instead.
INSTANTIATE_TEST_SUITE_P(
    Cases, ResizedNameTest,
    testing::Values(NamingCase{"Free", {}, 2, "IMG.png.jpg"},
                    NamingCase{"Taken", {"IMG.png.jpg"}, 2, "IMG.png[1].jpg"},
                    NamingCase{"TwoTaken", {"IMG.png.jpg", "IMG.png[1].jpg"}, 2, "IMG.png[2].jpg"},
                    NamingCase{"GapIsUsed", {"IMG.png.jpg", "IMG.png[2].jpg"}, 2, "IMG.png[1].jpg"},
                    NamingCase{"ResizeFolderOverwrites", {"IMG.png.jpg"}, 1, "IMG.png.jpg"}),
    [](const auto& info) { return info.param.name; });

TEST_F(PhotoItemTest, ResizeFolderNeverOverwritesAnotherItemsFile) {
    // a.png and a.jpg of one folder both map to Resize/a.jpg; the second must not
    // replace the first item's picture.
    m_settings->Folder = 1;
    fs::create_directory(m_dir / "Resize"); // the document makes it before preparing
    const std::string first = Bitmap("a.png", 40, 30);
    const std::string second = Jpeg("a.jpg", 30, 40);
    // Both items must be alive together, since a file in the Resize folder is protected here
    // because another item holds it, while a mere leftover may be replaced. The widths, 40 and 30,
    // tell whose picture each file contains.
    CPhotoItem a(first.c_str(), "a.jpg");
    CPhotoItem b(second.c_str(), "a[1].jpg");
    ASSERT_TRUE(a.Prepare(*m_settings));
    ASSERT_TRUE(b.Prepare(*m_settings));
    EXPECT_EQ(std::string(a.Resized.Path), m_dir / "Resize/a.jpg");
    EXPECT_EQ(std::string(b.Resized.Path), m_dir / "Resize/a[1].jpg");
    EXPECT_EQ(InfoOf(a.Resized.Path).Width, 40);
    EXPECT_EQ(InfoOf(b.Resized.Path).Width, 30);

    // Remaking an item may take its own name again.
    ASSERT_TRUE(a.Prepare(*m_settings));
    EXPECT_EQ(std::string(a.Resized.Path), m_dir / "Resize/a.jpg");
    // Files in the Resize folder are meant to outlast their item, unlike those in the temporary
    // directory.
    EXPECT_FALSE(a.DeleteOnDestroy);
}

TEST_F(PhotoItemTest, ResizeFolderNeverOverwritesAListedSource) {
    // A photo dropped from a Resize folder is a source: a.png beside that folder
    // must not write its resized file over it.
    m_settings->Folder = 1;
    // The inner folder is needed because the listed photo already lies in Resize, and its own
    // resized file goes to a Resize folder beside it.
    fs::create_directories(m_dir / "Resize/Resize");
    const std::string inResize = Jpeg("Resize/a.jpg", 30, 40);
    const std::string beside = Bitmap("a.png", 40, 30);
    const std::string before = TempDir::ReadBytes(inResize);
    CPhotoItem listed(inResize.c_str(), "a.jpg");
    ASSERT_TRUE(listed.Prepare(*m_settings));
    // The plain name for a.png would be Resize/a.jpg, the source of the item that is still listed,
    // so the next number is used. The bytes read beforehand prove that the source was not
    // rewritten.
    CPhotoItem added(beside.c_str(), "a[1].jpg");
    ASSERT_TRUE(added.Prepare(*m_settings));
    EXPECT_EQ(std::string(added.Resized.Path), m_dir / "Resize/a[1].jpg");
    EXPECT_EQ(TempDir::ReadBytes(inResize), before);
}

TEST_F(PhotoItemTest, TemporaryFolderFilesGoWithTheirItem) {
    const std::string tmp = m_dir / "tmp";
    fs::create_directory(tmp);
    const char* previous = std::getenv("TMPDIR");
    // The value is copied because setenv may invalidate the text that getenv returned. Afterwards
    // the old pointer is only tested for null, to tell an unset variable from an empty one.
    const std::string saved = previous ? previous : "";
    setenv("TMPDIR", tmp.c_str(), 1);
    m_settings->Folder = 0;
    const std::string source = Bitmap("t.bmp", 50, 40);
    std::string path;
    {
        // The item lives in a block of its own, so its destructor runs before the check that the
        // file is gone.
        CPhotoItem item(source.c_str(), "t.jpg");
        ASSERT_TRUE(item.Prepare(*m_settings));
        EXPECT_TRUE(item.DeleteOnDestroy);
        path = std::string(item.Resized.Path);
        EXPECT_EQ(path, tmp + "/t.jpg");
        EXPECT_TRUE(fs::exists(path));
    }
    EXPECT_FALSE(fs::exists(path));
    previous ? setenv("TMPDIR", saved.c_str(), 1) : unsetenv("TMPDIR");
}

TEST_F(PhotoItemTest, ChosenFolderFilesStayAfterTheItemButDeleteResizedFileRemovesThem) {
    const std::string source = Bitmap("k.bmp", 50, 40);
    std::string path;
    {
        CPhotoItem item(source.c_str(), "k.jpg");
        ASSERT_TRUE(item.Prepare(*m_settings));
        path = std::string(item.Resized.Path);
    }
    EXPECT_TRUE(fs::exists(path));

    // The first item's k.jpg is still there, so this one gets k[1].jpg. DeleteResizedFile also
    // clears the path and the thumbnail, which makes a second call harmless.
    CPhotoItem item(source.c_str(), "k.jpg");
    ASSERT_TRUE(item.Prepare(*m_settings));
    EXPECT_EQ(std::string(item.Resized.Path), m_out + "/k[1].jpg");
    item.DeleteResizedFile();
    EXPECT_FALSE(fs::exists(m_out + "/k[1].jpg"));
    EXPECT_TRUE(item.Resized.Path.IsEmpty());
    EXPECT_EQ(item.Thumbnail.First, 0u);
    item.DeleteResizedFile(); // nothing left to delete: ignored
}

TEST_F(PhotoItemTest, PrepareDeletesThePreviousResizedFile) {
    const std::string source = Bitmap("p.bmp", 50, 40);
    CPhotoItem item(source.c_str(), "p.jpg");
    ASSERT_TRUE(item.Prepare(*m_settings));
    const std::string first(item.Resized.Path);
    // The folder changes between the two calls, so the new file gets another path. In the same
    // folder the item could take its old name again and the deletion would not show.
    m_settings->CreateFolder = m_dir.Path().c_str();
    ASSERT_TRUE(item.Prepare(*m_settings));
    EXPECT_FALSE(fs::exists(first));
    EXPECT_EQ(std::string(item.Resized.Path), m_dir / "p.jpg");
}

// Each phase reports within its own hundred, so a skipped phase leaves a gap and the later ones
// keep their range. The quarter from 200 to 300 belongs to the rotation: 237 is missing in the
// first run and appears after SetRotation.
TEST_F(PhotoItemTest, ProgressRunsThroughThePhasesOnTheFourQuarterScale) {
    const std::string source = Bitmap("prog.bmp", 1200, 800);
    RecordingProgress progress;
    CPhotoItem item(source.c_str(), "prog.jpg");
    ASSERT_TRUE(item.Prepare(*m_settings, &progress));
    ASSERT_FALSE(progress.Values.empty());
    EXPECT_EQ(progress.Probes(), (std::vector<int>{37, 137, 337}))
        << "no rotation, no rotate quarter";
    for (int v : progress.Values) {
        EXPECT_GE(v, 0);
        EXPECT_LE(v, 400);
    }
    // Cleared so that the second list holds the values of the rotation run alone.
    progress.Values.clear();
    ASSERT_TRUE(item.SetRotation(*m_settings, 2, &progress));
    EXPECT_EQ(progress.Probes(), (std::vector<int>{37, 137, 237, 337}));
}

TEST_F(PhotoItemTest, WithoutProgressWindowThePipelineGoesOn) {
    // A progress window that cancelled another pipeline stops only the one it is given to.
    RecordingProgress other(0);
    // Brings the other window into its cancelled state first. The Prepare below would fail if that
    // state were shared between pipelines.
    ASSERT_FALSE(other.ReportProgress(0));
    const std::string source = Bitmap("free.bmp", 300, 200);
    CPhotoItem item(source.c_str(), "free.jpg");
    EXPECT_TRUE(item.Prepare(*m_settings));
}

// The parameter is the progress value at which the recorder cancels.
class CancelTest : public PhotoItemTest, public testing::WithParamInterface<int> {};

TEST_P(CancelTest, CancellingInAnyPhaseFailsThePipeline) {
    const std::string source = Bitmap("c.bmp", 1200, 800, 8);
    RecordingProgress progress(GetParam());
    CPhotoItem item(source.c_str(), "c.jpg");
    // Set directly, because SetRotation does nothing while there is no resized file. With a
    // rotation pending, the rotate phase runs too and a cancel at 250 falls inside it.
    item.Rotation = 1;
    EXPECT_FALSE(item.Prepare(*m_settings, &progress));
    EXPECT_TRUE(item.Resized.Path.IsEmpty());
    EXPECT_EQ(item.Thumbnail.First, 0u);
    EXPECT_TRUE(fs::is_empty(m_out)) << "no resized file is left behind";
    EXPECT_TRUE(progress.Cancelled);
}

// One value for each quarter of the scale, so every phase is interrupted once. The number goes
// into the test name, as in At150.
INSTANTIATE_TEST_SUITE_P(Phases, CancelTest, testing::Values(0, 150, 250, 350),
                         [](const auto& info) { return "At" + std::to_string(info.param); });

// Fifty rounds with one Prepare for each of the two items make the hundred. The gray bitmap goes
// through the conversion, while the JPEG alternates between plain copies at rotation 0 and turned
// encodings.
TEST_F(PhotoItemTest, AHundredPreparesReleaseEveryIntermediateImage) {
    const std::string gray = Bitmap("gray.bmp", 96, 64, 8);
    const std::string jpeg = Jpeg("j.jpg", 64, 96);
    m_settings->OriginalImage = 1;
    CPhotoItem a(gray.c_str(), "gray.jpg");
    CPhotoItem b(jpeg.c_str(), "j.jpg");
    for (int i = 0; i < 50; ++i) {
        ASSERT_TRUE(a.Prepare(*m_settings));
        // In round 0 the item has no resized file yet and the call changes nothing; from round 1
        // on it turns the file of the round before.
        ASSERT_TRUE(b.SetRotation(*m_settings, i % 4));
        ASSERT_TRUE(b.Prepare(*m_settings));
        // Two is one thumbnail for each item. Checking in each round names the first one that
        // leaks, where TearDown would show only the total.
        ASSERT_EQ(ImagingLibrary::LiveImages(), 2u) << "round " << i;
    }
}

} // namespace

namespace {

// The source size is the upright one that the item reports once the EXIF orientation is applied,
// and typeCode is the type of the source, not of the written file.
struct RealPhotoCase {
    const char* name;
    const char* file;
    int typeCode;
    int sourceWidth, sourceHeight;
    int resizedWidth, resizedHeight;
};

class RealPhotoTest : public PhotoItemTest, public testing::WithParamInterface<RealPhotoCase> {};

// The same item is prepared twice, first encoded and then as a copy. The encoded file is a plain
// JPEG even for the progressive source, while the copy must keep the source's bytes.
TEST_P(RealPhotoTest, ResizesUprightAndCopiesJpegsUnchanged) {
    const RealPhotoCase& c = GetParam();
    const std::string source = std::string(PHOTO_TEST_DATA) + "/" + c.file;
    CPhotoItem item(source.c_str(), c.file);
    ASSERT_TRUE(item.Prepare(*m_settings));
    EXPECT_EQ(item.TypeCode, c.typeCode);
    EXPECT_EQ(item.Source.Width, c.sourceWidth);
    EXPECT_EQ(item.Source.Height, c.sourceHeight);
    const IK5FILEINFO written = InfoOf(item.Resized.Path);
    EXPECT_EQ(written.Width, c.resizedWidth);
    EXPECT_EQ(written.Height, c.resizedHeight);
    EXPECT_EQ(written.TypeCode, IK5_TYPE_JPEG);

    m_settings->OriginalImage = 1;
    ASSERT_TRUE(item.Prepare(*m_settings));
    EXPECT_EQ(TempDir::ReadBytes(std::string(item.Resized.Path)), TempDir::ReadBytes(source));
    EXPECT_EQ(item.Resized.Size, item.Source.Size);
}

// For the sunsets the height is 533 x 560 / 800 = 373.1, so 373. The turned photo counts as 479 x
// 720, so its height limits and the width is 479 x 560 / 720 = 372.6, also 373.
INSTANTIATE_TEST_SUITE_P(
    Photos, RealPhotoTest,
    testing::Values(RealPhotoCase{"Baseline", "sunset_800.jpg", IK5_TYPE_JPEG, 800, 533, 560, 373},
                    RealPhotoCase{"Progressive", "sunset_800_progressive.jpg",
                                  IK5_TYPE_JPEG_PROGRESSIVE, 800, 533, 560, 373},
                    RealPhotoCase{"ExifOrientation6", "friends_orient6.jpg", IK5_TYPE_JPEG, 479,
                                  720, 373, 560}),
    [](const auto& info) { return info.param.name; });

} // namespace
