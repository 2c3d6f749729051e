// A document whose windows are test doubles: hints, message boxes (answered
// from a script), the folder chooser, the shell and the progress and
// load-error windows are recorded instead of shown. The mail goes to the
// recording Simple MAPI provider.
#pragma once

#include "PhotoTestSupport.h"
#include "Recorder.h"
#include "WinUser.h"
#include "doc/QuillsnapDoc.h"
#include "photo/PhotoDialogs.h"

#include <deque>
#include <functional>
#include <string>
#include <vector>

namespace doctest {

struct ShownMessage {
    std::string text;
    UINT type;
};

// A progress window double: records the files started and can run an action
// (a user's click arriving while the pipeline runs) at a report.
class FakeProgressWindow : public CProgressWindow {
public:
    FakeProgressWindow(std::vector<std::string>& started, bool& closed)
        : m_started(started), m_closed(closed) {
        ProgressCancelled = false;
        CurrentProgressDialog = this;
    }
    ~FakeProgressWindow() override {
        CurrentProgressDialog = nullptr;
        ProgressCancelled = false;
    }
    bool ReportProgress(int) override {
        if (OnReport)
            OnReport();
        return !ProgressCancelled;
    }
    void StartFile(const char* path) override { m_started.push_back(path); }
    void CloseWindow() override { m_closed = true; }

    static std::function<void()> OnReport;

private:
    std::vector<std::string>& m_started;
    bool& m_closed;
};

class TestDoc : public CQuillsnapDoc {
public:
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
    bool ProgressClosed = false;
    int ProgressWindowsCreated = 0;
    std::vector<std::vector<std::string>> LoadErrorLists;
    bool UseOwnAddressBookDefault = true;
    int OwnAddressBookResult = 0;
    int OwnAddressBookRuns = 0;
    std::vector<std::string> StatusTexts;

    static HWND MainWindowHandle() { return reinterpret_cast<HWND>(0x4242); }

protected:
    void SendHint(int hint) override {
        Hints.push_back(hint);
        if (hint == HINT_PULL_TEXT && PullText) {
            Subject = TypedSubject.c_str();
            Body = TypedBody.c_str();
        }
    }
    HWND GetMainWindow() const override { return HasMainWindow ? MainWindowHandle() : nullptr; }
    int ShowMessage(const char* text, UINT type) override {
        Messages.push_back({text, type});
        if (Answers.empty())
            return IDOK;
        const int answer = Answers.front();
        Answers.pop_front();
        return answer;
    }
    bool ChooseFolder(CString& folder) override {
        if (FolderToChoose.empty())
            return false;
        folder = FolderToChoose.c_str();
        return true;
    }
    void OpenFolderInShell(const char* folder, HWND owner) override {
        OpenedFolders.emplace_back(folder, owner);
    }
    void SetWaitCursor(bool) override {}
    CProgressWindow* CreateProgressWindow() override {
        ++ProgressWindowsCreated;
        return new FakeProgressWindow(StartedFiles, ProgressClosed);
    }
    void ShowLoadErrors(const CStringArray& paths) override {
        std::vector<std::string> list;
        for (const CString& p : paths)
            list.emplace_back(p);
        LoadErrorLists.push_back(list);
    }
    void SetStatusText(const char* text) override { StatusTexts.emplace_back(text); }
    int RunOwnAddressBook() override {
        ++OwnAddressBookRuns;
        return UseOwnAddressBookDefault ? CQuillsnapDoc::RunOwnAddressBook() : OwnAddressBookResult;
    }
};

} // namespace doctest
