// The property dialog, run modally as the thumbnail view runs it: the fields it
// shows, and what each typed name leads to (the name given to the photo, the
// message shown, the field afterwards).
#include "MessageBoxes.h"
#include "UiTestSupport.h"

#include "CommCtrl.h"
#include "ui/preview/PropertyDialog.h"

#include <map>
#include <string>

namespace uitest {
namespace {

// Types `typed` (unless null) into the name field as the dialog opens and
// presses OK; after OK has been handled, notes the field and presses Cancel,
// which ends the dialog when OK left it open.
class TypingPropertyDialog : public CPropertyDialog {
public:
    TypingPropertyDialog(CWnd* parent, CQuillsnapDoc* document, CPhotoItem* item, const char* typed)
        : CPropertyDialog(parent, document, item), m_typed(typed) {}

    BOOL OnInitDialog() override {
        const BOOL result = CPropertyDialog::OnInitDialog();
        for (int id : {IDC_PROPERTY_NAME, IDC_PROPERTY_SOURCE_PATH, IDC_PROPERTY_SOURCE_BYTES,
                       IDC_PROPERTY_SOURCE_PIXELS, IDC_PROPERTY_RESIZED_PATH,
                       IDC_PROPERTY_RESIZED_BYTES, IDC_PROPERTY_RESIZED_PIXELS})
            Opened[id] = Text(id);
        if (m_typed)
            SetDlgItemText(IDC_PROPERTY_NAME, m_typed);
        PostMessage(WM_COMMAND, IDOK);
        return result;
    }

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
        // The first OK comes straight after the dialog has opened.
        if (message == WM_COMMAND && LOWORD(wParam) == IDOK && !m_pressed) {
            m_pressed = true;
            NameFocusedAtOpening = ::GetFocus() == ::GetDlgItem(m_hWnd, IDC_PROPERTY_NAME);
        }
        const LRESULT result = CPropertyDialog::WindowProc(message, wParam, lParam);
        if (message == WM_COMMAND && LOWORD(wParam) == IDOK && ::IsWindow(m_hWnd)) {
            FieldAfter = Text(IDC_PROPERTY_NAME);
            const LRESULT selection = SendDlgItemMessage(IDC_PROPERTY_NAME, EM_GETSEL);
            SelectionAfter = {LOWORD(selection), HIWORD(selection)};
            NameFocusedAfter = ::GetFocus() == ::GetDlgItem(m_hWnd, IDC_PROPERTY_NAME);
            PostMessage(WM_COMMAND, IDCANCEL);
        }
        return result;
    }

    std::map<int, std::string> Opened;
    bool NameFocusedAtOpening = false;
    std::string FieldAfter;
    std::pair<int, int> SelectionAfter{-1, -1};
    bool NameFocusedAfter = false;

private:
    std::string Text(int id) const {
        CString text;
        GetDlgItemText(id, text);
        return text.GetString();
    }
    const char* m_typed;
    bool m_pressed = false;
};

class PropertyDialogTest : public UiWindowTest {
protected:
    // Runs the dialog on the first photo of the list.
    INT_PTR Run(TypingPropertyDialog& dialog) { return dialog.DoModal(); }
    CPhotoItem* Photo(const char* name) {
        CPhotoItem* item = MakeItem(name, 200, 133, 1000);
        return item;
    }
};

TEST_F(PropertyDialogTest, ShowsBothFilesAndTheNameWithoutItsExtension) {
    ASSERT_NO_FATAL_FAILURE(Open());
    CPhotoItem* item = Photo("IMG_0001.jpg");
    item->Source.Size = 2345678;
    item->Source.Width = 4000;
    item->Source.Height = 3000;
    item->Resized.Path = "/tmp/Resize/IMG_0001.jpg";
    item->Resized.Size = 45678;
    item->Resized.Width = 640;
    item->Resized.Height = 480;
    AddItems({item});
    MessageBoxes boxes;
    TypingPropertyDialog dialog(SingleView(), doc, item, nullptr);
    EXPECT_EQ(Run(dialog), IDCANCEL) << "OK without a change ends with Cancel";
    EXPECT_EQ(dialog.Opened[IDC_PROPERTY_NAME], "IMG_0001");
    EXPECT_EQ(dialog.Opened[IDC_PROPERTY_SOURCE_PATH], "/photos/IMG_0001.jpg");
    EXPECT_EQ(dialog.Opened[IDC_PROPERTY_SOURCE_BYTES], "2345678 Bytes");
    EXPECT_EQ(dialog.Opened[IDC_PROPERTY_SOURCE_PIXELS], "4000 x 3000 pixel");
    EXPECT_EQ(dialog.Opened[IDC_PROPERTY_RESIZED_PATH], "/tmp/Resize/IMG_0001.jpg");
    EXPECT_EQ(dialog.Opened[IDC_PROPERTY_RESIZED_BYTES], "45678 Bytes");
    EXPECT_EQ(dialog.Opened[IDC_PROPERTY_RESIZED_PIXELS], "640 x 480 pixel");
    EXPECT_TRUE(dialog.NameFocusedAtOpening);
    EXPECT_TRUE(boxes.shown.empty());
    EXPECT_STREQ(item->Name.GetString(), "IMG_0001.jpg");
}

// Names at the file system's limit of 255 bytes, ".jpg" included: 251 bytes typed fit. A
// Japanese character takes three bytes, so 84 of them are already too many.
const std::string kFits(251, 'a');
const std::string kTooLong(252, 'a');
std::string Japanese(int count) {
    std::string s;
    for (int i = 0; i < count; ++i)
        s += "写";
    return s;
}
const std::string kJapaneseFits = Japanese(83) + "ab";
const std::string kJapaneseTooLong = Japanese(84);
const std::string kFitsWithExtension = kFits + ".jpg";
const std::string kJapaneseFitsWithExtension = kJapaneseFits + ".jpg";

struct RenameCase {
    const char* name;
    const char* typed;
    INT_PTR result;
    const char* nameAfter;  // the photo's name afterwards
    const char* message;    // the warning shown, or null
    const char* fieldAfter; // the name field after OK, when the dialog stayed open
};

class PropertyRenameTest : public PropertyDialogTest,
                           public testing::WithParamInterface<RenameCase> {};

TEST_P(PropertyRenameTest, FollowsTheNameRules) {
    const RenameCase& c = GetParam();
    ASSERT_NO_FATAL_FAILURE(Open());
    CPhotoItem* item = Photo("IMG_0001.jpg");
    AddItems({item, Photo("Beach.JPG")});
    MessageBoxes boxes;
    TypingPropertyDialog dialog(SingleView(), doc, item, c.typed);
    EXPECT_EQ(Run(dialog), c.result);
    EXPECT_STREQ(item->Name.GetString(), c.nameAfter);
    if (c.message) {
        ASSERT_EQ(boxes.shown.size(), 1u);
        EXPECT_EQ(boxes.shown[0].text, c.message);
        EXPECT_EQ(boxes.shown[0].icon, QMessageBox::Warning);
        // The user stays in the dialog with the whole name selected.
        EXPECT_EQ(dialog.FieldAfter, c.fieldAfter);
        EXPECT_EQ(dialog.SelectionAfter,
                  std::make_pair(0, static_cast<int>(std::string(c.fieldAfter).size())));
        EXPECT_TRUE(dialog.NameFocusedAfter);
    } else {
        EXPECT_TRUE(boxes.shown.empty());
    }
}

INSTANTIATE_TEST_SUITE_P(
    Names, PropertyRenameTest,
    testing::Values(
        RenameCase{"NewName", "trip", IDOK, "trip.jpg", nullptr, nullptr},
        RenameCase{"ExtensionIsAlwaysAdded", "trip.jpg", IDOK, "trip.jpg.jpg", nullptr, nullptr},
        RenameCase{"Japanese", "写真", IDOK, "写真.jpg", nullptr, nullptr},
        RenameCase{"Unchanged", "IMG_0001", IDCANCEL, "IMG_0001.jpg", nullptr, nullptr},
        RenameCase{"CaseOnlyRenamesThePhoto", "img_0001", IDOK, "img_0001.jpg", nullptr, nullptr},
        RenameCase{"AnotherPhotosNameInOtherCase", "beach", IDCANCEL, "IMG_0001.jpg",
                   CPropertyDialog::kNameUsedMessage, "beach"},
        RenameCase{"EmptyNameIsRestored", "", IDCANCEL, "IMG_0001.jpg",
                   CPropertyDialog::kEmptyNameMessage, "IMG_0001"},
        RenameCase{"Separator", "../../photo", IDCANCEL, "IMG_0001.jpg",
                   CPropertyDialog::kBadCharacterMessage, "../../photo"},
        RenameCase{"Backslash", "a\\b", IDCANCEL, "IMG_0001.jpg",
                   CPropertyDialog::kBadCharacterMessage, "a\\b"},
        RenameCase{"ControlCharacter", "a\tb", IDCANCEL, "IMG_0001.jpg",
                   CPropertyDialog::kBadCharacterMessage, "a\tb"},
        RenameCase{"LongestName", kFits.c_str(), IDOK, kFitsWithExtension.c_str(), nullptr,
                   nullptr},
        RenameCase{"OneByteTooLong", kTooLong.c_str(), IDCANCEL, "IMG_0001.jpg",
                   CPropertyDialog::kNameTooLongMessage, kTooLong.c_str()},
        RenameCase{"LongestJapaneseName", kJapaneseFits.c_str(), IDOK,
                   kJapaneseFitsWithExtension.c_str(), nullptr, nullptr},
        RenameCase{"JapaneseCountsInBytes", kJapaneseTooLong.c_str(), IDCANCEL, "IMG_0001.jpg",
                   CPropertyDialog::kNameTooLongMessage, kJapaneseTooLong.c_str()}),
    [](const auto& info) { return info.param.name; });

} // namespace
} // namespace uitest
