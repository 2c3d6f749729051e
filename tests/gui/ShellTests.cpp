// Menus, accelerators, message boxes, resources, image lists, drop handles and
// the shell: pop-up menu commands reaching the owner, a message box's result,
// files dropped on a window, opening My Computer.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QDropEvent>
#include <QFile>
#include <QMenu>
#include <QMessageBox>
#include <QMimeData>
#include <QPushButton>
#include <QTemporaryDir>
#include <QUrl>

#include "GuiTestSupport.h"
#include "LaunchRecorder.h"

using namespace guitest;

namespace {

// Checks menus, accelerators, message boxes, dropped files, launches, image lists and tool tips by
// calling the window layer and comparing results, logged messages and recorded launches. The
// fixture gives each test a fresh visible owner window and no handler; a test then drives it with
// Qt events or API calls, runs Pump to deliver what was posted, and reads the log. Calls that open
// a menu or message box block, so WhenModal must be called first: it plants an action that runs
// inside the modal loop. Log and handler are shared between tests, which is why they are reset
// around each one.
class Shell : public ::testing::Test {
protected:
    void SetUp() override {
        // Cleared before the window is created, so the log already holds the owner's creation
        // messages when a test starts. Tests filter by message or clear the log again.
        Log().clear();
        SetHandler(nullptr);
        owner = CreateLogged(WS_POPUP | WS_VISIBLE, 0, 0, 300, 200);
        Pump();
    }
    void TearDown() override {
        // Handlers capture locals of the test body by reference, and those are gone by now. The
        // handler must go before DestroyWindow sends its messages.
        SetHandler(nullptr);
        DestroyWindow(owner);
        Pump();
    }
    HWND owner{};
};

// Runs `act` once the next modal loop of the layer is running.
void WhenModal(HWND hwnd, std::function<void()> act) {
    // The timer callback is a lambda without captures, since it has to convert to a plain function
    // pointer, so the action is passed through this static. It holds one action: a second call
    // before the timer fires replaces the first.
    static std::function<void()> pending;
    pending = std::move(act);
    SetTimer(hwnd, 77, 10, [](HWND h, UINT, UINT_PTR id, DWORD) {
        // The timer would repeat every 10 ms, so it is stopped before the action runs; otherwise a
        // nested message loop could fire it again.
        KillTimer(h, id);
        // Moved out before the call, so that the action can itself plant another one without
        // overwriting the function being run.
        auto a = std::move(pending);
        if (a)
            a();
    });
}

} // namespace

TEST_F(Shell, PopupMenuChoicePostsTheCommandToItsOwner) {
    HMENU menu = CreatePopupMenu();
    AppendMenu(menu, MF_STRING, 108, "プロパティ");
    AppendMenu(menu, MF_SEPARATOR, 0, nullptr);
    AppendMenu(menu, MF_STRING | MF_CHECKED, 103, "90度回転");
    AppendMenu(menu, MF_STRING, 101, "削除");
    EXPECT_EQ(GetMenuItemCount(menu), 4);
    // GetMenuState returns several flags together, so the one of interest is masked out before
    // comparing.
    EXPECT_EQ(GetMenuState(menu, 103, MF_BYCOMMAND) & MF_CHECKED, static_cast<UINT>(MF_CHECKED));
    // The 1 is a position, here the separator, whose id is 0.
    EXPECT_EQ(GetMenuItemID(menu, 1), 0u);
    WhenModal(owner, [] {
        auto* popup = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        ASSERT_TRUE(popup);
        // Finds the item by its text and triggers it as a user's click would, while TrackPopupMenu
        // is still blocked below.
        for (QAction* a : popup->actions())
            if (a->text() == QString::fromUtf8("削除"))
                a->trigger();
    });
    // Without TPM_RETURNCMD the result tells success, and the chosen id goes to the owner as
    // WM_COMMAND.
    EXPECT_TRUE(TrackPopupMenu(menu, TPM_LEFTALIGN | TPM_LEFTBUTTON, 50, 50, 0, owner, nullptr));
    EXPECT_EQ(Diff({WM_INITMENUPOPUP}, Messages(owner, {WM_INITMENUPOPUP})), "");
    EXPECT_TRUE(Messages(owner, {WM_COMMAND}).empty()) << "posted, not yet delivered";
    Pump();
    bool got = false;
    // Each WM_COMMAND overwrites the result, so the last one decides. The low word holds the item
    // id, 101, and the high word is 0 for a menu.
    for (const Logged& l : Log())
        if (l.hwnd == owner && l.msg == WM_COMMAND)
            got = l.wParam == MAKEWPARAM(101, 0);
    EXPECT_TRUE(got);
    WhenModal(owner, [] {
        if (QWidget* p = QApplication::activePopupWidget())
            p->close();
    });
    // With TPM_RETURNCMD the return value is the chosen id itself, so closing the menu without a
    // choice must give 0.
    EXPECT_EQ(TrackPopupMenu(menu, TPM_RETURNCMD, 0, 0, 0, owner, nullptr), 0) << "dismissed";
    DestroyMenu(menu);
    EXPECT_FALSE(IsMenu(menu));
}

TEST_F(Shell, MenuResourcesAcceleratorsAndStrings) {
    // A flat list describes the tree: the entries after an MF_POPUP belong to it until one carries
    // MF_END. The bar thus gets two entries, the first submenu three and the second one. The count
    // passed to RegisterMenuResource has to match the table.
    static const MENURESOURCEITEM items[] = {
        {MF_POPUP, 0, "ファイル(&F)"},
        {MF_STRING, 57600, "新規作成(&N)\tCtrl+N"},
        {MF_SEPARATOR, 0, nullptr},
        {MF_STRING | MF_END, 57665, "アプリケーションの終了(&X)"},
        {MF_POPUP | MF_END, 0, "ヘルプ(&H)"},
        {MF_STRING | MF_END, 57664, "バージョン情報 Quillsnap(&A)..."},
    };
    RegisterMenuResource(128, items, 6);
    HMENU bar = LoadMenu(GetModuleHandle(nullptr), MAKEINTRESOURCE(128));
    ASSERT_TRUE(bar);
    EXPECT_EQ(GetMenuItemCount(bar), 2);
    HMENU file = GetSubMenu(bar, 0);
    EXPECT_EQ(GetMenuItemCount(file), 3);
    EXPECT_EQ(GetMenuItemID(file, 2), 57665u);
    EXPECT_EQ(GetMenuItemID(GetSubMenu(bar, 1), 0), 57664u);
    // The id is looked up through the bar but belongs to an item in the first submenu, so the
    // search has to go down into submenus. The next check reads the same item by its position, 2.
    EnableMenuItem(bar, 57665, MF_GRAYED);
    EXPECT_EQ(GetMenuState(file, 2, MF_BYPOSITION) & MF_GRAYED, static_cast<UINT>(MF_GRAYED));
    EXPECT_TRUE(SetMenu(owner, bar));
    EXPECT_EQ(GetMenu(owner), bar);

    static const ACCEL accels[] = {{FVIRTKEY | FCONTROL, 'N', 57600},
                                   {FVIRTKEY | FCONTROL, 'M', 32784}};
    RegisterAcceleratorResource(128, accels, 2);
    HACCEL table = LoadAccelerators(nullptr, MAKEINTRESOURCE(128));
    SetFocus(owner);
    // A key message carries no modifiers; the table's FCONTROL entries match only while Control
    // counts as held. Pressing it through a Qt event sets that state.
    Key(owner, QEvent::KeyPress, Qt::Key_Control);
    Pump();
    // Drops the messages of the Control key press, so the checks below see what the accelerator
    // causes.
    Log().clear();
    MSG m{owner, WM_KEYDOWN, 'M', 0, 0, {}, 0};
    // The command is sent, not posted: it is in the log without a Pump, unlike the pop-up menu's
    // command.
    EXPECT_EQ(TranslateAccelerator(owner, table, &m), 1);
    ASSERT_EQ(Messages(owner, {WM_COMMAND}).size(), 1u);
    // A high word of 1 marks an accelerator as the source, where a menu gives 0.
    EXPECT_EQ(Log().back().wParam, MAKEWPARAM(32784, 1));
    // No entry has B, so the call returns 0 and the message is left for ordinary handling.
    m.wParam = 'B';
    EXPECT_EQ(TranslateAccelerator(owner, table, &m), 0);
    // Releases Control so that it does not count as held in what runs afterwards.
    Key(owner, QEvent::KeyRelease, Qt::Key_Control, Qt::ControlModifier);
    Pump();
    DestroyAcceleratorTable(table);

    static const STRINGRESOURCE strings[] = {{57345, "レディ"}, {10004, "設　定"}};
    RegisterStringTable(strings, 2);
    char buf[32];
    // The result counts bytes without the terminator: three characters of three UTF-8 bytes each
    // give 9.
    EXPECT_EQ(LoadString(nullptr, 57345, buf, sizeof buf), static_cast<int>(std::strlen("レディ")));
    EXPECT_STREQ(buf, "レディ");
    // For an unknown id the buffer must be emptied too, not left with the text of the previous
    // call.
    EXPECT_EQ(LoadString(nullptr, 1, buf, sizeof buf), 0);
    EXPECT_STREQ(buf, "");
}

TEST_F(Shell, MessageBoxReturnsTheWindowsResultOfTheButtonAndDisablesItsOwner) {
    bool ownerDisabled = false;
    WhenModal(owner, [&] {
        // Read from inside the modal loop, because the owner is enabled again by the time
        // MessageBox returns.
        ownerDisabled = !IsWindowEnabled(owner);
        // The box is created inside MessageBox, which hands out no pointer to it, so it is
        // searched for among the visible top-level widgets.
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* box = qobject_cast<QMessageBox*>(w); box && box->isVisible()) {
                EXPECT_EQ(
                    box->text(),
                    QString::fromUtf8("選択されているアドレスを消去します。\nよろしいですか？"));
                EXPECT_EQ(box->icon(), QMessageBox::Question);
                // Clicking the button ends the modal loop; without a match here MessageBox would
                // keep waiting.
                for (QAbstractButton* b : box->buttons())
                    if (b->text() == QString::fromUtf8("キャンセル"))
                        b->click();
            }
    });
    int r = MessageBox(owner, "選択されているアドレスを消去します。\nよろしいですか？", "Quillsnap",
                       MB_OKCANCEL | MB_ICONQUESTION);
    EXPECT_EQ(r, IDCANCEL);
    EXPECT_TRUE(ownerDisabled);
    EXPECT_TRUE(IsWindowEnabled(owner));
}

TEST_F(Shell, DroppedFilesArriveAsADropHandle) {
    // A window takes dropped files only after this call.
    DragAcceptFiles(owner, TRUE);
    std::vector<std::string> paths;
    POINT where{};
    SetHandler([&](HWND h, UINT m, WPARAM w, LPARAM, LRESULT*) {
        if (h == owner && m == WM_DROPFILES) {
            HDROP drop = reinterpret_cast<HDROP>(w);
            // The index 0xFFFFFFFF asks for the number of files instead of a name.
            UINT n = DragQueryFile(drop, 0xFFFFFFFF, nullptr, 0);
            for (UINT i = 0; i < n; ++i) {
                char buf[MAX_PATH];
                DragQueryFile(drop, i, buf, sizeof buf);
                // The names are copied into strings, since the handle is finished with before the
                // handler returns.
                paths.emplace_back(buf);
            }
            DragQueryPoint(drop, &where);
            DragFinish(drop);
            EXPECT_EQ(DragQueryFile(drop, 0xFFFFFFFF, nullptr, 0), 0u) << "released";
            return true;
        }
        return false;
    });
    QMimeData data;
    // One name has a space and non-ASCII characters, to show that the URL is decoded back into a
    // plain path.
    data.setUrls({QUrl::fromLocalFile("/tmp/写真 1.jpg"), QUrl::fromLocalFile("/tmp/photos")});
    // As the desktop delivers it: enter, then drop.
    QDragEnterEvent enter(QPoint(30, 40), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    // Both events go to the client widget, so (30, 40) is in client coordinates, as DragQueryPoint
    // reports it.
    QApplication::sendEvent(ClientOf(owner), &enter);
    EXPECT_TRUE(enter.isAccepted());
    QDropEvent drop(QPointF(30, 40), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(ClientOf(owner), &drop);
    Pump();
    EXPECT_EQ(paths, (std::vector<std::string>{"/tmp/写真 1.jpg", "/tmp/photos"}));
    EXPECT_EQ(where, (POINT{30, 40}));
    char small[6];
    // The vector of pointers is gone once this statement ends, so the queries below depend on the
    // handle having taken what it needs during the call.
    HDROP h = CreateDropHandle(std::vector<const char*>{"/abcdefgh"}.data(), 1, POINT{});
    // A null buffer asks for the length without the terminator: "/abcdefgh" has 9 characters.
    EXPECT_EQ(DragQueryFile(h, 0, nullptr, 0), 9u);
    // Six bytes hold five characters and the terminating zero.
    EXPECT_EQ(DragQueryFile(h, 0, small, sizeof small), 5u) << "truncated to the buffer";
    DragFinish(h);
}

// While a modal window is open its owner is disabled, and files dropped on the
// owner or on a window inside it are refused, as the Windows shell refuses them.
TEST_F(Shell, ADisabledWindowRefusesDroppedFiles) {
    HWND child = CreateLogged(WS_CHILD | WS_VISIBLE, 10, 10, 200, 100, owner);
    DragAcceptFiles(child, TRUE);
    int drops = 0;
    SetHandler([&](HWND, UINT m, WPARAM w, LPARAM, LRESULT*) {
        if (m != WM_DROPFILES)
            return false;
        ++drops;
        DragFinish(reinterpret_cast<HDROP>(w));
        return true;
    });
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile("/tmp/a.jpg")});
    // The drop is sent even when the enter event was refused, so the drop itself must be refused
    // as well. Returns whether the enter event was accepted; the handler counts the drops.
    auto dropOn = [&](HWND target) {
        QDragEnterEvent enter(QPoint(20, 20), Qt::CopyAction, &data, Qt::LeftButton,
                              Qt::NoModifier);
        QApplication::sendEvent(ClientOf(target), &enter);
        QDropEvent drop(QPointF(20, 20), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(ClientOf(target), &drop);
        Pump();
        return enter.isAccepted();
    };
    struct Case {
        const char* name;
        HWND disabled;
        bool accepted;
    };
    // The files go to the child in all three cases. In the first the child itself is enabled, and
    // only its disabled owner makes it refuse.
    for (const Case& c :
         {Case{"owner disabled", owner, false}, Case{"child disabled", child, false},
          Case{"both enabled", nullptr, true}}) {
        // The null handle of the last case equals neither window, so both comparisons are true and
        // both windows are enabled.
        EnableWindow(owner, c.disabled != owner);
        EnableWindow(child, c.disabled != child);
        drops = 0;
        EXPECT_EQ(dropOn(child), c.accepted) << c.name;
        EXPECT_EQ(drops, c.accepted ? 1 : 0) << c.name;
    }
    DestroyWindow(child);
}

// The close box of a window disabled under a modal window does nothing.
TEST_F(Shell, ADisabledWindowsCloseBoxDoesNothing) {
    // The disabled round runs first, which leaves the owner enabled for TearDown.
    for (bool enabled : {false, true}) {
        EnableWindow(owner, enabled);
        Log().clear();
        QCloseEvent close;
        QApplication::sendEvent(FrameOf(owner), &close);
        Pump();
        const auto commands = Messages(owner, {WM_SYSCOMMAND});
        EXPECT_EQ(commands.size(), enabled ? 1u : 0u) << (enabled ? "enabled" : "disabled");
    }
}

TEST_F(Shell, MyComputerOpensTheRootWithTheDesktopsDefaultApplication) {
    // The call allocates the list and the test owns it until CoTaskMemFree at the end; the launch
    // and the path lookup in between still use it.
    LPITEMIDLIST list = nullptr;
    ASSERT_EQ(SHGetSpecialFolderLocation(nullptr, CSIDL_DRIVES, &list), S_OK);
    SHFILEINFO info{};
    // SHGFI_PIDL says that the first argument is an item list and not a path, hence the cast.
    EXPECT_NE(SHGetFileInfo(reinterpret_cast<LPCSTR>(list), 0, &info, sizeof info,
                            SHGFI_PIDL | SHGFI_DISPLAYNAME | SHGFI_ICON),
              0u);
    EXPECT_STRNE(info.szDisplayName, "");
    if (info.hIcon)
        DestroyIcon(info.hIcon);
    // Created before the first launch, so it sees what both ShellExecuteEx calls below start.
    testsupport::LaunchRecorder launches;
    SHELLEXECUTEINFO sei{};
    sei.cbSize = sizeof sei;
    // With this mask the item list names the target, and lpFile is not needed.
    sei.fMask = SEE_MASK_IDLIST;
    sei.lpVerb = "open";
    sei.lpIDList = list;
    sei.nShow = SW_SHOWNORMAL;
    EXPECT_TRUE(ShellExecuteEx(&sei));
    // By an old Windows convention a value above 32 means success and anything lower is an error
    // code.
    EXPECT_GT(reinterpret_cast<UINT_PTR>(sei.hInstApp), 32u);
    // Clearing the mask makes lpFile count instead of the list. That path does not exist, so the
    // recorder must still hold a single launch.
    sei.fMask = 0;
    sei.lpFile = "/no/such/folder";
    EXPECT_FALSE(ShellExecuteEx(&sei));
    EXPECT_EQ(launches.Launched(), (std::vector<std::string>{"xdg-open /"}));
    char path[MAX_PATH];
    EXPECT_TRUE(SHGetPathFromIDList(list, path));
    EXPECT_STREQ(path, "/");
    CoTaskMemFree(list);
}

TEST_F(Shell, AProgramStartsByItsPathInQuotesButNotWithItsParametersInTheName) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // The space in the name makes the quotes matter.
    const QString program = dir.filePath("mail program");
    QFile file(program);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("#!/bin/sh\n");
    file.close();
    // The file needs execute permission to count as a program.
    file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    const std::string path = program.toStdString();
    testsupport::LaunchRecorder launches;
    const std::string quoted = "\"" + path + "\"";
    EXPECT_GT(reinterpret_cast<INT_PTR>(
                  ShellExecute(nullptr, nullptr, quoted.c_str(), nullptr, nullptr, SW_SHOWNORMAL)),
              32);
    // The whole command text is not a file: nothing starts.
    const std::string withParameters = quoted + " -compose";
    EXPECT_LE(reinterpret_cast<INT_PTR>(ShellExecute(nullptr, nullptr, withParameters.c_str(),
                                                     nullptr, nullptr, SW_SHOWNORMAL)),
              32);
    // One launch is recorded, from the first call, and its path has lost the quotes.
    EXPECT_EQ(launches.Launched(), (std::vector<std::string>{path}));
}

TEST_F(Shell, ImageListsDrawMaskedImagesAtTheirSize) {
    HIMAGELIST list = ImageList_Create(24, 16, ILC_COLOR24 | ILC_MASK, 3, 1);
    HDC mem = CreateCompatibleDC(nullptr);
    // The strip is 48 wide, two images of 24 side by side. Red lies in the first; blue starts at
    // 26, which is x = 2 within the second.
    HBITMAP strip = CreateCompatibleBitmap(mem, 48, 16);
    HGDIOBJ old = SelectObject(mem, strip);
    RECT all{0, 0, 48, 16}, red{2, 2, 10, 10}, blue{26, 2, 34, 10};
    FillRect(mem, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    HBRUSH r = CreateSolidBrush(RGB(255, 0, 0)), b = CreateSolidBrush(RGB(0, 0, 255));
    FillRect(mem, &red, r);
    FillRect(mem, &blue, b);
    // Takes the strip out of the device context before the image list reads it.
    SelectObject(mem, old);
    // Returns the index of the first image added, 0, although two were added. White becomes the
    // transparent colour.
    EXPECT_EQ(ImageList_AddMasked(list, strip, RGB(255, 255, 255)), 0);
    EXPECT_EQ(ImageList_GetImageCount(list), 2);
    int cx = 0, cy = 0;
    ImageList_GetIconSize(list, &cx, &cy);
    EXPECT_EQ(cx, 24);
    EXPECT_EQ(cy, 16);
    HBITMAP canvas = CreateCompatibleBitmap(mem, 40, 40);
    SelectObject(mem, canvas);
    RECT c{0, 0, 40, 40};
    HBRUSH green = CreateSolidBrush(RGB(0, 255, 0));
    FillRect(mem, &c, green);
    ImageList_Draw(list, 1, mem, 10, 10, ILD_NORMAL);
    // Image 1 is drawn at (10, 10), so strip column 30 is column 6 of that image and lands at x =
    // 16, inside the blue square.
    EXPECT_EQ(GetPixel(mem, 10 + 30 - 24, 10 + 5), RGB(0, 0, 255));
    EXPECT_EQ(GetPixel(mem, 10 + 20, 10 + 14), RGB(0, 255, 0))
        << "masked pixels keep the background";
    // The DC's own bitmap goes back in first, because a bitmap cannot be deleted while it is
    // selected.
    SelectObject(mem, old);
    DeleteObject(canvas);
    DeleteObject(strip);
    DeleteObject(r);
    DeleteObject(b);
    DeleteObject(green);
    DeleteDC(mem);
    ImageList_Destroy(list);
}

#include <QHelpEvent>
#include <QToolTip>

TEST_F(Shell, ToolTipsShowTheToolsTextOrAskTheOwnerForIt) {
    HWND button = CreateWindowEx(0, WC_BUTTON, "送信", WS_CHILD | WS_VISIBLE, 0, 0, 80, 24, owner,
                                 reinterpret_cast<HMENU>(1022), nullptr, nullptr);
    HWND tips = CreateWindowEx(0, TOOLTIPS_CLASS, nullptr, WS_POPUP, 0, 0, 0, 0, owner, nullptr,
                               nullptr, nullptr);
    ASSERT_TRUE(tips);
    TOOLINFO ti{};
    ti.cbSize = sizeof ti;
    // TTF_IDISHWND makes uId a window handle, so the whole button is the tool and needs no
    // rectangle.
    ti.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
    ti.hwnd = owner;
    ti.uId = reinterpret_cast<UINT_PTR>(button);
    ti.lpszText = const_cast<LPSTR>("メールを送信");
    EXPECT_TRUE(SendMessage(tips, TTM_ADDTOOL, 0, reinterpret_cast<LPARAM>(&ti)));
    TOOLINFO area{};
    area.cbSize = sizeof area;
    area.hwnd = owner;
    area.uId = 7;
    area.rect = RECT{100, 100, 150, 150};
    // No text is stored: the control asks the owner with TTN_GETDISPINFO when the tip is about to
    // show.
    area.lpszText = LPSTR_TEXTCALLBACK;
    SendMessage(tips, TTM_ADDTOOL, 0, reinterpret_cast<LPARAM>(&area));
    EXPECT_EQ(SendMessage(tips, TTM_GETTOOLCOUNT, 0, 0), 2);
    QHelpEvent over(QEvent::ToolTip, QPoint(5, 5), FrameOf(button)->mapToGlobal(QPoint(5, 5)));
    QApplication::sendEvent(FrameOf(button), &over);
    EXPECT_EQ(QToolTip::text(), QString::fromUtf8("メールを送信"));
    SetHandler([&](HWND, UINT m, WPARAM, LPARAM l, LRESULT*) {
        if (m == WM_NOTIFY && reinterpret_cast<NMHDR*>(l)->code == TTN_GETDISPINFO) {
            auto* info = reinterpret_cast<NMTTDISPINFO*>(l);
            EXPECT_EQ(info->hdr.idFrom, 7u);
            // The answer goes into the notification's own buffer of 80 characters, which the text
            // must fit with its terminator.
            std::strcpy(info->szText, "アドレス帳");
            return true;
        }
        return false;
    });
    // The point (120, 120) lies inside the tool's rectangle, 100 to 150 both ways.
    QHelpEvent inArea(QEvent::ToolTip, QPoint(120, 120),
                      ClientOf(owner)->mapToGlobal(QPoint(120, 120)));
    QApplication::sendEvent(ClientOf(owner), &inArea);
    EXPECT_EQ(QToolTip::text(), QString::fromUtf8("アドレス帳"));
    SendMessage(tips, TTM_ACTIVATE, FALSE, 0);
    // Puts a different text up first, so that the earlier tip still showing could not be mistaken
    // for a new one.
    QToolTip::showText(QPoint(0, 0), QStringLiteral("other"));
    QHelpEvent again(QEvent::ToolTip, QPoint(5, 5), FrameOf(button)->mapToGlobal(QPoint(5, 5)));
    QApplication::sendEvent(FrameOf(button), &again);
    EXPECT_NE(QToolTip::text(), QString::fromUtf8("メールを送信"))
        << "an inactive tool tip control stays silent";
    QToolTip::hideText();
    SetHandler(nullptr);
}

TEST_F(Shell, ClipCursorClampsTheMousePositionsThatReachTheWindow) {
    POINT origin{0, 0};
    ClientToScreen(owner, &origin);
    // Allows x from 10 to 49 and y from 10 to 19 in client coordinates, as right and bottom are
    // exclusive. The move to (200, 150) is past both and must arrive as (49, 19).
    RECT clip{origin.x + 10, origin.y + 10, origin.x + 50, origin.y + 20};
    ClipCursor(&clip);
    Mouse(owner, QEvent::MouseMove, Qt::NoButton, QPoint(200, 150));
    Pump();
    // Released after Pump, so the move is handled while the clip is in force, and before the
    // checks, so a failed one cannot leave the cursor confined.
    ClipCursor(nullptr);
    const Logged* move = nullptr;
    for (const Logged& l : Log())
        if (l.hwnd == owner && l.msg == WM_MOUSEMOVE)
            move = &l;
    ASSERT_TRUE(move);
    EXPECT_EQ(GET_X_LPARAM(move->lParam), 49);
    EXPECT_EQ(GET_Y_LPARAM(move->lParam), 19);
    RECT now{};
    // With no clip set, the rectangle is the whole screen again.
    GetClipCursor(&now);
    EXPECT_EQ(now.right, GetSystemMetrics(SM_CXSCREEN)) << "released";
}
