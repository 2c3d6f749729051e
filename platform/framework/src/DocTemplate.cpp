/*
 * Ties a document class, a frame class and a view class to one resource id and creates them
 * together. OpenDocumentFile makes or reuses the single document, makes a frame if none shows it,
 * loads the contents and then runs the initial update. The template and its document point at each
 * other; AddDocument and RemoveDocument keep both pointers in step, and the document's destructor
 * calls back into RemoveDocument.
 */
#include "DocTemplate.h"

#include "Document.h"
#include "FrameWnd.h"
#include "View.h"
#include "WinApp.h"

IMPLEMENT_DYNAMIC(CDocTemplate, CCmdTarget)
IMPLEMENT_DYNAMIC(CSingleDocTemplate, CDocTemplate)

CDocTemplate::CDocTemplate(UINT nIDResource, const CRuntimeClass* pDocClass,
                           const CRuntimeClass* pFrameClass, const CRuntimeClass* pViewClass)
    : m_nIDResource(nIDResource), m_pDocClass(pDocClass), m_pFrameClass(pFrameClass),
      m_pViewClass(pViewClass) {
    m_strDocStrings = AfxLoadString(nIDResource);
}

// Picks one field from the newline-separated resource string. For "A\nB\nC" and index 1, start
// moves to 2, end is 3 and the result is "B". Too few fields give FALSE and an empty string, while
// a field that is present but empty gives TRUE.
BOOL CDocTemplate::GetDocString(CString& rString, DocStringIndex index) const {
    const std::string& all = m_strDocStrings.Str();
    size_t start = 0;
    for (int i = 0; i < static_cast<int>(index); ++i) {
        size_t nl = all.find('\n', start);
        if (nl == std::string::npos) {
            rString.Empty();
            return FALSE;
        }
        start = nl + 1;
    }
    size_t end = all.find('\n', start);
    rString =
        CString(all.substr(start, end == std::string::npos ? std::string::npos : end - start));
    return TRUE;
}

CDocument* CDocTemplate::CreateNewDocument() {
    if (m_pDocClass == nullptr)
        return nullptr;
    // CreateObject builds the object from its runtime class, so the static_cast relies on the
    // template having been given a class derived from CDocument.
    auto* pDoc = static_cast<CDocument*>(m_pDocClass->CreateObject());
    if (pDoc != nullptr)
        AddDocument(pDoc);
    return pDoc;
}

CFrameWnd* CDocTemplate::CreateNewFrame(CDocument* pDoc, CFrameWnd* pOther) {
    // The context lives on the stack and is read while LoadFrame creates the window, so nobody may
    // keep a pointer to it.
    CCreateContext context;
    context.m_pCurrentFrame = pOther;
    context.m_pCurrentDoc = pDoc;
    context.m_pNewViewClass = m_pViewClass;
    context.m_pNewDocTemplate = this;
    if (m_pFrameClass == nullptr)
        return nullptr;
    auto* pFrame = static_cast<CFrameWnd*>(m_pFrameClass->CreateObject());
    if (pFrame == nullptr)
        return nullptr;
    // A frame that fails to load has already deleted itself (PostNcDestroy).
    if (!pFrame->LoadFrame(m_nIDResource, WS_OVERLAPPEDWINDOW | FWS_ADDTOTITLE, nullptr, &context))
        return nullptr;
    return pFrame;
}

void CDocTemplate::InitialUpdateFrame(CFrameWnd* pFrame, CDocument* pDoc, BOOL bMakeVisible) {
    pFrame->InitialUpdateFrame(pDoc, bMakeVisible);
}

void CDocTemplate::AddDocument(CDocument* pDoc) {
    pDoc->m_pDocTemplate = this;
}

void CDocTemplate::RemoveDocument(CDocument* pDoc) {
    pDoc->m_pDocTemplate = nullptr;
}

// OnCloseDocument may delete the document, so the pointer is not used afterwards.
void CDocTemplate::CloseAllDocuments(BOOL) {
    if (CDocument* pDoc = GetFirstDocument())
        pDoc->OnCloseDocument();
}

BOOL CDocTemplate::SaveAllModified() {
    CDocument* pDoc = GetFirstDocument();
    return pDoc == nullptr || pDoc->SaveModified();
}

CSingleDocTemplate::CSingleDocTemplate(UINT nIDResource, const CRuntimeClass* pDocClass,
                                       const CRuntimeClass* pFrameClass,
                                       const CRuntimeClass* pViewClass)
    : CDocTemplate(nIDResource, pDocClass, pFrameClass, pViewClass) {}

// Closing may delete the document, whose destructor calls RemoveDocument on this template. That
// has to happen here, while the derived part still exists.
CSingleDocTemplate::~CSingleDocTemplate() {
    if (m_pOnlyDoc != nullptr)
        m_pOnlyDoc->OnCloseDocument();
}

void CSingleDocTemplate::AddDocument(CDocument* pDoc) {
    CDocTemplate::AddDocument(pDoc);
    m_pOnlyDoc = pDoc;
}

void CSingleDocTemplate::RemoveDocument(CDocument* pDoc) {
    CDocTemplate::RemoveDocument(pDoc);
    // The comparison keeps the current document in place when a different one is removed.
    if (m_pOnlyDoc == pDoc)
        m_pOnlyDoc = nullptr;
}

// Returns null when the user or a failing step stops the operation. A document that was already
// open survives a failure; one created here is deleted again.
CDocument* CSingleDocTemplate::OpenDocumentFile(LPCTSTR lpszPathName, BOOL bMakeVisible) {
    CDocument* pDoc = m_pOnlyDoc;
    CFrameWnd* pFrame = nullptr;
    bool created = false;
    if (pDoc != nullptr) {
        // The one document is reused: it may refuse to give up its contents.
        if (!pDoc->SaveModified())
            return nullptr;
        if (!pDoc->GetViews().empty())
            pFrame = pDoc->GetViews().front()->GetParentFrame();
    } else {
        pDoc = CreateNewDocument();
        if (pDoc == nullptr)
            return nullptr;
        created = true;
    }
    if (pFrame == nullptr) {
        pFrame = CreateNewFrame(pDoc, nullptr);
        if (pFrame == nullptr) {
            if (created) {
                // Unlinking first clears both pointers, so the destructor has no template left to
                // call.
                RemoveDocument(pDoc);
                delete pDoc;
            }
            return nullptr;
        }
    }
    CWinApp* pApp = AfxGetApp();
    // The first frame becomes the main window. CFrameWnd::OnClose compares itself with this
    // pointer to decide whether closing ends the application.
    if (pApp != nullptr && pApp->m_pMainWnd == nullptr)
        pApp->m_pMainWnd = pFrame;

    BOOL ok = lpszPathName == nullptr ? pDoc->OnNewDocument() : pDoc->OnOpenDocument(lpszPathName);
    if (!ok) {
        if (created) {
            // The frame goes with the document it was made for.
            pFrame->DestroyWindow();
            // Destroying the frame may already have deleted the document, so pDoc is no longer
            // used. In that case the destructor has cleared m_pOnlyDoc and there is nothing left
            // to delete.
            if (CDocument* stillThere = m_pOnlyDoc) {
                RemoveDocument(stillThere);
                delete stillThere;
            }
        }
        return nullptr;
    }
    // Stored only after a successful load, so a failed open leaves a reused document with its old
    // path.
    if (lpszPathName != nullptr)
        pDoc->SetPathName(lpszPathName);
    InitialUpdateFrame(pFrame, pDoc, bMakeVisible);
    return pDoc;
}
