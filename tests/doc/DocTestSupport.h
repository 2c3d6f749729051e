// A document whose windows are test doubles: hints, message boxes (answered
// from a script), the folder chooser, the shell, the status bar and the
// progress and load-error windows are recorded instead of shown. The mail
// goes to the recording Simple MAPI provider.
#pragma once

#include "PhotoTestSupport.h"
#include "Recorder.h"
#include "WinUser.h"
#include "doc/DocWindows.h"
#include "doc/QuillsnapDoc.h"

#include <deque>
#include <functional>
#include <string>
#include <vector>

namespace doctest {

struct ShownMessage {
    std::string text;
    UINT type;
};

// What a progress window showed each time its bar was drawn: the counter and the bar.
struct ProgressStep {
    int current;
    int total;
    int bar;
};

// A progress window double: records the files started, the counter and the
// bar, and can run an action (a user's click arriving while the work runs) at
// each report or each round of message handling.
class FakeProgressWindow : public CProgressWindow {
public:
    FakeProgressWindow(std::vector<std::string>& started, bool& closed,
                       std::vector<ProgressStep>& steps)
        : m_started(started), m_closed(closed), m_steps(steps) {}
    bool ReportProgress(int value) override {
        if (OnReport)
            OnReport(*this);
        SetBar(value);
        return !Cancelled;
    }
    void StartFile(const char* path) override {
        m_started.push_back(path);
        SetBar(0);
    }
    void ShowPhoto(const char* path, int current, int total) override {
        m_started.push_back(path);
        m_current = current;
        m_total = total;
    }
    void SetBar(int value) override {
        m_bar = value;
        if (m_total > 0)
            m_steps.push_back({m_current, m_total, m_bar});
    }
    bool DispatchOnePendingMessage() override {
        if (OnDispatch && !m_dispatching) {
            m_dispatching = true;
            OnDispatch(*this);
            m_dispatching = false;
        }
        return false;
    }
    bool IsCancelled() const override { return Cancelled; }
    void CloseWindow() override { m_closed = true; }

    int Current() const { return m_current; }

    bool Cancelled = false;
    static std::function<void(FakeProgressWindow&)> OnReport;
    // Runs at each round of an add's message handling (not nested).
    static std::function<void(FakeProgressWindow&)> OnDispatch;

private:
    std::vector<std::string>& m_started;
    bool& m_closed;
    std::vector<ProgressStep>& m_steps;
    int m_current = 0;
    int m_total = 0;
    int m_bar = 0;
    bool m_dispatching = false;
};

class TestDoc;

// The windows port of the test document: records into its fields.
class FakeWindows : public CDocWindows {
public:
    explicit FakeWindows(TestDoc& doc) : m_doc(doc) {}
    HWND GetMainWindow() const override;
    int ShowMessage(const char* text, UINT type) override;
    bool ChooseFolder(CString& folder) override;
    void OpenFolderInShell(const char* folder, HWND owner) override;
    void SetWaitCursor(bool) override {}
    void SetStatusText(const char* text) override;
    std::unique_ptr<CProgressWindow> CreateProgressWindow() override;
    void ShowLoadErrors(const CStringArray& paths) override;
    INT_PTR RunAddressBook(CMapiMail& mail) override;
    void RequestClose() override;

private:
    TestDoc& m_doc;
};

class TestDoc : public CQuillsnapDoc {
public:
    TestDoc() : m_windows(*this) { SetWindows(&m_windows); }

    std::vector<int> Hints;
    std::vector<ShownMessage> Messages;
    std::deque<int> Answers; // for questions; IDOK when empty
    bool HasMainWindow = true;
    // What the compose view holds; stored into the document on hint 2.
    std::string TypedSubject, TypedBody;
    bool PullText = false;
    // The folder chooser: the folder chosen, or cancel when empty.
    std::string FolderToChoose;
    std::vector<std::pair<std::string, HWND>> OpenedFolders;
    std::vector<std::string> StartedFiles;
    std::vector<ProgressStep> ProgressSteps;
    std::vector<std::string> StatusTexts; // "" for the idle text
    bool ProgressClosed = false;
    int ProgressWindowsCreated = 0;
    std::vector<std::vector<std::string>> LoadErrorLists;
    // The program's own address book: its result, or -1 for a program without one.
    std::function<INT_PTR(CMapiMail&)> AddressBook;
    // Or, unless UseOwnAddressBookDefault, simply this result; the runs counted either way.
    bool UseOwnAddressBookDefault = true;
    int OwnAddressBookResult = 0;
    int OwnAddressBookRuns = 0;
    int CloseRequests = 0;
    // Runs while the load-error list is shown (a user's action during that dialog).
    std::function<void()> DuringLoadErrors;

    static HWND MainWindowHandle() { return reinterpret_cast<HWND>(0x4242); }

protected:
    void SendHint(int hint) override {
        Hints.push_back(hint);
        if (hint == HINT_PULL_TEXT && PullText) {
            Subject = TypedSubject.c_str();
            Body = TypedBody.c_str();
        }
    }

private:
    FakeWindows m_windows;
};

inline HWND FakeWindows::GetMainWindow() const {
    return m_doc.HasMainWindow ? TestDoc::MainWindowHandle() : nullptr;
}

inline int FakeWindows::ShowMessage(const char* text, UINT type) {
    m_doc.Messages.push_back({text, type});
    if (m_doc.Answers.empty())
        return IDOK;
    const int answer = m_doc.Answers.front();
    m_doc.Answers.pop_front();
    return answer;
}

inline bool FakeWindows::ChooseFolder(CString& folder) {
    if (m_doc.FolderToChoose.empty())
        return false;
    folder = m_doc.FolderToChoose.c_str();
    return true;
}

inline void FakeWindows::OpenFolderInShell(const char* folder, HWND owner) {
    m_doc.OpenedFolders.emplace_back(folder, owner);
}

inline void FakeWindows::SetStatusText(const char* text) {
    m_doc.StatusTexts.emplace_back(text ? text : "");
}

inline std::unique_ptr<CProgressWindow> FakeWindows::CreateProgressWindow() {
    ++m_doc.ProgressWindowsCreated;
    return std::make_unique<FakeProgressWindow>(m_doc.StartedFiles, m_doc.ProgressClosed,
                                                m_doc.ProgressSteps);
}

inline void FakeWindows::ShowLoadErrors(const CStringArray& paths) {
    std::vector<std::string> list;
    for (const CString& p : paths)
        list.emplace_back(p);
    m_doc.LoadErrorLists.push_back(list);
    if (m_doc.DuringLoadErrors)
        m_doc.DuringLoadErrors();
}

inline INT_PTR FakeWindows::RunAddressBook(CMapiMail& mail) {
    ++m_doc.OwnAddressBookRuns;
    if (!m_doc.UseOwnAddressBookDefault)
        return m_doc.OwnAddressBookResult;
    return m_doc.AddressBook ? m_doc.AddressBook(mail) : -1;
}

inline void FakeWindows::RequestClose() {
    ++m_doc.CloseRequests;
}

} // namespace doctest
