// File open and save dialogs and the font dialog: toolkit dialogs (not the
// desktop's native ones, so that they run in the layer's modal loop) with the
// Windows structures in and out.
#include <QFileDialog>
#include <QFileInfo>
#include <QFontDatabase>
#include <QFontDialog>
#include <QFontMetrics>
#include <algorithm>

#include <cstring>

#include "GuiInternal.h"
#include "WinBase.h"

namespace gui {
namespace {

// Puts Qt's file and font dialogs behind the Windows common-dialog calls. An entry point resets
// one shared error code, checks the caller's structure, sets up a Qt dialog from it and hands that
// to RunToolkitDialog, which places it, disables the owner, runs the layer's modal loop and
// returns the Qt result. The choice is copied back once the user has accepted. A cancel leaves the
// error code at 0, so a caller that gets FALSE must ask CommDlgExtendedError before opening
// another dialog to tell a cancel from a failure.
DWORD g_lastError = 0;

// "Text (*.txt)\0*.txt\0\0" becomes "Text (*.txt) (*.txt)" filters for the toolkit.
QStringList Filters(LPCSTR filter) {
    QStringList out;
    if (!filter)
        return out;
    const char* p = filter;
    // The list ends at an empty string, which is what the second of the two closing NULs looks
    // like from here.
    while (*p) {
        QString desc = QString::fromUtf8(p);
        p += std::strlen(p) + 1;
        // A description without a pattern string after it is dropped; reading on would step past
        // the end of the list.
        if (!*p)
            break;
        QString patterns = QString::fromUtf8(p).replace(QLatin1Char(';'), QLatin1Char(' '));
        p += std::strlen(p) + 1;
        // The two-argument arg() fills both places in one pass, so a "%1" inside a description
        // stays as it is.
        out << QStringLiteral("%1 (%2)").arg(desc, patterns);
    }
    return out;
}

BOOL FileDialog(LPOPENFILENAME ofn, bool save) {
    g_lastError = 0;
    if (!ofn || !ofn->lpstrFile || ofn->nMaxFile == 0) {
        g_lastError = CDERR_INITIALIZATION;
        return FALSE;
    }
    EnsureApplication();
    HWND owner = ofn->hwndOwner;
    QFileDialog dialog(OwnerWidget(owner));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    if (save) {
        dialog.setFileMode(QFileDialog::AnyFile);
        if (!(ofn->Flags & OFN_OVERWRITEPROMPT))
            dialog.setOption(QFileDialog::DontConfirmOverwrite);
    } else {
        dialog.setFileMode((ofn->Flags & OFN_FILEMUSTEXIST) ? QFileDialog::ExistingFile
                                                            : QFileDialog::AnyFile);
    }
    if (ofn->lpstrTitle)
        dialog.setWindowTitle(ToQt(ofn->lpstrTitle));
    else
        dialog.setWindowTitle(QString::fromUtf8(save ? "名前を付けて保存" : "開く"));
    QStringList filters = Filters(ofn->lpstrFilter);
    if (!filters.isEmpty()) {
        dialog.setNameFilters(filters);
        // nFilterIndex counts from 1, and 0 is taken as the first filter: 2 selects filters[1]. An
        // index past the end leaves the toolkit's own choice.
        int index = ofn->nFilterIndex > 0 ? static_cast<int>(ofn->nFilterIndex) - 1 : 0;
        if (index < filters.size())
            dialog.selectNameFilter(filters[index]);
    }
    if (ofn->lpstrDefExt && *ofn->lpstrDefExt)
        dialog.setDefaultSuffix(ToQt(ofn->lpstrDefExt));
    // lpstrFile is input as well as output: it may name the file to preselect, and an absolute
    // path there also sets the folder when lpstrInitialDir gives none.
    QString initial = ToQt(ofn->lpstrFile);
    if (ofn->lpstrInitialDir && *ofn->lpstrInitialDir)
        dialog.setDirectory(ToQt(ofn->lpstrInitialDir));
    else if (!initial.isEmpty() && QFileInfo(initial).isAbsolute())
        dialog.setDirectory(QFileInfo(initial).absolutePath());
    if (!initial.isEmpty())
        dialog.selectFile(initial);
    if (RunToolkitDialog(dialog, owner, MSGF_DIALOGBOX) != QDialog::Accepted)
        return FALSE;
    QStringList chosen = dialog.selectedFiles();
    if (chosen.isEmpty())
        return FALSE;
    std::string path = ToUtf8(chosen.first());
    // nMaxFile counts the terminating NUL, so a path of 12 bytes needs a buffer of 13.
    if (path.size() + 1 > ofn->nMaxFile) {
        g_lastError = FNERR_BUFFERTOOSMALL;
        if (ofn->nMaxFile >= 2) {
            // Windows puts the needed size in the first two bytes.
            WORD need = static_cast<WORD>(std::min<size_t>(path.size() + 1, 0xFFFF));
            // Copied bytewise because a char buffer need not be aligned for a WORD.
            std::memcpy(ofn->lpstrFile, &need, sizeof need);
        }
        return FALSE;
    }
    std::memcpy(ofn->lpstrFile, path.c_str(), path.size() + 1);
    // Offsets are byte positions in the UTF-8 path. "/home/a/list.txt" gives nFileOffset 8 and
    // nFileExtension 13. In ".profile" the dot starts the name and is no extension, so
    // nFileExtension points at the closing NUL.
    size_t slash = path.rfind('/');
    size_t name = slash == std::string::npos ? 0 : slash + 1;
    size_t dot = path.rfind('.');
    ofn->nFileOffset = static_cast<WORD>(name);
    ofn->nFileExtension =
        static_cast<WORD>(dot != std::string::npos && dot > name ? dot + 1 : path.size());
    if (ofn->lpstrFileTitle && ofn->nMaxFileTitle)
        CopyOut(path.substr(name), ofn->lpstrFileTitle, static_cast<int>(ofn->nMaxFileTitle));
    // The filter the user ended on goes back counted from 1; without a match the caller's index
    // stays untouched.
    int filterIndex = static_cast<int>(filters.indexOf(dialog.selectedNameFilter()));
    if (filterIndex >= 0)
        ofn->nFilterIndex = static_cast<DWORD>(filterIndex + 1);
    return TRUE;
}

} // namespace

// Goes up to the root window, so a control passed as owner still yields its top-level frame; null
// means a dialog without a parent.
QWidget* OwnerWidget(HWND owner) {
    Window* top = owner ? W(GetAncestor(owner, GA_ROOT)) : nullptr;
    return top ? top->frame.data() : nullptr;
}

POINT CentredPosition(HWND owner, SIZE size) {
    RECT work{};
    SystemParametersInfo(SPI_GETWORKAREA, 0, &work, 0);
    RECT area = work;
    if (owner && IsWindow(owner))
        GetWindowRect(GetAncestor(owner, GA_ROOT), &area);
    // Centres on the owner's root window, or on the work area without one. An owner from 50 to 450
    // and a dialog 600 wide give 50 + (400 - 600) / 2 = -50, which the clamp below moves to a work
    // area starting at 0.
    POINT p{area.left + ((area.right - area.left) - size.cx) / 2,
            area.top + ((area.bottom - area.top) - size.cy) / 2};
    // max comes last so that the left and top edges win when the dialog is larger than the work
    // area.
    p.x = std::max(work.left, std::min(p.x, work.right - size.cx));
    p.y = std::max(work.top, std::min(p.y, work.bottom - size.cy));
    return p;
}

int RunToolkitDialog(QDialog& dialog, HWND ownerHint, int filterCode) {
    HWND owner = ownerHint ? GetAncestor(ownerHint, GA_ROOT) : nullptr;
    // Placed here rather than by the toolkit, which under some window
    // systems leaves the dialog at the owner's corner.
    if (!dialog.testAttribute(Qt::WA_Moved)) {
        // The size must be settled before it is measured; the centring depends on it.
        dialog.adjustSize();
        QSize size = dialog.frameGeometry().size().expandedTo(dialog.size());
        POINT at = CentredPosition(owner, SIZE{size.width(), size.height()});
        dialog.move(at.x, at.y);
    }
    // Remembered so that an owner already disabled by someone else is not enabled at the end.
    bool ownerWasEnabled = owner && IsWindowEnabled(owner);
    if (ownerWasEnabled)
        EnableWindow(owner, FALSE);
    bool finished = false;
    int result = QDialog::Rejected;
    QObject::connect(&dialog, &QDialog::finished, &dialog, [&](int r) {
        finished = true;
        result = r;
        // The modal loop waits for a message: wake it to see the end.
        PostMessage(nullptr, WM_NULL, 0, 0);
    });
    // Qt must not add modality of its own: the disabled owner and the loop below already provide
    // it.
    dialog.setWindowModality(Qt::NonModal);
    dialog.show();
    // A dialog hidden without the finished signal also ends the loop, and the result then stays
    // Rejected.
    RunModalLoop([&] { return finished || !dialog.isVisible(); }, filterCode, nullptr);
    // The owner can be destroyed while the loop runs. It is enabled first because a disabled
    // window should not be activated.
    if (ownerWasEnabled && IsWindow(owner)) {
        EnableWindow(owner, TRUE);
        SetActiveWindow(owner);
    }
    return result;
}

} // namespace gui

using namespace gui;

BOOL GetOpenFileName(LPOPENFILENAME ofn) {
    return FileDialog(ofn, false);
}
BOOL GetSaveFileName(LPOPENFILENAME ofn) {
    return FileDialog(ofn, true);
}
DWORD CommDlgExtendedError() {
    return g_lastError;
}

BOOL ChooseFont(LPCHOOSEFONT cf) {
    g_lastError = 0;
    if (!cf || !cf->lpLogFont) {
        g_lastError = CDERR_INITIALIZATION;
        return FALSE;
    }
    EnsureApplication();
    HWND owner = cf->hwndOwner;
    QFontDialog dialog(OwnerWidget(owner));
    dialog.setOption(QFontDialog::DontUseNativeDialog);
    if (cf->Flags & CF_FIXEDPITCHONLY)
        dialog.setOption(QFontDialog::MonospacedFonts);
    dialog.setWindowTitle(QString::fromUtf8("フォント"));
    if (cf->Flags & CF_INITTOLOGFONTSTRUCT) {
        QFont initial = FontFromLogFont(*cf->lpLogFont);
        // A font set in pixels is turned into points for the dialog: 16 px at 96 dpi is 12 pt.
        // pixelSize() is -1 for a font set in points, which needs no conversion.
        int px = initial.pixelSize();
        if (px > 0)
            initial.setPointSizeF(px * 72.0 / ScreenDpi());
        dialog.setCurrentFont(initial);
    }
    if (RunToolkitDialog(dialog, owner, MSGF_DIALOGBOX) != QDialog::Accepted)
        return FALSE;
    QFont f = dialog.selectedFont();
    LOGFONT& lf = *cf->lpLogFont;
    int points = qRound(f.pointSizeF() > 0 ? f.pointSizeF() : f.pixelSize() * 72.0 / ScreenDpi());
    // A negative lfHeight means character height without internal leading: 12 pt at 96 dpi gives
    // -16. iPointSize below holds tenths of a point, here 120.
    lf.lfHeight = -MulDiv(points, ScreenDpi(), 72);
    lf.lfWidth = 0;
    lf.lfWeight = f.weight();
    lf.lfItalic = f.italic() ? 1 : 0;
    if (cf->Flags & CF_EFFECTS) {
        lf.lfUnderline = f.underline() ? 1 : 0;
        lf.lfStrikeOut = f.strikeOut() ? 1 : 0;
    } else {
        lf.lfUnderline = lf.lfStrikeOut = 0;
    }
    // Fixed pitch when the Latin letters share one width.
    QFontMetrics m(f);
    bool fixed = m.horizontalAdvance(QLatin1Char('i')) == m.horizontalAdvance(QLatin1Char('W'));
    // The upper four bits hold the font family and are kept; the pitch bits are replaced, so 0x32
    // becomes 0x31 for a fixed font.
    lf.lfPitchAndFamily =
        static_cast<BYTE>((lf.lfPitchAndFamily & 0xF0) | (fixed ? FIXED_PITCH : VARIABLE_PITCH));
    std::string face = ToUtf8(f.family());
    std::memset(lf.lfFaceName, 0, sizeof lf.lfFaceName);
    CopyOut(face, lf.lfFaceName, LF_FACESIZE);
    cf->iPointSize = points * 10;
    return TRUE;
}
