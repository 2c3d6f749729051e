// The settings dialog, headless: its opening state from the settings record,
// the enable rules and labels as the user clicks, OK writing every field in
// the file's order, the checks before OK, the body font's ownership counted
// with the GDI object count, and the settings command that runs it.
#include "UiTestSupport.h"

#include "DialogAnswer.h"
#include "GuiInternal.h" // the widgets behind the controls, to ask what their text needs
#include "MessageBoxes.h"
#include "WinGdi.h"
#include "res/DialogsSetup.h"
#include "settings/PathUtil.h"
#include "settings/ProfileUtil.h"
#include "ui/setup/SetupDialog.h"

#include <QCheckBox>
#include <QFileDialog>
#include <QFontDialog>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QTimer>

#include <cstring>
#include <fstream>
#include <functional>
#include <memory>
#include <ostream>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

namespace uitest {
namespace {

using testsupport::Answer;

// Binary mode keeps the "\r\n" line ends as they are stored, so a comparison covers them too. A
// file that cannot be opened reads as an empty string.
std::string ReadFile(const CString& path) {
    std::ifstream in(path.GetString(), std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Counts the GDI handles of the whole process. A test takes the number before the dialog opens and
// compares it after CloseDialog, so a font left behind or one deleted too many shows as a
// difference.
DWORD GdiObjects() {
    return GetGuiResources(GetCurrentProcess(), GR_GDIOBJECTS);
}

// OpenDialog uses doc and frame, so a test calls Open() first. It also sets up doc->Settings
// before OpenDialog, because the controls take their opening state from the record.
class SetupDialogTest : public UiWindowTest {
protected:
    void SetUp() override {
        UiWindowTest::SetUp();
        // Comes before a test can create IDD_SETUP, whose template Create looks up.
        RegisterSetupDialogResources();
    }
    void TearDown() override {
        // The dialog goes before the base class takes down the main window, which is its parent.
        // Without an open dialog this just drains the queue.
        CloseDialog();
        UiWindowTest::TearDown();
    }

    // The dialog on the document's record, shown modeless so that the test
    // acts between the user's steps.
    void OpenDialog() {
        // A failed ASSERT returns from this helper alone, not from the test; that is why callers
        // wrap the call in ASSERT_NO_FATAL_FAILURE.
        dialog = std::make_unique<CSetupDialog>(doc->Settings, frame);
        ASSERT_TRUE(dialog->Create(IDD_SETUP, frame));
        // Kept apart from the dialog object because the helpers below work on the plain handle,
        // and IsWindow can still be asked about it once the window is gone.
        dlg = dialog->GetSafeHwnd();
        dialog->ShowWindow(SW_SHOW);
        ::SetActiveWindow(dlg);
    }
    // Destroys the dialog; the window objects go once the loop runs again.
    void CloseDialog() {
        // A dialog ended by OK or Cancel is hidden but still exists when it was created modeless,
        // so it has to be destroyed here as well.
        if (dialog && ::IsWindow(dlg))
            dialog->DestroyWindow();
        // The C++ object is released after its window, so messages sent during the destruction
        // still find it.
        dialog.reset();
        DrainMessages();
    }
    HWND Item(int id) const { return ::GetDlgItem(dlg, id); }
    // BM_CLICK is sent, not posted: the handlers have run when this returns. For a button that
    // opens a modal dialog it returns only after that dialog has closed, so whatever answers the
    // dialog must be set up before the click.
    void Click(int id) { ::SendMessage(Item(id), BM_CLICK, 0, 0); }
    bool Checked(int id) const { return ::IsDlgButtonChecked(dlg, id) == BST_CHECKED; }
    bool Enabled(int id) const { return ::IsWindowEnabled(Item(id)) != FALSE; }
    // Returns the bytes as the control gives them, compared with the UTF-8 literals of this file;
    // text beyond 1,023 bytes is cut off.
    std::string Text(int id) const {
        char text[1024] = "";
        ::GetDlgItemText(dlg, id, text, sizeof text);
        return text;
    }
    // Replaces the whole text at once, even in a disabled edit. No keystrokes are involved, so
    // this does not exercise what the edit would accept from the keyboard.
    void Type(int id, const char* text) { ::SetDlgItemText(dlg, id, text); }
    // Sends the dialog the command its OK button would send and waits for the handler. If OK is
    // refused with a message box, a MessageBoxes object has to exist beforehand, since the box
    // appears inside this call.
    void PressOK() { ::SendMessage(dlg, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0); }
    void PressCancel() { ::SendMessage(dlg, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0); }
    // Ending a modeless dialog hides it, so invisibility is the sign that OK or Cancel went
    // through. A destroyed window counts as ended too.
    bool Ended() const { return !::IsWindowVisible(dlg); }
    // Chooses a font in the font dialog the button 1038 opens.
    void ChooseFont(const char* family, int points) {
        // Must exist before the click: Click does not return until the font dialog has been
        // answered.
        Answer<QFontDialog> answer([&](QFontDialog* d) {
            d->setCurrentFont(QFont(QString::fromUtf8(family), points));
            d->accept();
        });
        Click(IDC_SETUP_FONT);
        // Without this a button that opened nothing would go unnoticed and the font would silently
        // stay the same.
        EXPECT_TRUE(answer.Answered());
    }
    // Point sizes and pixel heights convert through the screen's vertical resolution, so expected
    // values are computed from it instead of assuming 96.
    int ScreenDpi() const {
        HDC screen = ::GetDC(nullptr);
        const int dpi = ::GetDeviceCaps(screen, LOGPIXELSY);
        ::ReleaseDC(nullptr, screen);
        return dpi;
    }

    std::unique_ptr<CSetupDialog> dialog;
    HWND dlg = nullptr;
};

TEST_F(SetupDialogTest, OpensWithTheRecordsValuesAndEnableRules) {
    ASSERT_NO_FATAL_FAILURE(Open());
    CSetupInfo& s = doc->Settings;
    // Just one of the two sizes is ticked, which enables one edit, greys the other and selects the
    // shorter unit label for both.
    s.Width = TRUE;
    s.Height = FALSE;
    s.WidthValue = 640;
    s.HeightValue = 480;
    s.Quality = 4;
    // Rule 1 is the middle radio button. The folder edit and its browse button belong to rule 2,
    // so they are expected greyed although a folder is stored.
    s.Folder = 1;
    s.CreateFolder = "/photos/out/";
    s.Split = FALSE;
    s.SplitSize = 3;
    s.MailDialog = TRUE;
    s.NoSubjectOK = TRUE;
    // Off while a value is stored: the edit must still show 72, but disabled.
    s.ShowCharMaker = FALSE;
    s.CharMaker = 72;
    s.Signature = "--\r\n山田";
    s.ShowTitle = TRUE;
    ASSERT_NO_FATAL_FAILURE(OpenDialog());

    EXPECT_TRUE(Checked(IDC_WIDTH_CHECK));
    EXPECT_EQ(Text(IDC_WIDTH_EDIT), "640");
    EXPECT_TRUE(Enabled(IDC_WIDTH_EDIT));
    EXPECT_FALSE(Checked(IDC_HEIGHT_CHECK));
    EXPECT_EQ(Text(IDC_HEIGHT_EDIT), "480");
    EXPECT_FALSE(Enabled(IDC_HEIGHT_EDIT));
    EXPECT_EQ(Text(IDC_WIDTH_UNIT), "ドットにする");
    EXPECT_EQ(Text(IDC_HEIGHT_UNIT), "ドットにする");

    HWND slider = Item(IDC_SETUP_QUALITY);
    EXPECT_EQ(::SendMessage(slider, TBM_GETPOS, 0, 0), 4);
    EXPECT_EQ(::SendMessage(slider, TBM_GETRANGEMIN, 0, 0), 1);
    EXPECT_EQ(::SendMessage(slider, TBM_GETRANGEMAX, 0, 0), 10);
    // Positions 1 to 10 with both ends counted make ten ticks.
    EXPECT_EQ(::SendMessage(slider, TBM_GETNUMTICS, 0, 0), 10) << "a tick at every position";

    EXPECT_FALSE(Checked(IDC_SETUP_FOLDER_TEMP));
    EXPECT_TRUE(Checked(IDC_SETUP_FOLDER_RESIZE));
    EXPECT_FALSE(Checked(IDC_SETUP_FOLDER_CHOSEN));
    EXPECT_EQ(Text(IDC_SETUP_FOLDER), "/photos/out/");
    EXPECT_FALSE(Enabled(IDC_SETUP_FOLDER));
    EXPECT_FALSE(Enabled(IDC_SETUP_BROWSE));

    EXPECT_FALSE(Checked(IDC_SETUP_SPLIT));
    EXPECT_EQ(Text(IDC_SETUP_SPLIT_SIZE), "3");
    EXPECT_FALSE(Enabled(IDC_SETUP_SPLIT_SIZE));
    // Always showing the compose window greys the two exceptions; ticks stay.
    EXPECT_TRUE(Checked(IDC_SETUP_MAIL_DIALOG));
    EXPECT_TRUE(Checked(IDC_SETUP_NO_SUBJECT_OK));
    EXPECT_FALSE(Enabled(IDC_SETUP_NO_SUBJECT_OK));
    EXPECT_FALSE(Enabled(IDC_SETUP_NO_NOTE_OK));
    EXPECT_FALSE(Checked(IDC_SETUP_SHOW_CHAR_MARKER));
    EXPECT_EQ(Text(IDC_SETUP_CHAR_MARKER), "72");
    EXPECT_FALSE(Enabled(IDC_SETUP_CHAR_MARKER));
    EXPECT_EQ(Text(IDC_SETUP_SIGNATURE), "--\r\n山田");
    // This test leaves AutoSignature, ShowAddress, ShowResizeBar and MapiAddressBook alone, so the
    // checks on them show the defaults; ShowTitle was set above.
    EXPECT_TRUE(Checked(IDC_SETUP_AUTO_SIGNATURE));
    EXPECT_FALSE(Checked(IDC_SETUP_SHOW_ADDRESS));
    EXPECT_TRUE(Checked(IDC_SETUP_SHOW_TITLE));
    EXPECT_FALSE(Checked(IDC_SETUP_SHOW_RESIZE_BAR));
    EXPECT_TRUE(Checked(IDC_SETUP_MAPI_ADDRESS_BOOK));

    // The default body font, -17 pixels high.
    CString expected;
    // MulDiv rounds to the nearest whole number: at 96 dpi, 17 * 72 / 96 = 12.75 gives 13 pt.
    expected.Format("ＭＳ 明朝  <%d pt>", MulDiv(17, 72, ScreenDpi()));
    EXPECT_EQ(Text(IDC_SETUP_FONT_TEXT), expected.GetString());
    // Until the user picks another font, the signature edit uses the record's own font object, not
    // a copy, so the handles are equal.
    EXPECT_EQ(::SendMessage(Item(IDC_SETUP_SIGNATURE), WM_GETFONT, 0, 0),
              reinterpret_cast<LRESULT>(s.NoteFontObject));
}

// Every text of the dialog fits its control at the template's dialog units:
// what the toolkit widget needs for its text (and box) is within its width.
TEST_F(SetupDialogTest, EveryTextFitsItsControl) {
    ASSERT_NO_FATAL_FAILURE(Open());
    ASSERT_NO_FATAL_FAILURE(OpenDialog()); // both sizes ticked: the longer unit labels
    int checked = 0;
    // Walks the dialog's direct children in window order, so a control added to the template is
    // covered without being named here.
    for (HWND child = ::GetWindow(dlg, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT)) {
        // Goes from the window handle to the Qt widget behind it, because Win32 has no call that
        // tells how wide a control's text needs to be. A child without a widget stops the test.
        QWidget* widget = gui::W(child) ? gui::W(child)->client.data() : nullptr;
        ASSERT_NE(widget, nullptr);
        const bool label = qobject_cast<QLabel*>(widget) != nullptr;
        const bool box = qobject_cast<QCheckBox*>(widget) || qobject_cast<QRadioButton*>(widget);
        // Edits, the slider and push buttons are passed over; their width is not judged by a
        // caption beside a box.
        if (!label && !box)
            continue;
        ++checked;
        // For check boxes and radio buttons the size hint includes the box itself and the gap
        // before the text.
        EXPECT_LE(widget->sizeHint().width(), widget->width())
            << "control " << ::GetDlgCtrlID(child) << " \"" << Text(::GetDlgCtrlID(child)) << "\"";
    }
    // Guards against a loop that finds nothing and so passes without having compared anything. A
    // label, check box or radio button added to the dialog changes this number.
    EXPECT_EQ(checked, 24); // 8 labels, 13 check boxes, 3 radio buttons
}

TEST_F(SetupDialogTest, ClicksFollowTheEnableRulesAndSwitchTheUnitLabels) {
    ASSERT_NO_FATAL_FAILURE(Open());
    // Starts from a rule other than the chosen folder, so the folder edit and browse button have
    // to be switched on by the click further down.
    doc->Settings.Folder = 0;
    ASSERT_NO_FATAL_FAILURE(OpenDialog());
    // Both sizes ticked by default: "at most".
    EXPECT_EQ(Text(IDC_WIDTH_UNIT), "ドット以内にする");
    EXPECT_EQ(Text(IDC_HEIGHT_UNIT), "ドット以内にする");

    Click(IDC_HEIGHT_CHECK);
    EXPECT_FALSE(Checked(IDC_HEIGHT_CHECK));
    EXPECT_FALSE(Enabled(IDC_HEIGHT_EDIT));
    // One click changes both labels, because the wording depends on the two ticks together.
    EXPECT_EQ(Text(IDC_WIDTH_UNIT), "ドットにする");
    EXPECT_EQ(Text(IDC_HEIGHT_UNIT), "ドットにする");

    // Ticking again enables the edit and gives it the focus, its text selected.
    Click(IDC_HEIGHT_CHECK);
    EXPECT_TRUE(Enabled(IDC_HEIGHT_EDIT));
    EXPECT_EQ(::GetFocus(), Item(IDC_HEIGHT_EDIT));
    // Start values that cannot be the right answer: if the message were not handled, 1 and 0 would
    // fail the checks.
    DWORD start = 1, end = 0;
    ::SendMessage(Item(IDC_HEIGHT_EDIT), EM_GETSEL, reinterpret_cast<WPARAM>(&start),
                  reinterpret_cast<LPARAM>(&end));
    EXPECT_EQ(start, 0u);
    EXPECT_EQ(end, 3u); // "560"
    EXPECT_EQ(Text(IDC_HEIGHT_UNIT), "ドット以内にする");

    Click(IDC_SETUP_FOLDER_CHOSEN);
    EXPECT_TRUE(Enabled(IDC_SETUP_FOLDER));
    EXPECT_TRUE(Enabled(IDC_SETUP_BROWSE));
    Click(IDC_SETUP_FOLDER_RESIZE);
    // The three folder rules exclude each other: choosing one clears the other and greys its
    // controls.
    EXPECT_FALSE(Checked(IDC_SETUP_FOLDER_CHOSEN));
    EXPECT_FALSE(Enabled(IDC_SETUP_FOLDER));
    EXPECT_FALSE(Enabled(IDC_SETUP_BROWSE));

    Click(IDC_SETUP_SPLIT); // ticked by default: now off
    EXPECT_FALSE(Enabled(IDC_SETUP_SPLIT_SIZE));
    Click(IDC_SETUP_SPLIT);
    EXPECT_TRUE(Enabled(IDC_SETUP_SPLIT_SIZE));
    EXPECT_EQ(::GetFocus(), Item(IDC_SETUP_SPLIT_SIZE));

    // Ticked before the compose-window box greys it, so the checks below can tell that a greyed
    // box keeps its tick and is usable again afterwards.
    Click(IDC_SETUP_NO_NOTE_OK);
    Click(IDC_SETUP_MAIL_DIALOG);
    EXPECT_FALSE(Enabled(IDC_SETUP_NO_SUBJECT_OK));
    EXPECT_FALSE(Enabled(IDC_SETUP_NO_NOTE_OK));
    EXPECT_TRUE(Checked(IDC_SETUP_NO_NOTE_OK));
    Click(IDC_SETUP_MAIL_DIALOG);
    EXPECT_TRUE(Enabled(IDC_SETUP_NO_NOTE_OK));

    // Same pattern as the split size: switching off greys the edit, switching on again enables it
    // and moves the focus there.
    Click(IDC_SETUP_SHOW_CHAR_MARKER); // on by default: now off
    EXPECT_FALSE(Enabled(IDC_SETUP_CHAR_MARKER));
    Click(IDC_SETUP_SHOW_CHAR_MARKER);
    EXPECT_TRUE(Enabled(IDC_SETUP_CHAR_MARKER));
    EXPECT_EQ(::GetFocus(), Item(IDC_SETUP_CHAR_MARKER));
}

TEST_F(SetupDialogTest, OkWritesEveryFieldInTheFilesOrderAndAsksForTheSettings) {
    ASSERT_NO_FATAL_FAILURE(Open());
    // Work still queued from opening the main window is done first, so it cannot add to the file
    // that is deleted below.
    DrainMessages();
    ASSERT_NO_FATAL_FAILURE(OpenDialog());
    // A fresh file shows what OK writes, and in which order.
    ::unlink(IniFilePath.GetString());
    // Unticks the height, which is on by default; its edit is greyed, yet the text put there below
    // is still stored.
    Click(IDC_HEIGHT_CHECK);
    Type(IDC_WIDTH_EDIT, "1024");
    // An empty number field is stored as 0.
    Type(IDC_HEIGHT_EDIT, "");
    ::SendMessage(Item(IDC_SETUP_QUALITY), TBM_SETPOS, TRUE, 9);
    Click(IDC_SETUP_EXPAND);
    Click(IDC_SETUP_FOLDER_CHOSEN);
    // Typed without the final separator; OK adds it, so both the record and the file hold
    // "/tmp/Out/".
    Type(IDC_SETUP_FOLDER, "/tmp/Out");
    Type(IDC_SETUP_SPLIT_SIZE, "5");
    Click(IDC_SETUP_NO_SUBJECT_OK);
    Click(IDC_SETUP_MAIL_DIALOG); // greys the exceptions, whose ticks are still stored
    Click(IDC_SETUP_SHOW_CHAR_MARKER);
    // The marker was just switched off; its value is stored all the same, as CharMaker=64 beside
    // ShowCharMaker=0.
    Type(IDC_SETUP_CHAR_MARKER, "64");
    Click(IDC_SETUP_AUTO_SIGNATURE);
    // Three lines: "abc", an empty one and "  def" with two leading blanks. The last line break
    // ends the third line and starts no fourth, hence LineNums=3. In the file an apostrophe stands
    // before each line, so empty lines and leading blanks remain visible after the equals sign.
    Type(IDC_SETUP_SIGNATURE, "abc\r\n\r\n  def\r\n");
    Click(IDC_SETUP_SHOW_ADDRESS);
    Click(IDC_SETUP_SHOW_RESIZE_BAR);
    Click(IDC_SETUP_MAPI_ADDRESS_BOOK);

    PressOK();
    EXPECT_TRUE(Ended());
    const CSetupInfo& s = doc->Settings;
    EXPECT_EQ(s.CreateFolder, CString("/tmp/Out/"));
    EXPECT_EQ(s.Signature, CString("abc\r\n\r\n  def\r\n"));
    // The whole file is compared as one string, so a key that is added, lost, renamed or moved
    // fails here. Fields the test did not touch appear with their defaults, as does the font
    // section, which OK writes although no font was chosen.
    EXPECT_EQ(ReadFile(IniFilePath), "[Setup]\r\n"
                                     "Width=1\r\n"
                                     "Height=0\r\n"
                                     "WidthValue=1024\r\n"
                                     "HeightValue=0\r\n"
                                     "Quality=9\r\n"
                                     "OriginalImage=0\r\n"
                                     "Expand=1\r\n"
                                     "Folder=2\r\n"
                                     "CreateFolder=/tmp/Out/\r\n"
                                     "Split=1\r\n"
                                     "SplitSize=5\r\n"
                                     "MailDialog=1\r\n"
                                     "NoSubjectOK=1\r\n"
                                     "NoNoteOK=0\r\n"
                                     "ShowCharMaker=0\r\n"
                                     "CharMaker=64\r\n"
                                     "ShowAddress=1\r\n"
                                     "ShowTitle=0\r\n"
                                     "ShowResizeBar=1\r\n"
                                     "MapiAddressBook=0\r\n"
                                     "AutoSignature=0\r\n"
                                     "[Signature]\r\n"
                                     "Line1='abc\r\n"
                                     "Line2='\r\n"
                                     "Line3='  def\r\n"
                                     "LineNums=3\r\n"
                                     "[NoteFont]\r\n"
                                     "Height=-17\r\n"
                                     "Weight=400\r\n"
                                     "CharSet=128\r\n"
                                     "Italic=0\r\n"
                                     "Pitch=1\r\n"
                                     "Name=ＭＳ 明朝\r\n");

    // The frame gets the posted request: the bar shows, and raises the
    // stored height of 0 to 160.
    EXPECT_FALSE(frame->GetResizeBar().IsWindowVisible());
    // The request to the frame is posted, so nothing happens to the layout until the queue runs;
    // the check above relies on that.
    DrainMessages();
    EXPECT_TRUE(frame->GetResizeBar().IsWindowVisible());
    // s refers to the live record, so it shows the change made after OK. The file is brought up to
    // date as well.
    EXPECT_EQ(s.HeightValue, 160);
    EXPECT_EQ(ReadSetting("HeightValue"), 160);
}

// Digits-only fields: what the user types and what is stored.
struct NumberCase {
    // Becomes part of the test's name, so it has to be unique and made of letters, digits and
    // underscores.
    const char* name;
    const char* typed;
    int stored;
};

// GoogleTest finds this by its name and the argument's namespace, and prints the case name in
// place of the raw bytes of the struct.
void PrintTo(const NumberCase& c, std::ostream* os) {
    *os << c.name;
}

// The fixture already derives from a test class, so the parameter comes in through
// WithParamInterface instead of TestWithParam.
class SetupNumberTest : public SetupDialogTest, public ::testing::WithParamInterface<NumberCase> {};

TEST_P(SetupNumberTest, WidthSplitSizeAndMarkerAreStoredAsTheirDigitsSay) {
    const NumberCase& c = GetParam();
    ASSERT_NO_FATAL_FAILURE(Open());
    ASSERT_NO_FATAL_FAILURE(OpenDialog());
    // The same text goes into three fields, so one case covers the width, the split size and the
    // marker alike.
    Type(IDC_WIDTH_EDIT, c.typed);
    Type(IDC_SETUP_SPLIT_SIZE, c.typed);
    Type(IDC_SETUP_CHAR_MARKER, c.typed);
    PressOK();
    // If OK were refused, the record would keep its old values and the comparisons below would
    // mislead.
    ASSERT_TRUE(Ended());
    // Read straight after OK with no DrainMessages in between, so these are the values OK itself
    // stored, before the request it posts to the frame is handled.
    EXPECT_EQ(doc->Settings.WidthValue, c.stored);
    EXPECT_EQ(doc->Settings.SplitSize, c.stored);
    EXPECT_EQ(doc->Settings.CharMaker, c.stored);
    EXPECT_EQ(ReadSetting("SplitSize"), c.stored);
    EXPECT_EQ(ReadSetting("CharMaker"), c.stored);
}

// 999999999999 cut to 32 bits would be -727379969. Forty digits overflow 64 bits too, so that case
// also covers a number too big for a wider intermediate type.
INSTANTIATE_TEST_SUITE_P(Typed, SetupNumberTest,
                         ::testing::Values(NumberCase{"plain", "70", 70},
                                           NumberCase{"empty_is_zero", "", 0},
                                           NumberCase{"zero", "0", 0},
                                           NumberCase{"largest_int", "2147483647", 2147483647},
                                           // Twelve digits would wrap round to a negative number:
                                           // the largest int is stored instead.
                                           NumberCase{"twelve_digits", "999999999999", 2147483647},
                                           NumberCase{"forty_digits",
                                                      "9999999999999999999999999999999999999999",
                                                      2147483647}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(SetupDialogTest, ChosenFolderRuleWithoutAFolderKeepsTheDialogOpen) {
    ASSERT_NO_FATAL_FAILURE(Open());
    // Taken after Open, so anything opening the main window writes is already part of the
    // baseline.
    const std::string before = ReadFile(IniFilePath);
    ASSERT_NO_FATAL_FAILURE(OpenDialog());
    Click(IDC_SETUP_FOLDER_CHOSEN);
    Type(IDC_SETUP_FOLDER, "");
    {
        // Has to exist before OK is pressed: it answers the box, which appears inside PressOK, and
        // keeps its text and icon.
        MessageBoxes boxes;
        PressOK();
        // Must be fatal, since the next lines read the first entry.
        ASSERT_EQ(boxes.shown.size(), 1u);
        EXPECT_EQ(boxes.shown[0].text, "イメージファイルを作成するフォルダを指定してください");
        EXPECT_EQ(boxes.shown[0].icon, QMessageBox::Warning);
    }
    EXPECT_FALSE(Ended());
    EXPECT_EQ(::GetFocus(), Item(IDC_SETUP_FOLDER));
    // The click on the radio button changed the dialog alone. A refused OK leaves both the record
    // and the file as they were.
    EXPECT_EQ(doc->Settings.Folder, 0);
    EXPECT_EQ(ReadFile(IniFilePath), before);
}

TEST_F(SetupDialogTest, StoredFolderRuleOutsideTheThreeNeedsAFolderToo) {
    ASSERT_NO_FATAL_FAILURE(Open());
    // No radio button stands for 7, so none is ticked when the dialog opens.
    doc->Settings.Folder = 7;
    doc->Settings.CreateFolder = "";
    ASSERT_NO_FATAL_FAILURE(OpenDialog());
    EXPECT_FALSE(Checked(IDC_SETUP_FOLDER_TEMP));
    EXPECT_FALSE(Checked(IDC_SETUP_FOLDER_RESIZE));
    EXPECT_FALSE(Checked(IDC_SETUP_FOLDER_CHOSEN));
    {
        // OK would store the chosen-folder rule with no folder: refused.
        MessageBoxes boxes;
        PressOK();
        ASSERT_EQ(boxes.shown.size(), 1u);
        EXPECT_EQ(boxes.shown[0].text, "イメージファイルを作成するフォルダを指定してください");
    }
    EXPECT_FALSE(Ended());
    // The refused OK did not replace the odd value either.
    EXPECT_EQ(doc->Settings.Folder, 7);
    // The user picks a rule; now OK goes through.
    Click(IDC_SETUP_FOLDER_RESIZE);
    // Rule 1 needs no folder, so the empty edit no longer stands in the way.
    PressOK();
    EXPECT_TRUE(Ended());
    EXPECT_EQ(doc->Settings.Folder, 1);
    EXPECT_EQ(ReadSetting("Folder"), 1);

    // With a folder at hand, a rule outside the three becomes the chosen-folder rule.
    CloseDialog();
    // Again no button is ticked, but this time OK finds a folder and stores rule 2. The folder
    // already ends with a separator and gets no second one.
    doc->Settings.Folder = 5;
    doc->Settings.CreateFolder = "/srv/out/";
    ASSERT_NO_FATAL_FAILURE(OpenDialog());
    PressOK();
    EXPECT_TRUE(Ended());
    EXPECT_EQ(doc->Settings.Folder, 2);
    EXPECT_EQ(doc->Settings.CreateFolder, CString("/srv/out/"));
}

TEST_F(SetupDialogTest, TwoFontChoicesThenOkLeaveOneFontOwnedByTheRecord) {
    ASSERT_NO_FATAL_FAILURE(Open());
    CSetupInfo& s = doc->Settings;
    // The handle is remembered so that the test can ask later whether this very object still
    // exists.
    const HFONT original = s.NoteFontObject;
    DrainMessages();
    // The baseline is taken with the queue empty and before the dialog exists, so whatever the
    // dialog creates counts against it.
    const DWORD objects = GdiObjects();
    ASSERT_NO_FATAL_FAILURE(OpenDialog());
    // This first font never reaches the record: the second choice replaces it, and it must be
    // deleted then or the final count is one too high.
    ASSERT_NO_FATAL_FAILURE(ChooseFont("IPAPGothic", 20));
    ASSERT_NO_FATAL_FAILURE(ChooseFont("IPAGothic", 12));
    CString expected;
    // Points become pixels and then points again, with rounding at both steps: at 96 dpi 12 pt is
    // 16 pixels, which reads as 12 pt.
    expected.Format("IPAGothic  <%d pt>", MulDiv(MulDiv(12, ScreenDpi(), 72), 72, ScreenDpi()));
    EXPECT_EQ(Text(IDC_SETUP_FONT_TEXT), expected.GetString());
    const HFONT shown =
        reinterpret_cast<HFONT>(::SendMessage(Item(IDC_SETUP_SIGNATURE), WM_GETFONT, 0, 0));
    EXPECT_NE(shown, original);
    EXPECT_EQ(s.NoteFontObject, original) << "nothing reaches the record before OK";

    PressOK();
    ASSERT_TRUE(Ended());
    // The dialog's window objects have to be gone before the GDI count can be compared with the
    // baseline.
    CloseDialog();
    // OK hands over the very font the signature edit was showing. From then on the record owns it,
    // so it must survive the end of the dialog.
    EXPECT_EQ(s.NoteFontObject, shown);
    EXPECT_EQ(GetObjectType(s.NoteFontObject), static_cast<DWORD>(OBJ_FONT));
    // GetObjectType returns 0 for a handle that no longer names an object.
    EXPECT_EQ(GetObjectType(original), 0u) << "the record's old font is deleted";
    EXPECT_STREQ(s.NoteFont.lfFaceName, "IPAGothic");
    // A negative height is a character height without the internal leading; 12 pt at 96 dpi gives
    // -16.
    EXPECT_EQ(s.NoteFont.lfHeight, -MulDiv(12, ScreenDpi(), 72));
    EXPECT_EQ(GdiObjects(), objects) << "one font in, one out, none left behind";
    CString face;
    ReadProfileText("NoteFont", "Name", "", face, 64, IniFilePath);
    EXPECT_EQ(face, CString("IPAGothic"));
}

TEST_F(SetupDialogTest, CancelLeavesTheRecordTheFileAndNoFontBehind) {
    ASSERT_NO_FATAL_FAILURE(Open());
    CSetupInfo& s = doc->Settings;
    const HFONT original = s.NoteFontObject;
    // A copy by value, so the record's later state can be compared with it byte by byte.
    const LOGFONT originalFont = s.NoteFont;
    DrainMessages();
    const DWORD objects = GdiObjects();
    const std::string before = ReadFile(IniFilePath);
    ASSERT_NO_FATAL_FAILURE(OpenDialog());
    ASSERT_NO_FATAL_FAILURE(ChooseFont("IPAPGothic", 20));
    ASSERT_NO_FATAL_FAILURE(ChooseFont("IPAGothic", 12));
    // From here on the test changes a tick, a text, a radio button and the folder, so that Cancel
    // has something of each kind to throw away.
    Click(IDC_WIDTH_CHECK);
    Type(IDC_SETUP_SIGNATURE, "changed");
    Click(IDC_SETUP_FOLDER_CHOSEN);
    // A name outside ASCII, so the path has to come through the conversions between UTF-8 and
    // QString unharmed.
    const std::string chosen = dir / "写真";
    ::mkdir(chosen.c_str(), 0755);
    Type(IDC_SETUP_FOLDER, dir.Path().c_str());
    {
        // The folder typed in full and the dialog ended as its Choose button ends it: the
        // button's own check would race with the dialog's folder listing, which may still be
        // loading and then reports the folder as missing in a message box of its own.
        Answer<QFileDialog> answer([&](QFileDialog* d) {
            const QString path = QString::fromUtf8(chosen.c_str());
            d->selectFile(path);
            if (auto* edit = d->findChild<QLineEdit*>("fileNameEdit"))
                edit->setText(path);
            // QFileDialog makes done protected while QDialog has it public, hence the cast. The
            // call is virtual, so the file dialog's own done still runs, but accept with its check
            // of the folder is bypassed.
            static_cast<QDialog*>(d)->done(QDialog::Accepted);
        });
        Click(IDC_SETUP_BROWSE);
        EXPECT_TRUE(answer.Answered());
    }
    // The chosen folder appears as picked, without a final separator; that is added by OK.
    EXPECT_EQ(Text(IDC_SETUP_FOLDER), chosen);
    PressCancel();
    ASSERT_TRUE(Ended());
    CloseDialog();

    EXPECT_EQ(s.NoteFontObject, original);
    // The old font is still alive: Cancel must delete the two chosen fonts but not the one the
    // record owns.
    EXPECT_EQ(GetObjectType(original), static_cast<DWORD>(OBJ_FONT));
    EXPECT_EQ(0, std::memcmp(&s.NoteFont, &originalFont, sizeof originalFont));
    // The defaults are still there: the width is ticked although its box was clicked, and folder
    // and signature are empty.
    EXPECT_TRUE(s.Width);
    EXPECT_TRUE(s.CreateFolder.IsEmpty());
    EXPECT_TRUE(s.Signature.IsEmpty());
    EXPECT_EQ(GdiObjects(), objects);
    EXPECT_EQ(ReadFile(IniFilePath), before);
}

TEST_F(SetupDialogTest, BrowseStartsAtTheTypedFolderAndCancelKeepsIt) {
    ASSERT_NO_FATAL_FAILURE(Open());
    // The browse button is enabled only under rule 2.
    doc->Settings.Folder = 2;
    doc->Settings.CreateFolder = dir.Path().c_str();
    ASSERT_NO_FATAL_FAILURE(OpenDialog());
    // Filled while the folder dialog is open and checked after it has closed, so a failed check
    // cannot leave it waiting.
    QString title, shown;
    {
        Answer<QFileDialog> answer([&](QFileDialog* d) {
            title = d->windowTitle();
            // value(0) gives an empty string when nothing is selected, where indexing an empty
            // list would not be allowed.
            shown = d->selectedFiles().value(0);
            d->reject();
        });
        Click(IDC_SETUP_BROWSE);
        EXPECT_TRUE(answer.Answered());
    }
    EXPECT_EQ(title.toStdString(), "フォルダの選択");
    EXPECT_EQ(shown.toStdString(), dir.Path());
    EXPECT_EQ(Text(IDC_SETUP_FOLDER), dir.Path());
}

// Runs the settings command; `act` answers the dialog from inside its modal loop.
bool RunSettingsCommand(CMainFrame* frame, const std::function<void(HWND)>& act) {
    // Tells the caller whether the dialog ever appeared, and makes sure act runs at most once.
    bool acted = false;
    // Local to the function, so it stops on return, before the variables its callback refers to
    // are gone.
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        // Found by its caption alone, whatever its window class; another top-level window with
        // this title would be taken for the dialog.
        HWND shown = ::FindWindow(nullptr, "設定");
        if (acted || !shown || !::IsWindowVisible(shown))
            return;
        // Set before act is called: act can dispatch messages, and a timer tick arriving then
        // would otherwise run it a second time.
        acted = true;
        act(shown);
    });
    poll.start(10);
    // Returns after the modal dialog has ended, so the timer has to be running already. act must
    // end the dialog with OK or Cancel, or this call keeps waiting.
    frame->SendMessage(WM_COMMAND, ID_SETUP, 0);
    return acted;
}

TEST_F(SetupDialogTest, SettingsCommandRunsTheDialogThenSwitchesTheLayout) {
    ASSERT_NO_FATAL_FAILURE(Open());
    ASSERT_FALSE(frame->IsSplitLayoutShown());
    // The command has its handler now: menu and tool bar offer it.
    frame->SendMessageToDescendants(WM_IDLEUPDATECMDUI, TRUE, 0, TRUE, TRUE);
    CToolBar& tools = frame->GetToolBar();
    int setupButton = -1;
    for (int i = 0; i < tools.GetCount(); ++i)
        if (tools.GetItemID(i) == ID_SETUP)
            setupButton = i;
    // Stops here if the tool bar has no such button, as the next line uses the index.
    ASSERT_GE(setupButton, 0);
    EXPECT_EQ(tools.GetButtonStyle(setupButton) & TBBS_DISABLED, 0u);

    EXPECT_TRUE(RunSettingsCommand(frame, [&](HWND shown) {
        EXPECT_FALSE(::IsWindowEnabled(frame->GetSafeHwnd())) << "modal over the main window";
        ::SendMessage(::GetDlgItem(shown, IDC_SETUP_SHOW_ADDRESS), BM_CLICK, 0, 0);
        ::SendMessage(shown, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
    }));
    // ShowAddress is off by default, so the single click turned it on.
    EXPECT_TRUE(doc->Settings.ShowAddress);
    EXPECT_EQ(ReadSetting("ShowAddress"), 1);
    // The layout has switched by the time the command returns, with no DrainMessages needed.
    EXPECT_TRUE(frame->IsSplitLayoutShown());

    // Cancel changes nothing.
    EXPECT_TRUE(RunSettingsCommand(frame, [](HWND shown) {
        ::SendMessage(::GetDlgItem(shown, IDC_SETUP_SHOW_ADDRESS), BM_CLICK, 0, 0);
        ::SendMessage(shown, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
    }));
    // The second click would have turned it off again; Cancel dropped that, so record, file and
    // layout keep what the first run stored.
    EXPECT_TRUE(doc->Settings.ShowAddress);
    EXPECT_EQ(ReadSetting("ShowAddress"), 1);
    EXPECT_TRUE(frame->IsSplitLayoutShown());
}

} // namespace
} // namespace uitest
