/*
 * Holds the list of views on a document and drives its life from new or open to close. AddView and
 * RemoveView keep the list and each view's back pointer in step, and the destructor clears
 * whatever links remain. Frames and templates ask SaveModified before they discard contents.
 */
#include "Document.h"

#include "DocTemplate.h"
#include "FrameWnd.h"
#include "View.h"
#include "WinApp.h"

#include <algorithm>
#include <cstdio>

IMPLEMENT_DYNAMIC(CDocument, CCmdTarget)

MESSAGE_MAP(CDocument, CCmdTarget){};

// Clears the back pointers directly instead of through RemoveView, so no view-list notification is
// sent from a half-destroyed object.
CDocument::~CDocument() {
    for (CView* pView : m_views)
        pView->m_pDocument = nullptr;
    m_views.clear();
    if (m_pDocTemplate != nullptr)
        m_pDocTemplate->RemoveDocument(this);
}

void CDocument::AddView(CView* pView) {
    // Adding the same view twice has no effect, so the list holds no duplicates.
    if (std::find(m_views.begin(), m_views.end(), pView) != m_views.end())
        return;
    m_views.push_back(pView);
    pView->m_pDocument = this;
    OnChangedViewList();
}

void CDocument::RemoveView(CView* pView) {
    auto it = std::find(m_views.begin(), m_views.end(), pView);
    if (it == m_views.end())
        return;
    m_views.erase(it);
    pView->m_pDocument = nullptr;
    OnChangedViewList();
}

void CDocument::OnChangedViewList() {}

// The sender is skipped because it already shows its own change; a null sender updates all views.
// Each view is looked up again before the call, since an earlier OnUpdate may have removed it.
void CDocument::UpdateAllViews(CView* pSender, LPARAM lHint, CCmdTarget* pHint) {
    // A copy: a view may be removed while it reacts.
    std::vector<CView*> views = m_views;
    for (CView* pView : views)
        if (pView != pSender && std::find(m_views.begin(), m_views.end(), pView) != m_views.end())
            pView->OnUpdate(pSender, lHint, pHint);
}

BOOL CDocument::OnNewDocument() {
    DeleteContents();
    m_strPathName.Empty();
    SetModifiedFlag(FALSE);
    return TRUE;
}

BOOL CDocument::OnOpenDocument(LPCTSTR lpszPathName) {
    // Documents here keep no file format of their own: the file only has to exist.
    std::FILE* f = std::fopen(lpszPathName, "rb");
    // Tested before DeleteContents, so a missing file leaves the current contents untouched.
    if (f == nullptr)
        return FALSE;
    std::fclose(f);
    DeleteContents();
    SetModifiedFlag(FALSE);
    return TRUE;
}

void CDocument::OnCloseDocument() {
    // The frames showing this document go first, then the document itself.
    BOOL autoDelete = m_bAutoDelete;
    // Held FALSE during the loop, so that code testing the flag when the last view goes does not
    // delete the document while it is still in use here.
    m_bAutoDelete = FALSE;
    // Each pass removes at least the front view, so the loop ends.
    while (!m_views.empty()) {
        CView* pView = m_views.front();
        CFrameWnd* pFrame = pView->GetParentFrame();
        if (pFrame != nullptr && pFrame->m_hWnd != nullptr)
            pFrame->DestroyWindow();
        else
            RemoveView(pView);
        // A view that outlived its frame's destruction is dropped from the list.
        if (!m_views.empty() && m_views.front() == pView)
            RemoveView(pView);
    }
    m_bAutoDelete = autoDelete;
    DeleteContents();
    if (m_bAutoDelete)
        delete this;
}

// TRUE means the contents may be discarded. An override that returns FALSE stops both a reopen and
// the closing of the frame.
BOOL CDocument::SaveModified() {
    return TRUE;
}

BOOL CDocument::CanCloseFrame(CFrameWnd*) {
    return SaveModified();
}

BOOL CDocument::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) {
    return CCmdTarget::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
}
