// Dropping files and folders on a thumbnail view, headless: the shell's drop
// handle arrives as WM_DROPFILES, readable photos become items, a folder is
// entered one level deep, and what cannot be read is listed, sorted, in the
// load-error dialog.
#include "UiTestSupport.h"

#include "MessageBoxes.h"
#include "app/OpenWith.h"
#include "photo/IK5Library.h"
#include "res/DialogsProgress.h"
#include "ui/common/ImageDrawing.h"

#include <QImage>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace uitest {
namespace {

// Closes the load-error dialog as soon as its modal loop runs, keeping the
// paths it listed. A thread timer makes sure the loop sees a message.
class LoadErrorReader {
public:
    LoadErrorReader() {
        s_self = this;
        m_hook = SetWindowsHookEx(WH_MSGFILTER, &Filter, nullptr, GetCurrentThreadId());
        m_timer = SetTimer(nullptr, 0, 20, nullptr);
    }
    ~LoadErrorReader() {
        KillTimer(nullptr, m_timer);
        UnhookWindowsHookEx(m_hook);
        s_self = nullptr;
    }
    std::vector<std::string> Listed;
    int Shown = 0;

private:
    static BOOL FindList(HWND hwnd, LPARAM found) {
        if (GetDlgItem(hwnd, 1029)) {
            *reinterpret_cast<HWND*>(found) = hwnd;
            return FALSE;
        }
        return TRUE;
    }
    static LRESULT Filter(int code, WPARAM wParam, LPARAM lParam) {
        if (code == MSGF_DIALOGBOX && s_self) {
            HWND dialog = nullptr;
            EnumThreadWindows(GetCurrentThreadId(), &FindList, reinterpret_cast<LPARAM>(&dialog));
            if (dialog) {
                HWND list = GetDlgItem(dialog, 1029);
                const int count = static_cast<int>(SendMessage(list, LB_GETCOUNT, 0, 0));
                for (int i = 0; i < count; ++i) {
                    char text[1024] = {};
                    SendMessage(list, LB_GETTEXT, i, reinterpret_cast<LPARAM>(text));
                    s_self->Listed.push_back(text);
                }
                ++s_self->Shown;
                EndDialog(dialog, IDOK);
            }
        }
        return CallNextHookEx(s_self ? s_self->m_hook : nullptr, code, wParam, lParam);
    }
    static LoadErrorReader* s_self;
    HHOOK m_hook = nullptr;
    UINT_PTR m_timer = 0;
};
LoadErrorReader* LoadErrorReader::s_self = nullptr;

class DropTest : public UiWindowTest {
protected:
    void SetUp() override {
        UiWindowTest::SetUp();
        // Small files and no size notice: the drop shows no message box.
        WriteSetting("Split", 0);
        // Loaded once for the whole test program: unloading the imaging libraries
        // leaves their one-time allocations behind, which the leak checker reports.
        static const bool loaded = LoadIK5Library();
        (void)loaded;
        const fs::path data = QS_TEST_PHOTOS;
        m_photos = fs::path(dir.Path()) / "photos";
        fs::create_directories(m_photos / "folder" / "inner");
        fs::copy_file(data / "orient1.jpg", m_photos / "single.jpg");
        fs::copy_file(data / "rgb420.jpg", m_photos / "folder" / "a.jpg");
        fs::copy_file(data / "gray.jpg", m_photos / "folder" / "b.jpg");
        fs::copy_file(data / "progressive.jpg", m_photos / "folder" / "inner" / "deep.jpg");
        TempDir::WriteBytes((m_photos / "folder" / "notes.txt").string(), "not a photo");
        TempDir::WriteBytes((m_photos / "broken.jpg").string(), "\xFF\xD8 truncated");
    }

    // Hands the paths to the view as the desktop does, and lets the view run the drop.
    void Drop(CThumbnailView* view, const std::vector<std::string>& paths) {
        std::vector<const char*> raw;
        for (const std::string& p : paths)
            raw.push_back(p.c_str());
        HDROP drop = CreateDropHandle(raw.data(), static_cast<UINT>(raw.size()), POINT{20, 20});
        view->PostMessage(WM_DROPFILES, reinterpret_cast<WPARAM>(drop), 0);
        DrainMessages();
    }
    std::string Path(const char* relative) const { return (m_photos / relative).string(); }

    fs::path m_photos;
};

TEST_F(DropTest, FilesAndOneLevelOfFoldersBecomeItemsAndFailuresAreListed) {
    ASSERT_NO_FATAL_FAILURE(Open());
    // Both views take files from the desktop.
    EXPECT_TRUE(SingleView()->GetExStyle() & WS_EX_ACCEPTFILES);
    EXPECT_TRUE(SplitView()->GetExStyle() & WS_EX_ACCEPTFILES);
    LoadErrorReader errors;
    Drop(SingleView(), {Path("single.jpg"), Path("broken.jpg"), Path("folder")});

    std::vector<std::string> names;
    for (int i = 0; i < doc->Items.GetSize(); ++i)
        names.push_back(doc->Items[i]->Name.GetString());
    std::sort(names.begin() + 1, names.end()); // folder entries come in listing order
    EXPECT_EQ(names, (std::vector<std::string>{"single.jpg", "a.jpg", "b.jpg"}));
    EXPECT_GT(doc->TotalSize, 0);
    // The unreadable file and the text file, with full paths, sorted; the
    // subfolder was not entered.
    EXPECT_EQ(errors.Shown, 1);
    EXPECT_EQ(errors.Listed,
              (std::vector<std::string>{Path("broken.jpg"), Path("folder/notes.txt")}));
    // The view relaid out for three items; the status pane is back to the idle text.
    const int columns = SingleView()->GetLayout().columns;
    ASSERT_GT(columns, 0);
    EXPECT_EQ(SingleView()->GetTotalSize().cy, (3 + columns - 1) / columns * 270);
    EXPECT_STREQ(frame->GetStatusBar().GetPaneText(0).GetString(), "レディ");
}

// A 35-byte GIF claiming 18000 x 18000 pixels (a gigabyte decoded) is refused before it is
// decoded and listed by name; the photo dropped with it is added.
TEST_F(DropTest, APictureLargerThanTheLimitIsListedNotDecoded) {
    const std::string bomb = Path("bomb.gif");
    TempDir::WriteBytes(bomb, std::string("GIF89a\x50\x46\x50\x46\x80\0\0\0\0\0\xFF\xFF\xFF"
                                          ",\0\0\0\0\x50\x46\x50\x46\0\x02\x02\x44\x01\0;",
                                          35));
    ASSERT_NO_FATAL_FAILURE(Open());
    LoadErrorReader errors;
    Drop(SingleView(), {bomb, Path("single.jpg")});
    ASSERT_EQ(doc->Items.GetSize(), 1);
    EXPECT_STREQ(doc->Items[0]->Name.GetString(), "single.jpg");
    EXPECT_EQ(errors.Shown, 1);
    EXPECT_EQ(errors.Listed, std::vector<std::string>{bomb});
}

TEST_F(DropTest, DroppingAnAttachedFileAgainAddsAndListsNothing) {
    ASSERT_NO_FATAL_FAILURE(Open());
    LoadErrorReader errors;
    Drop(SingleView(), {Path("single.jpg")});
    ASSERT_EQ(doc->Items.GetSize(), 1);
    Drop(SingleView(), {Path("single.jpg")});
    EXPECT_EQ(doc->Items.GetSize(), 1);
    EXPECT_EQ(errors.Shown, 0);
}

} // namespace
} // namespace uitest

namespace uitest {
namespace {

TEST(ImageDrawingTest, GrayAndRgbPixelsFillTheRectangle) {
    HDC screen = GetDC(nullptr);
    HDC memory = CreateCompatibleDC(screen);
    HBITMAP bitmap = CreateCompatibleBitmap(screen, 8, 4);
    HGDIOBJ old = SelectObject(memory, bitmap);
    const BYTE rgb[] = {255, 0, 0, 255, 0, 0, 0, 0, 255, 0, 0, 255};
    RECT left{0, 0, 4, 4};
    ASSERT_TRUE(DrawImagePixels(memory, rgb, 2, 2, 6, 3, &left));
    const BYTE gray[] = {200, 200, 200, 200};
    RECT right{4, 0, 8, 4};
    ASSERT_TRUE(DrawImagePixels(memory, gray, 2, 2, 2, 1, &right));
    EXPECT_EQ(GetPixel(memory, 0, 0) & 0xFFFFFF, RGB(255, 0, 0));
    EXPECT_EQ(GetPixel(memory, 3, 3) & 0xFFFFFF, RGB(0, 0, 255));
    EXPECT_EQ(GetPixel(memory, 6, 2) & 0xFFFFFF, RGB(200, 200, 200));
    EXPECT_FALSE(DrawImagePixels(memory, rgb, 2, 2, 6, 4, &left)); // no 4-channel input
    SelectObject(memory, old);
    DeleteObject(bitmap);
    DeleteDC(memory);
    ReleaseDC(nullptr, screen);
}

TEST_F(DropTest, ARotationThatCrossesTheSizeLimitWarnsOnce) {
    // A landscape photo and a box taller than it is wide: turned upright, the
    // photo keeps more pixels and its resized file grows.
    QImage landscape(400, 300, QImage::Format_RGB32);
    for (int y = 0; y < 300; ++y)
        for (int x = 0; x < 400; ++x)
            landscape.setPixel(x, y, qRgb(x * 255 / 400, y * 255 / 300, (x ^ y) & 0xFF));
    ASSERT_TRUE(landscape.save(QString::fromStdString(Path("landscape.jpg")), "JPEG", 90));
    WriteSetting("WidthValue", 160);
    WriteSetting("HeightValue", 480);
    WriteSetting("Split", 1);
    WriteSetting("SplitSize", 1);
    ASSERT_NO_FATAL_FAILURE(Open());
    CThumbnailView* view = SingleView();
    Drop(view, {Path("landscape.jpg")});
    ASSERT_EQ(doc->Items.GetSize(), 1);
    CPhotoItem* photo = doc->Items[0];
    view->MoveWindow(0, 0, 600, 400);
    // The photo is the first cell: a click there selects it.
    auto select = [&] {
        CPoint screen(50, 50);
        view->ClientToScreen(&screen);
        SetCursorPos(screen.x, screen.y);
        view->SendMessage(WM_SETCURSOR, reinterpret_cast<WPARAM>(view->GetSafeHwnd()),
                          MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
        view->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(50, 50));
        view->SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(50, 50));
    };
    select();
    ASSERT_EQ(view->GetSelectedIndex(), 0);
    auto rotate = [&](UINT command) {
        view->SendMessage(WM_COMMAND, command, 0);
        DrainMessages();
    };

    // How much the upright file adds, measured on the way.
    const int flat = photo->Resized.Size;
    rotate(ID_ITEM_ROTATE_90);
    const int upright = photo->Resized.Size;
    ASSERT_GT(upright, flat);
    EXPECT_EQ(photo->Resized.Width, 160);
    EXPECT_EQ(photo->Resized.Height, 213);
    rotate(ID_ITEM_ROTATE_0);
    ASSERT_EQ(photo->Resized.Size, flat);

    // Other attachments bring the total to just under 1 MB.
    const long long limit = 1048576;
    AddItems({MakeItem("filler.jpg", 200, 133,
                       static_cast<int>(limit - doc->TotalSize - (upright - flat) / 2))});
    ASSERT_TRUE(doc->IsWithinSizeLimit());
    select(); // the new list cleared the selection
    ASSERT_EQ(view->GetSelectedIndex(), 0);
    MessageBoxes boxes;
    rotate(ID_ITEM_ROTATE_90);
    ASSERT_FALSE(doc->IsWithinSizeLimit());
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].text, "添付ファイルの合計サイズが " +
                                       std::to_string(doc->TotalSize / 1024) +
                                       " KBytes になりました。");
    EXPECT_EQ(boxes.shown[0].icon, QMessageBox::Information);
    // Still above the limit after another turn: no second warning.
    rotate(ID_ITEM_ROTATE_270);
    EXPECT_FALSE(doc->IsWithinSizeLimit());
    EXPECT_EQ(boxes.shown.size(), 1u);
    // Back under, then the same rotation warns again.
    rotate(ID_ITEM_ROTATE_180);
    EXPECT_TRUE(doc->IsWithinSizeLimit());
    rotate(ID_ITEM_ROTATE_90);
    EXPECT_EQ(boxes.shown.size(), 2u);
}

} // namespace
} // namespace uitest

namespace uitest {
namespace {

// The thread's top-level window that has a control id, or null.
HWND WindowWithControl(int id) {
    struct Search {
        int id;
        HWND found;
    } search{id, nullptr};
    EnumThreadWindows(
        GetCurrentThreadId(),
        [](HWND hwnd, LPARAM data) -> BOOL {
            auto* s = reinterpret_cast<Search*>(data);
            if (GetDlgItem(hwnd, s->id) && IsWindowVisible(hwnd)) {
                s->found = hwnd;
                return FALSE;
            }
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.found;
}

// Which photo the progress dialog shows ("8 枚中 3 枚目" gives 3), 0 when none.
int ShownPhoto() {
    HWND dialog = WindowWithControl(IDC_RESIZE_COUNT);
    if (!dialog)
        return 0;
    char text[128] = {};
    GetDlgItemText(dialog, IDC_RESIZE_COUNT, text, sizeof text);
    const char* at = std::strstr(text, "枚中 ");
    return at ? std::atoi(at + std::strlen("枚中 ")) : 0;
}

// Runs an action once from a thread timer, the first time a condition holds
// (checked every few milliseconds while any loop dispatches messages).
class WhenTimer {
public:
    WhenTimer(std::function<bool()> when, std::function<void()> action) {
        s_when = std::move(when);
        s_action = std::move(action);
        m_timer = SetTimer(nullptr, 0, 3, &Tick);
    }
    ~WhenTimer() {
        KillTimer(nullptr, m_timer);
        s_when = nullptr;
        s_action = nullptr;
    }
    static bool Done() { return !s_action; }

private:
    static void Tick(HWND, UINT, UINT_PTR, DWORD) {
        if (s_action && s_when && s_when()) {
            auto action = std::move(s_action);
            s_action = nullptr;
            action();
        }
    }
    static std::function<bool()> s_when;
    static std::function<void()> s_action;
    UINT_PTR m_timer = 0;
};
std::function<bool()> WhenTimer::s_when;
std::function<void()> WhenTimer::s_action;

// Photos that take a moment each, so that a drop of several lasts long enough
// for something to happen in the middle of it.
class BusyDropTest : public DropTest {
protected:
    void SetUp() override {
        DropTest::SetUp();
        const char* previous = std::getenv("TMPDIR");
        m_hadTmp = previous != nullptr;
        m_savedTmp = previous ? previous : "";
        m_tmp = fs::path(dir.Path()) / "tmp";
        fs::create_directories(m_tmp);
        setenv("TMPDIR", m_tmp.c_str(), 1);
        QImage picture(2400, 1800, QImage::Format_RGB32);
        for (int y = 0; y < picture.height(); ++y)
            for (int x = 0; x < picture.width(); ++x)
                picture.setPixel(x, y, qRgb((x * 7 + y) & 0xFF, (x ^ y) & 0xFF, (x * y) & 0xFF));
        const fs::path first = m_photos / "busy" / "p0.jpg";
        fs::create_directories(first.parent_path());
        ASSERT_TRUE(picture.save(QString::fromStdString(first.string()), "JPEG", 92));
        m_busy.push_back(first.string());
        for (int i = 1; i < 8; ++i) {
            const fs::path copy = m_photos / "busy" / ("p" + std::to_string(i) + ".jpg");
            fs::copy_file(first, copy);
            m_busy.push_back(copy.string());
        }
    }
    void TearDown() override {
        SetSessionEndWindow(nullptr);
        DropTest::TearDown();
        m_hadTmp ? setenv("TMPDIR", m_savedTmp.c_str(), 1) : unsetenv("TMPDIR");
    }
    // Resized and work files left in the temporary folder.
    std::vector<std::string> LeftInTmp() const {
        std::vector<std::string> left;
        for (const auto& entry : fs::recursive_directory_iterator(m_tmp)) {
            const std::string ext = entry.path().extension().string();
            if (entry.is_regular_file() && (ext == ".jpg" || ext == ".part"))
                left.push_back(entry.path().string());
        }
        return left;
    }
    // Dispatches messages until done() or about five seconds have passed.
    static void PumpUntil(const std::function<bool()>& done) {
        for (int i = 0; i < 500 && !done(); ++i) {
            DrainMessages();
            usleep(10000);
        }
    }

    fs::path m_tmp;
    std::vector<std::string> m_busy;
    bool m_hadTmp = false;
    std::string m_savedTmp;
};

struct QuitCase {
    const char* name;
    int atPhoto; // the quit comes while this photo is shown; 0: during the load-error list
    bool signal; // SIGTERM (a logout) instead of File > Exit's WM_CLOSE
};

class DropQuitTest : public BusyDropTest, public testing::WithParamInterface<QuitCase> {};

TEST_P(DropQuitTest, QuittingDuringADropClosesOnceTheWorkHasStopped) {
    const QuitCase& c = GetParam();
    ASSERT_NO_FATAL_FAILURE(Open());
    const HWND main = frame->GetSafeHwnd();
    SetSessionEndWindow(main);
    auto quit = [&] {
        if (c.signal)
            ::raise(SIGTERM);
        else
            ::PostMessage(main, WM_COMMAND, ID_APP_EXIT, 0);
    };
    std::vector<std::string> paths = m_busy;
    paths.push_back(Path("broken.jpg"));
    WhenTimer timer(
        [&] {
            return c.atPhoto > 0 ? ShownPhoto() >= c.atPhoto
                                 : WindowWithControl(IDC_LOADERR_LIST) != nullptr;
        },
        [&] {
            quit();
            // The load-error list is answered after the quit has been asked for.
            if (HWND list = WindowWithControl(IDC_LOADERR_LIST))
                ::PostMessage(list, WM_COMMAND, IDOK, 0);
        });
    Drop(SingleView(), paths);
    PumpUntil([&] { return !IsWindow(main); });
    EXPECT_TRUE(WhenTimer::Done()) << "the drop ended before the quit came";
    EXPECT_FALSE(IsWindow(main)) << "the window closed after the work stopped";
    // As at any close: the document is gone, and with it the photos' files in
    // the temporary folder; no half-made work file is left.
    EXPECT_EQ(LeftInTmp(), std::vector<std::string>{});
    frame = nullptr;
    doc = nullptr;
}

INSTANTIATE_TEST_SUITE_P(Moments, DropQuitTest,
                         testing::Values(QuitCase{"ExitAtTheFirstPhoto", 1, false},
                                         QuitCase{"ExitInTheMiddle", 4, false},
                                         QuitCase{"ExitDuringTheLoadErrorList", 0, false},
                                         QuitCase{"SigtermAtTheFirstPhoto", 1, true},
                                         QuitCase{"SigtermInTheMiddle", 5, true}),
                         [](const auto& info) { return info.param.name; });

class HandOverTest : public BusyDropTest {
protected:
    void SetUp() override {
        BusyDropTest::SetUp();
        const char* previous = std::getenv("XDG_RUNTIME_DIR");
        m_hadRuntime = previous != nullptr;
        m_savedRuntime = previous ? previous : "";
        fs::create_directories(fs::path(dir.Path()) / "run");
        setenv("XDG_RUNTIME_DIR", (fs::path(dir.Path()) / "run").c_str(), 1);
    }
    void TearDown() override {
        OpenWith::StopReceiving();
        BusyDropTest::TearDown();
        m_hadRuntime ? setenv("XDG_RUNTIME_DIR", m_savedRuntime.c_str(), 1)
                     : unsetenv("XDG_RUNTIME_DIR");
    }
    std::vector<std::string> Sources() const {
        std::vector<std::string> sources;
        for (CPhotoItem* item : doc->Items)
            sources.emplace_back(item->Source.Path);
        return sources;
    }

    bool m_hadRuntime = false;
    std::string m_savedRuntime;
};

TEST_F(HandOverTest, AHandOverDuringADropIsAddedAfterIt) {
    ASSERT_NO_FATAL_FAILURE(Open());
    OpenWith::ReceiveFromOtherCopies(frame);
    const std::vector<std::string> dropped(m_busy.begin(), m_busy.begin() + 4);
    const std::string handed = Path("single.jpg");
    size_t itemsAtHandOver = 99;
    WhenTimer timer([] { return ShownPhoto() >= 2; },
                    [&] {
                        itemsAtHandOver = static_cast<size_t>(doc->Items.GetSize());
                        EXPECT_TRUE(OpenWith::AddLater({CString(handed.c_str())}));
                    });
    Drop(SingleView(), dropped);
    PumpUntil([&] { return doc->Items.GetSize() == 5; });
    ASSERT_LT(itemsAtHandOver, 4u) << "the hand-over came during the drop";
    std::vector<std::string> expected = dropped;
    expected.push_back(handed);
    EXPECT_EQ(Sources(), expected) << "added after the drop, not inside it";
}

TEST_F(HandOverTest, AHandOverDuringAModalDialogIsAddedWhenItEnds) {
    ASSERT_NO_FATAL_FAILURE(Open());
    OpenWith::ReceiveFromOtherCopies(frame);
    const std::string handed = Path("single.jpg");
    int itemsWhileOpen = -1;
    bool handedOver = false;
    // The about box runs modally; photos handed over meanwhile wait for it.
    WhenTimer timer([] { return WindowWithControl(IDOK) != nullptr; },
                    [&] {
                        handedOver = OpenWith::AddLater({CString(handed.c_str())});
                        HWND box = WindowWithControl(IDOK);
                        // A moment later, still open: nothing added yet; then OK.
                        for (int i = 0; i < 30; ++i) {
                            DrainMessages();
                            usleep(10000);
                        }
                        itemsWhileOpen = static_cast<int>(doc->Items.GetSize());
                        PostMessage(box, WM_COMMAND, IDOK, 0);
                    });
    frame->SendMessage(WM_COMMAND, ID_APP_ABOUT, 0);
    ASSERT_TRUE(handedOver);
    EXPECT_EQ(itemsWhileOpen, 0);
    PumpUntil([&] { return doc->Items.GetSize() == 1; });
    EXPECT_EQ(Sources(), std::vector<std::string>{handed});
}

} // namespace
} // namespace uitest
