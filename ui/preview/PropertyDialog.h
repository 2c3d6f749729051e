// CPropertyDialog: the facts of one photo (its source file and its resized
// file, each with path, size in bytes and size in pixels) and its attachment
// name, the name the resized file is mailed and saved under, which the user
// may change. Ends with OK only when the name was changed.
#pragma once

#include "CString.h"
#include "Dialog.h"

class CQuillsnapDoc;
class CPhotoItem;

class CPropertyDialog : public CDialog {
public:
    CPropertyDialog(CWnd* pParent, CQuillsnapDoc* document, CPhotoItem* item);

    BOOL OnInitDialog() override;
    // Checks the typed name and, when it is acceptable and new, gives it to the item.
    void OnOK() override;

    static constexpr const char* kEmptyNameMessage = "添付名は必ず指定してください。";
    static constexpr const char* kNameUsedMessage =
        "指定された添付名はすでに使用されています。\n違う名称を付けてください。";
    static constexpr const char* kBadCharacterMessage =
        "添付名に「/」「\\」や制御文字は使用できません。\n違う名称を付けてください。";
    static constexpr const char* kNameTooLongMessage =
        "添付名が長すぎます。\n短い名称を付けてください。";

private:
    // Focus to the name field with all of its text selected and in view.
    void SelectName();

    CQuillsnapDoc* m_document;
    CPhotoItem* m_item;
    CString m_initialName;
};
