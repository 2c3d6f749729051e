/*
 * Measures the compose form from its dialog template and otherwise just fills the pane with the
 * button-face colour.
 */
#include "ui/compose/ComposePlaceholderView.h"

#include "res/Resource.h"

IMPLEMENT_DYNCREATE(CComposePlaceholderView, CView)

SIZE CComposePlaceholderView::DialogTemplateSize(UINT templateId) {
    const DLGTEMPLATE* form = FindDialogResource(templateId);
    // A missing template gives a size of 0 x 0.
    if (!form)
        return SIZE{0, 0};
    const SIZE base =
        GetDialogFontBaseUnits(form->typeFace, form->pointSize, form->weight, form->italic);
    // Dialog units are quarters of the base width and eighths of the base height: a cx of 200 with
    // a base width of 6 gives 300 pixels.
    return SIZE{MulDiv(form->cx, base.cx, 4), MulDiv(form->cy, base.cy, 8)};
}

SIZE CComposePlaceholderView::GetDesignSize() const {
    return DialogTemplateSize(IDD_MAILFORM);
}

bool CComposePlaceholderView::CloseCandidateList(HWND) {
    return false;
}

void CComposePlaceholderView::OnDraw(CDC* pDC) {
    CRect client;
    GetClientRect(&client);
    pDC->FillSolidRect(&client, GetSysColor(COLOR_BTNFACE));
}
