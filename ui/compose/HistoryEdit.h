// CHistoryEdit: a single-line edit that remembers what was entered in it and
// offers it again in a list under the field while the user types. The
// candidates live in a section of the settings file; Ctrl+END switches the
// feature off and on, Ctrl+Delete removes the selected candidate.
#pragma once

#include "Collections.h"
#include "ui/compose/CandidatePopup.h"
#include "ui/compose/FilterEdit.h"

#include <memory>

class CHistoryEdit : public CFilterEdit {
    DECLARE_MESSAGE_MAP()
public:
    CHistoryEdit();
    ~CHistoryEdit() override;

    void LoadCandidates(const char* file, const char* section);
    void SaveCandidates(const char* file, const char* section, int maximum);
    void AddCandidate(const CString& text);
    void RemoveCandidate(const CString& text);
    void ShowCandidates(bool showAllWhenEmpty, bool selectFirst, bool showAll);
    void HideCandidates();
    void ChooseCandidate(const CString& text);
    bool IsCandidateListVisible() const;
    HWND GetCandidateListWindow() const;
    HWND GetCandidatePopupWindow() const;

    const CStringArray& Candidates() const { return m_candidates; }
    bool IsCandidateFeatureOn() const { return m_enabled; }
    // The candidates that the list shows for a typed prefix, in stored order.
    static bool MatchesPrefix(const CString& candidate, const CString& prefix, bool noCase);
    // The shared hint counter back to its start value (tests).
    static void ResetHintCounter() { s_hintCounter = 0; }

    BOOL PreTranslateMessage(MSG* pMsg) override;

protected:
    void PreSubclassWindow() override;
    BOOL OnChange();
    void OnSetFocus(CWnd* pOldWnd);
    void OnKillFocus(CWnd* pNewWnd);
    void OnSize(UINT nType, int cx, int cy);
    void OnMove(int x, int y);

private:
    bool Equal(const CString& a, const CString& b) const;
    // Shows a hint in the main frame's status bar on every 50th occasion.
    void StepHint(const char* text);
    static void ShowStatusText(const char* text);
    static void ShowIdleText();

    bool m_enabled = true;
    CStringArray m_candidates;
    bool m_changed = false;
    std::unique_ptr<CCandidatePopup> m_popup;
    bool m_suppressList = false;
    bool m_modified = false;
    bool m_tipShown = false;
    static int s_hintCounter;
};
