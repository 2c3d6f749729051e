// Holds the top row of the main frame's splitter until the compose view is
// built: it has the compose form's natural size (dialog template 130) so the
// row height and the frame's minimum width come out as they will with the
// real view, shows an empty pane, and has no candidate list to close.
#pragma once

#include "View.h"
#include "ui/compose/ComposePane.h"

class CComposePlaceholderView : public CView, public IComposePane {
    DECLARE_DYNCREATE(CComposePlaceholderView)
public:
    SIZE GetDesignSize() const override;
    bool CloseCandidateList(HWND target) override;
    void OnDraw(CDC* pDC) override;

    // The pixel size of a dialog template at its own font.
    static SIZE DialogTemplateSize(UINT templateId);

protected:
    CComposePlaceholderView() = default;
};
