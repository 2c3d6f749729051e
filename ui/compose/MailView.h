// CMailView: the compose pane in the top row of the main frame's splitter, a
// form on dialog template 130. It shows the mail's recipients (read-only, from
// the document), offers the recipient history, earlier subjects and body
// templates in pop-up menus, holds the subject (with its candidate list) and
// the body with a character-count marker, and starts sending. The view owns
// no mail data: it copies subject and body into the document on hint 2 and
// refreshes its fields from the document on the other hints.
#pragma once

#include "Controls.h"
#include "FormView.h"
#include "ui/common/ControlPrompts.h"
#include "ui/compose/ComposeLayout.h"
#include "ui/compose/ComposePane.h"
#include "ui/compose/HistoryEdit.h"
#include "ui/compose/RecentList.h"

class CQuillsnapDoc;
class CSetupInfo;

class CMailView : public CFormView, public IComposePane {
    DECLARE_DYNCREATE(CMailView)
    DECLARE_MESSAGE_MAP()
public:
    ~CMailView() override;

    // IComposePane
    SIZE GetDesignSize() const override;
    bool CloseCandidateList(HWND target) override;

    BOOL Create(LPCTSTR lpszClassName, LPCTSTR lpszWindowName, DWORD dwStyle, const RECT& rect,
                CWnd* pParentWnd, UINT nID, CCreateContext* pContext = nullptr) override;
    void OnInitialUpdate() override;
    void OnUpdate(CView* pSender, LPARAM lHint, CCmdTarget* pHint) override;
    void OnDraw(CDC* pDC) override;
    BOOL PreTranslateMessage(MSG* pMsg) override;

    // Arranges the controls for the client size and the ShowAddress/ShowTitle settings.
    void LayoutControls();
    // Reads a body template (CR LF lines; UTF-8, or code page 932 from the
    // Windows program) into the body field; false when the file cannot be read.
    bool LoadNoteFile(const char* path);
    // Writes the body as UTF-8 with CR LF line ends; false when the file
    // cannot be written.
    bool SaveNoteFile(const char* path);

    // The pixel size of a dialog template at its own font.
    static SIZE DialogTemplateSize(UINT templateId);
    // Menu item text showing every "&" as itself.
    static CString MenuText(const CString& text);
    // A template's text: lines joined with CR LF, no line end after the last.
    static CString NoteFromFileBytes(const std::string& bytes);

    CHistoryEdit& SubjectEdit() { return m_subjectEdit; }
    CButton& SendButton() { return m_sendButton; }
    const CRecentList& NoteFiles() const { return m_noteFiles; }
    const CRecentList& SubjectHistory() const { return m_subjectHistory; }
    const CString& LastPath() const { return m_lastPath; }
    int ToButtonX() const { return m_toButtonX; }
    int SubjectButtonX() const { return m_subjectButtonX; }

protected:
    CMailView();

    // The windows the view opens, as virtual functions so that tests can answer
    // them: the pop-up menu (returns the chosen id or 0), the file dialogs
    // (false on cancel) and message boxes.
    virtual UINT TrackMenu(HMENU menu, int x, int y);
    virtual bool ChooseFile(bool save, CString& path);
    virtual int ShowMessage(const char* text, UINT type);

    HBRUSH OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor);
    void OnSize(UINT nType, int cx, int cy);
    void OnDestroy();
    void OnClearAddress();
    void OnSendClicked();
    void OnHistoryButton(UINT id);
    void OnHistoryCommand(UINT id);
    void OnNoteButton();
    void OnNoteCommand(UINT id);
    void OnSubjectButton();
    void OnSubjectCommand(UINT id);
    void OnBodyHScroll();
    void OnInsertSignature();
    void OnUpdateInsertSignature(CCmdUI* pCmdUI);
    void OnSaveBody();
    void OnUpdateSaveBody(CCmdUI* pCmdUI);
    LRESULT OnHistoryEditEnter(WPARAM wParam, LPARAM lParam);

private:
    CQuillsnapDoc* Doc() const;
    CSetupInfo* Settings() const;
    CRect ControlRect(int id) const;
    void MoveControl(int id, const RECT& r);
    void ShowControl(int id, bool show);
    void ApplyNoteFont();

    CButton m_sendButton;
    CHistoryEdit m_subjectEdit;
    CControlPrompts m_prompts;
    CBrush m_addressBrush;
    CRecentList m_noteFiles;
    CRecentList m_subjectHistory;
    CString m_lastPath;
    int m_historyButton = 0;
    int m_toButtonX = 0;
    int m_subjectButtonX = 0;
    bool m_ready = false;
};
