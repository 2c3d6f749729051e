/*
 * Connects a window to its document and to the frame that tracks the active view. OnCreate joins
 * the document named in the creation context, and the destructor leaves it again. Focus or a mouse
 * click makes the view active, and commands it does not handle go on to the document.
 */
#include "View.h"

#include "DocTemplate.h"
#include "Document.h"
#include "FrameWnd.h"
#include "MessageMapEntries.h"

IMPLEMENT_DYNAMIC(CView, CWnd)

MESSAGE_MAP(CView, CWnd){
    On::Create<&CView::OnCreate>(),
    On::Paint<&CView::OnPaint>(),
    On::SetFocus<&CView::OnSetFocus>(),
    On::Message<&CView::OnMouseActivate>(WM_MOUSEACTIVATE),
    On::Message<&CView::OnInitialUpdateMessage>(WM_INITIALUPDATE),
};

CView::~CView() {
    if (m_pDocument != nullptr)
        m_pDocument->RemoveView(this);
}

BOOL CView::PreCreateWindow(CREATESTRUCT& cs) {
    if (cs.lpszClass == nullptr)
        cs.lpszClass = AfxRegisterWndClass(
            CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW, ::LoadCursor(nullptr, IDC_ARROW),
            reinterpret_cast<HBRUSH>(static_cast<INT_PTR>(COLOR_WINDOW + 1)));
    return TRUE;
}

int CView::OnCreate(LPCREATESTRUCT lpcs) {
    if (CWnd::OnCreate(lpcs) == -1)
        return -1;
    // The context is the last argument of CWnd::Create and may be null; this adds the view to no
    // document then.
    auto* pContext = static_cast<CCreateContext*>(lpcs->lpCreateParams);
    if (pContext != nullptr && pContext->m_pCurrentDoc != nullptr)
        pContext->m_pCurrentDoc->AddView(this);
    return 0;
}

void CView::PostNcDestroy() {
    // Views belong to their window: the object goes with it.
    delete this;
}

void CView::OnPaint() {
    CPaintDC dc(this);
    OnPrepareDC(&dc);
    OnDraw(&dc);
}

void CView::OnInitialUpdate() {
    OnUpdate(nullptr, 0, nullptr);
}

void CView::OnUpdate(CView*, LPARAM, CCmdTarget*) {
    Invalidate(TRUE);
}

void CView::OnActivateView(BOOL bActivate, CView* pActivateView, CView*) {
    if (bActivate && pActivateView == this) {
        HWND focus = ::GetFocus();
        // Focus already on a child of the view stays there.
        if (focus != m_hWnd && !::IsChild(m_hWnd, focus))
            ::SetFocus(m_hWnd);
    }
}

LRESULT CView::OnInitialUpdateMessage(WPARAM, LPARAM) {
    OnInitialUpdate();
    return 0;
}

void CView::OnSetFocus(CWnd* pOldWnd) {
    CWnd::OnSetFocus(pOldWnd);
    // Without the test for the active view, activation and focus could call each other, since
    // OnActivateView sets the focus.
    if (CFrameWnd* pFrame = GetParentFrame())
        if (pFrame->GetActiveView() != this)
            pFrame->SetActiveView(this, FALSE);
}

LRESULT CView::OnMouseActivate(WPARAM, LPARAM) {
    LRESULT result = Default();
    // A click that must not activate the window leaves the active view unchanged.
    if (result == MA_NOACTIVATE || result == MA_NOACTIVATEANDEAT)
        return result;
    if (CFrameWnd* pFrame = GetParentFrame())
        if (pFrame->GetActiveView() != this)
            pFrame->SetActiveView(this);
    return result;
}

BOOL CView::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) {
    if (CWnd::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo))
        return TRUE;
    return m_pDocument != nullptr && m_pDocument->OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
}
