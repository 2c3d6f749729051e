// CView: a child window that shows a document. It draws through OnDraw,
// refreshes on the document's hints through OnUpdate and routes commands it
// does not handle to its document.
#pragma once

#include "Wnd.h"

class CDocument;

class CView : public CWnd {
    DECLARE_DYNAMIC(CView)
    DECLARE_MESSAGE_MAP()
public:
    ~CView() override;

    CDocument* GetDocument() const { return m_pDocument; }

    // The first update after the document was created: hint 0 through OnUpdate.
    virtual void OnInitialUpdate();
    // A hint from the document; by default the whole view is repainted.
    virtual void OnUpdate(CView* pSender, LPARAM lHint, CCmdTarget* pHint);
    virtual void OnDraw(CDC* pDC) = 0;
    virtual void OnPrepareDC(CDC* pDC) { (void)pDC; }
    virtual void OnActivateView(BOOL bActivate, CView* pActivateView, CView* pDeactiveView);

    BOOL PreCreateWindow(CREATESTRUCT& cs) override;
    BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) override;

    int OnCreate(LPCREATESTRUCT lpcs);
    void OnPaint();
    void OnSetFocus(CWnd* pOldWnd);
    LRESULT OnMouseActivate(WPARAM wParam, LPARAM lParam);
    LRESULT OnInitialUpdateMessage(WPARAM, LPARAM);

protected:
    CView() = default;
    void PostNcDestroy() override;
    friend class CDocument;
    CDocument* m_pDocument = nullptr;
};
