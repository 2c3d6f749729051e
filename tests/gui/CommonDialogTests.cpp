// The common dialogs, headless: each is answered the way a user would, by
// typing into or choosing in the toolkit dialog the layer shows, and the
// Windows structures must carry the answer back.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFontDatabase>
#include <QFontDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

#include <cstring>
#include <functional>
#include <string>

#include "CommDlg.h"
#include "DialogAnswer.h"
#include "GuiTestSupport.h"
#include "ShellApi.h"

using namespace guitest;
using testsupport::Answer;

namespace {

// What the dialog's Open, Save or Choose button does.
void Accept(QFileDialog* dialog) {
    // accept is protected in QFileDialog, so it is called by name through the meta-object. The
    // direct connection runs it before this function returns.
    QMetaObject::invokeMethod(dialog, "accept", Qt::DirectConnection);
}

// Types a name into a file dialog and accepts it.
void TypeAndAccept(QFileDialog* dialog, const QString& name) {
    // fileNameEdit is the object name inside Qt's own file dialog; a native platform dialog has no
    // such child. A failed assertion leaves only this function, and the dialog is then not
    // accepted.
    auto* edit = dialog->findChild<QLineEdit*>("fileNameEdit");
    ASSERT_TRUE(edit);
    edit->setText(name);
    Accept(dialog);
}

class CommonDialogs : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        owner = CreateLogged(WS_POPUP | WS_VISIBLE, 0, 0, 300, 200);
        Pump();
    }
    void TearDown() override {
        DestroyWindow(owner);
        Pump();
    }
    std::string Path(const char* name) const { return dir.filePath(name).toStdString(); }
    // The assertion can only leave this function, so callers wrap it in ASSERT_NO_FATAL_FAILURE to
    // stop the test as well.
    void Touch(const char* name) {
        QFile f(dir.filePath(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("x");
    }
    // The structure only points to the caller's buffer and to initialDir, so both must outlive its
    // use. size is the whole buffer in bytes, with the final NUL included.
    OPENFILENAME Ofn(char* buffer, DWORD size, DWORD flags) {
        OPENFILENAME ofn{};
        ofn.lStructSize = sizeof ofn;
        ofn.hwndOwner = owner;
        // Pairs of description and patterns, each ended by a NUL, with an extra NUL closing the
        // list. The filter index counts from 1, so 1 is the JPEG pair.
        ofn.lpstrFilter = "JPEG ファイル (*.jpg)\0*.jpg;*.jpeg\0すべてのファイル (*.*)\0*.*\0\0";
        ofn.nFilterIndex = 1;
        ofn.lpstrFile = buffer;
        ofn.nMaxFile = size;
        ofn.lpstrInitialDir = initialDir.c_str();
        ofn.Flags = flags;
        return ofn;
    }

    // Must stay declared before initialDir, whose initialiser reads it; members are initialised in
    // order of declaration.
    QTemporaryDir dir;
    std::string initialDir = dir.path().toStdString();
    HWND owner{};
};

} // namespace

TEST_F(CommonDialogs, SaveAddsTheDefaultExtensionAndFillsTheOffsets) {
    char file[MAX_PATH] = "";
    OPENFILENAME ofn = Ofn(file, sizeof file, OFN_OVERWRITEPROMPT);
    ofn.lpstrDefExt = "jpg";
    ofn.lpstrTitle = "名前を付けて保存";
    bool ownerDisabled = false;
    QString title, directory;
    // Set up before the call, which returns only when the dialog has closed. What holds only while
    // the dialog is open is copied into locals here and checked afterwards.
    Answer<QFileDialog> answer([&](QFileDialog* d) {
        ownerDisabled = !IsWindowEnabled(owner);
        title = d->windowTitle();
        directory = d->directory().absolutePath();
        TypeAndAccept(d, "写真");
    });
    ASSERT_TRUE(GetSaveFileName(&ofn));
    EXPECT_TRUE(answer.Answered());
    EXPECT_TRUE(ownerDisabled) << "the owner takes no input while the dialog runs";
    EXPECT_TRUE(IsWindowEnabled(owner));
    EXPECT_EQ(title.toStdString(), "名前を付けて保存");
    EXPECT_EQ(directory.toStdString(), QDir(dir.path()).absolutePath().toStdString());
    // The name was typed without an extension, so ".jpg" comes from lpstrDefExt.
    EXPECT_EQ(std::string(file), Path("写真.jpg"));
    // The offsets count bytes, not characters. The two kanji take six bytes in UTF-8 and the dot
    // one, so the extension starts seven bytes after the file name.
    EXPECT_EQ(std::string(file + ofn.nFileOffset), "写真.jpg");
    EXPECT_EQ(std::string(file + ofn.nFileExtension), "jpg");
    EXPECT_EQ(ofn.nFilterIndex, 1u);
}

TEST_F(CommonDialogs, SaveOverAnExistingFileAsksFirst) {
    ASSERT_NO_FATAL_FAILURE(Touch("old.jpg"));
    // Runs the same save twice with a fresh buffer: Yes must return the path, while No followed by
    // a cancel must return FALSE.
    for (auto [answerYes, expected] : {std::pair{true, TRUE}, std::pair{false, FALSE}}) {
        char file[MAX_PATH] = "";
        OPENFILENAME ofn = Ofn(file, sizeof file, OFN_OVERWRITEPROMPT);
        bool asked = false;
        // Must be waiting before the file dialog is answered, because the question comes up while
        // that dialog is still open.
        Answer<QMessageBox> confirm([&](QMessageBox* box) {
            asked = true;
            box->button(answerYes ? QMessageBox::Yes : QMessageBox::No)->click();
        });
        Answer<QFileDialog> answer([&](QFileDialog* d) {
            // Relies on the question having been answered by the time this returns; only then does
            // the dialog's visibility tell whether the name was taken.
            TypeAndAccept(d, "old.jpg");
            // Refused, the dialog stays open for another name: cancel it.
            if (d->isVisible())
                QTimer::singleShot(0, d, &QDialog::reject);
        });
        EXPECT_EQ(GetSaveFileName(&ofn), expected) << answerYes;
        EXPECT_TRUE(asked);
        if (expected) {
            EXPECT_EQ(std::string(file), Path("old.jpg"));
        }
    }
}

TEST_F(CommonDialogs, OpenAndCancel) {
    ASSERT_NO_FATAL_FAILURE(Touch("a.jpg"));
    char file[MAX_PATH] = "";
    OPENFILENAME ofn = Ofn(file, sizeof file, OFN_FILEMUSTEXIST);
    {
        // The inner scope ends this answer before the next dialog opens, so each dialog meets only
        // its own handler.
        Answer<QFileDialog> answer([](QFileDialog* d) { TypeAndAccept(d, "a.jpg"); });
        ASSERT_TRUE(GetOpenFileName(&ofn));
        EXPECT_EQ(std::string(file), Path("a.jpg"));
    }
    {
        Answer<QFileDialog> answer([](QFileDialog* d) { d->reject(); });
        EXPECT_FALSE(GetOpenFileName(&ofn));
        // Both a cancel and a failure return FALSE; only the extended error tells them apart.
        EXPECT_EQ(CommDlgExtendedError(), 0u) << "a cancel is not an error";
    }
}

TEST_F(CommonDialogs, ABufferTooSmallReportsTheNeededSize) {
    ASSERT_NO_FATAL_FAILURE(Touch("a-rather-long-file-name.jpg"));
    // Eight bytes can't hold the full path, but they have room for the two-byte size that is
    // returned instead.
    char file[8] = "";
    OPENFILENAME ofn = Ofn(file, sizeof file, OFN_FILEMUSTEXIST);
    Answer<QFileDialog> answer(
        [](QFileDialog* d) { TypeAndAccept(d, "a-rather-long-file-name.jpg"); });
    EXPECT_FALSE(GetOpenFileName(&ofn));
    EXPECT_EQ(CommDlgExtendedError(), static_cast<DWORD>(FNERR_BUFFERTOOSMALL));
    WORD need = 0;
    // The size comes back as a WORD in the first two bytes of the buffer. It is copied out because
    // a char array need not be aligned for a WORD.
    std::memcpy(&need, file, sizeof need);
    // The length is in bytes, plus one for the closing NUL.
    EXPECT_EQ(need, Path("a-rather-long-file-name.jpg").size() + 1);
}

TEST_F(CommonDialogs, FontDialogTakesAndGivesALogFont) {
    QString family;
    // Takes the first family that has a style named "Bold", because the answer below picks the
    // style by that name.
    for (const QString& f : QFontDatabase::families())
        if (family.isEmpty() && QFontDatabase::styles(f).contains("Bold"))
            family = f;
    ASSERT_FALSE(family.isEmpty()) << "no font with a bold style installed";
    LOGFONT lf{};
    // A negative height means the character height; a positive one would mean the cell height.
    lf.lfHeight = -16;
    lf.lfWeight = FW_NORMAL;
    // The structure was zeroed, so copying at most LF_FACESIZE - 1 bytes leaves the name
    // terminated.
    std::strncpy(lf.lfFaceName, family.toUtf8().constData(), LF_FACESIZE - 1);
    CHOOSEFONT cf{};
    cf.lStructSize = sizeof cf;
    cf.hwndOwner = owner;
    cf.lpLogFont = &lf;
    // CF_INITTOLOGFONTSTRUCT makes lf an input as well as the result. CF_EFFECTS is left out on
    // purpose, for the underline check below.
    cf.Flags = CF_SCREENFONTS | CF_INITTOLOGFONTSTRUCT;
    QString shownFamily;
    Answer<QFontDialog> answer([&](QFontDialog* d) {
        shownFamily = d->currentFont().family();
        // The user picks the face's bold style and underlining.
        QFont bold(family, 12);
        // Chosen by style name and not by weight, so the weight check afterwards shows that the
        // style was turned into FW_BOLD.
        bold.setStyleName("Bold");
        bold.setUnderline(true);
        d->setCurrentFont(bold);
        d->accept();
    });
    ASSERT_TRUE(ChooseFont(&cf));
    EXPECT_EQ(shownFamily, family) << "the dialog starts at the LOGFONT's face";
    EXPECT_EQ(std::string(lf.lfFaceName), family.toStdString());
    EXPECT_EQ(lf.lfWeight, FW_BOLD);
    // The user did pick underlining, so a zero here means it was dropped and not merely never set.
    EXPECT_EQ(lf.lfUnderline, 0) << "without CF_EFFECTS there are no effects";
    EXPECT_LT(lf.lfHeight, 0) << "a character height";
    // iPointSize is in tenths of a point: a 12 point font gives 120, and a whole point size is a
    // multiple of ten.
    EXPECT_EQ(cf.iPointSize % 10, 0);
}

namespace {
// The browser calls this with the lParam of its BROWSEINFO as data. The selection can be set only
// once the dialog exists, hence the wait for BFFM_INITIALIZED; TRUE says that data is a path and
// not an item ID list.
int Preselect(HWND dialog, UINT message, LPARAM, LPARAM data) {
    if (message == BFFM_INITIALIZED)
        SendMessage(dialog, BFFM_SETSELECTION, TRUE, data);
    return 0;
}
} // namespace

TEST_F(CommonDialogs, FolderBrowserPreselectsAndReturnsTheChosenFolder) {
    ASSERT_TRUE(QDir(dir.path()).mkpath("写真/旅行"));
    // info keeps only a pointer to this text and is used for two calls, so the string has to live
    // to the end of the test.
    const std::string preselected = Path("写真/旅行");
    char display[MAX_PATH] = "";
    BROWSEINFO info{};
    info.hwndOwner = owner;
    info.pszDisplayName = display;
    info.lpszTitle = "保存先のフォルダ";
    info.lpfn = Preselect;
    info.lParam = reinterpret_cast<LPARAM>(preselected.c_str());
    QString title, selected;
    {
        Answer<QFileDialog> answer([&](QFileDialog* d) {
            title = d->windowTitle();
            // value(0) gives an empty string when nothing is selected, so a missing preselection
            // fails the comparison below and doesn't index an empty list.
            selected = d->selectedFiles().value(0);
            Accept(d);
        });
        LPITEMIDLIST chosen = SHBrowseForFolder(&info);
        ASSERT_TRUE(chosen);
        char path[MAX_PATH] = "";
        ASSERT_TRUE(SHGetPathFromIDList(chosen, path));
        // The caller owns the returned list and may free it only after the path has been read from
        // it.
        CoTaskMemFree(chosen);
        EXPECT_EQ(std::string(path), preselected);
        // The display name is the last folder alone, while the path above is complete.
        EXPECT_STREQ(display, "旅行");
    }
    EXPECT_EQ(title.toStdString(), "保存先のフォルダ");
    EXPECT_EQ(selected.toStdString(), preselected);
    {
        Answer<QFileDialog> answer([](QFileDialog* d) { d->reject(); });
        EXPECT_EQ(SHBrowseForFolder(&info), nullptr) << "cancel gives no folder";
    }
}

TEST_F(CommonDialogs, AMessageBoxEndsAsSoonAsItsButtonIsClicked) {
    // Nothing else arrives in the queue here: the click alone must end the loop.
    Answer<QMessageBox> answer([](QMessageBox* box) {
        // Looks for the button by role, so the test doesn't depend on the label's language.
        for (QAbstractButton* b : box->buttons())
            if (box->buttonRole(b) == QMessageBox::YesRole)
                b->click();
    });
    EXPECT_EQ(MessageBox(owner, "送信しますか？", "Quillsnap", MB_YESNO | MB_ICONQUESTION), IDYES);
}

namespace {

// Integer division can lose half a pixel, one reason why the centres are compared with a tolerance
// of 2.
POINT CentreOf(const RECT& r) {
    return {(r.left + r.right) / 2, (r.top + r.bottom) / 2};
}

// RECT's right and bottom lie one past the last pixel, while QRect::right() is left + width - 1.
// The edges are therefore built from the width and height. The frame is included, as it is with
// GetWindowRect.
RECT WidgetRect(QWidget* w) {
    QRect g = w->frameGeometry();
    return {g.left(), g.top(), g.left() + g.width(), g.top() + g.height()};
}

// Where a dialog procedure puts its dialog during WM_INITDIALOG (none: it
// leaves the placement to the system), and where the dialog then was.
POINT g_placeAt{-1, -1};
// Written by the procedure before it ends the dialog, and read by the test once the modal call has
// returned.
RECT g_shownAt{};

// Measures the dialog and closes it without a user. Measuring in WM_INITDIALOG would be too early,
// since the dialog may still be placed after that message; the posted WM_APP is handled later,
// from the message loop.
INT_PTR PlacedDialogProc(HWND dlg, UINT msg, WPARAM, LPARAM) {
    if (msg == WM_INITDIALOG) {
        // Only x is tested, so a negative x means no placement, whatever y holds.
        if (g_placeAt.x >= 0)
            SetWindowPos(dlg, nullptr, g_placeAt.x, g_placeAt.y, 0, 0,
                         SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        PostMessage(dlg, WM_APP, 0, 0);
        return TRUE;
    }
    if (msg == WM_APP) {
        GetWindowRect(dlg, &g_shownAt);
        EndDialog(dlg, IDOK);
        return TRUE;
    }
    return FALSE;
}

} // namespace

// Message boxes and dialogs that do not place themselves open centred over
// their owner, as Windows places them; a dialog that moves itself while it
// starts keeps its place.
TEST_F(CommonDialogs, MessageBoxesAndDialogsOpenCentredOverTheirOwner) {
    // Placed well away from the fixture's owner, whose centre is near (150, 100), so centring over
    // the wrong window can't pass. The rectangle is read back because the real position may differ
    // from the one asked for.
    HWND main = CreateLogged(WS_OVERLAPPEDWINDOW | WS_VISIBLE, 240, 160, 700, 500);
    Pump();
    RECT mainRect{};
    GetWindowRect(main, &mainRect);
    const POINT mainCentre = CentreOf(mainRect);

    RECT boxRect{};
    Answer<QMessageBox> answer([&](QMessageBox* box) {
        // Measured before the click, while the box is still on screen.
        boxRect = WidgetRect(box);
        box->buttons().front()->click();
    });
    MessageBox(main, "添付ファイルの合計サイズが 2048 KBytes になりました。", "Quillsnap",
               MB_OK | MB_ICONASTERISK);
    ASSERT_TRUE(answer.Answered());
    EXPECT_NEAR(CentreOf(boxRect).x, mainCentre.x, 2);
    EXPECT_NEAR(CentreOf(boxRect).y, mainCentre.y, 2);

    // Both runs below share this template and differ only in g_placeAt, so a different position
    // can come only from the dialog procedure.
    static const DLGTEMPLATE kPlain = {WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME |
                                           DS_SETFONT,
                                       0,
                                       0,
                                       0,
                                       0,
                                       180,
                                       90,
                                       nullptr,
                                       nullptr,
                                       "設定",
                                       9,
                                       0,
                                       0,
                                       SHIFTJIS_CHARSET,
                                       "MS UI Gothic",
                                       nullptr};
    // Set explicitly because the variable is global and would otherwise keep what an earlier use
    // left in it.
    g_placeAt = {-1, -1};
    EXPECT_EQ(DialogBoxIndirectParam(nullptr, &kPlain, main, PlacedDialogProc, 0), IDOK);
    EXPECT_NEAR(CentreOf(g_shownAt).x, mainCentre.x, 2);
    EXPECT_NEAR(CentreOf(g_shownAt).y, mainCentre.y, 2);

    g_placeAt = {30, 40};
    EXPECT_EQ(DialogBoxIndirectParam(nullptr, &kPlain, main, PlacedDialogProc, 0), IDOK);
    // Compared exactly and by corner: the procedure named this point itself, so no centring may
    // shift it.
    EXPECT_EQ(g_shownAt.left, 30);
    EXPECT_EQ(g_shownAt.top, 40);
    // TearDown destroys only the fixture's owner, so this window has to be destroyed here.
    DestroyWindow(main);
    Pump();
}
