// Message boxes: a toolkit message box run in the layer's modal loop with the
// owner disabled, Windows' buttons (with their Japanese captions), icons and
// results.
#include <QAbstractButton>
#include <QMessageBox>
#include <QPushButton>

#include "GuiInternal.h"

using namespace gui;

// Builds the buttons from type, runs the box and maps the pressed button back to its Windows id
// through the list in made. Does not return until the box is closed.
int MessageBox(HWND hwnd, LPCSTR text, LPCSTR caption, UINT type) {
    EnsureApplication();
    // A child window is replaced by its top-level window, since that is the one to act as owner.
    HWND owner = hwnd ? GetAncestor(hwnd, GA_ROOT) : nullptr;
    QWidget* parent = OwnerWidget(owner);
    QMessageBox box(parent);
    // Windows also uses "Error" for a null caption.
    box.setWindowTitle(ToQt(caption ? caption : "Error"));
    box.setText(ToQt(text ? text : ""));
    // Without this the toolkit guesses the format and would render text such as "<b>" as markup.
    box.setTextFormat(Qt::PlainText);
    switch (type & MB_ICONMASK) {
    case MB_ICONHAND:
        box.setIcon(QMessageBox::Critical);
        break;
    case MB_ICONQUESTION:
        box.setIcon(QMessageBox::Question);
        break;
    case MB_ICONEXCLAMATION:
        box.setIcon(QMessageBox::Warning);
        break;
    case MB_ICONASTERISK:
        box.setIcon(QMessageBox::Information);
        break;
    default:
        box.setIcon(QMessageBox::NoIcon);
        break;
    }
    struct Button {
        int id;
        const char* label;
        QMessageBox::ButtonRole role;
    };
    std::vector<Button> buttons;
    switch (type & MB_TYPEMASK) {
    case MB_OKCANCEL:
        buttons = {{IDOK, "OK", QMessageBox::AcceptRole},
                   {IDCANCEL, "キャンセル", QMessageBox::RejectRole}};
        break;
    case MB_ABORTRETRYIGNORE:
        buttons = {{IDABORT, "中止(&A)", QMessageBox::RejectRole},
                   {IDRETRY, "再試行(&R)", QMessageBox::AcceptRole},
                   {IDIGNORE, "無視(&I)", QMessageBox::AcceptRole}};
        break;
    case MB_YESNOCANCEL:
        buttons = {{IDYES, "はい(&Y)", QMessageBox::YesRole},
                   {IDNO, "いいえ(&N)", QMessageBox::NoRole},
                   {IDCANCEL, "キャンセル", QMessageBox::RejectRole}};
        break;
    case MB_YESNO:
        buttons = {{IDYES, "はい(&Y)", QMessageBox::YesRole},
                   {IDNO, "いいえ(&N)", QMessageBox::NoRole}};
        break;
    case MB_RETRYCANCEL:
        buttons = {{IDRETRY, "再試行(&R)", QMessageBox::AcceptRole},
                   {IDCANCEL, "キャンセル", QMessageBox::RejectRole}};
        break;
    default:
        buttons = {{IDOK, "OK", QMessageBox::AcceptRole}};
        break;
    }
    // Keeps the order of creation, which the toolkit's layout by role need not follow. The buttons
    // belong to box, so the pointers hold while it lives.
    std::vector<std::pair<QPushButton*, int>> made;
    for (const Button& b : buttons)
        made.emplace_back(box.addButton(QString::fromUtf8(b.label), b.role), b.id);
    // Counts in creation order: MB_DEFBUTTON2 on a Yes/No box picks No. MB_DEFBUTTON3 on the same
    // box gives index 2 of 2 buttons, so no default is set and the toolkit decides.
    size_t def = (type & MB_DEFMASK) == MB_DEFBUTTON2   ? 1
                 : (type & MB_DEFMASK) == MB_DEFBUTTON3 ? 2
                                                        : 0;
    if (def < made.size())
        box.setDefaultButton(made[def].first);
    // Escape and the close box answer Cancel where there is one, OK for a lone OK.
    for (auto& [button, id] : made)
        if (id == IDCANCEL || (made.size() == 1 && id == IDOK))
            box.setEscapeButton(button);
    RunToolkitDialog(box, owner, MSGF_MESSAGEBOX);
    QAbstractButton* clicked = box.clickedButton();
    for (auto& [button, id] : made)
        if (button == clicked)
            return id;
    // If no button was clicked, the escape button supplies the answer, and failing that the first
    // button.
    for (auto& [button, id] : made)
        if (button == box.escapeButton())
            return id;
    return made.empty() ? IDOK : made.front().second;
}
