// A started test program: the document, its frame with bars and views, shown.
#pragma once

#include "TestApp.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace fwtest {

// Dispatches what is queued, ignoring a quit request left by a closed main window.
inline void DrainMessages() {
    MSG msg{};
    while (::PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
        if (msg.message == WM_QUIT)
            continue;
        ::TranslateMessage(&msg);
        ::DispatchMessage(&msg);
    }
}

class FrameworkTest : public ::testing::Test {
protected:
    void SetUp() override {
        RegisterTestResources();
        g_log.clear();
        ResetViewNames();
        app = AfxGetApp();
        app->AddDocTemplate(new CSingleDocTemplate(IDR_MAIN, RUNTIME_CLASS(CTestDoc),
                                                   RUNTIME_CLASS(CTestFrame),
                                                   RUNTIME_CLASS(CTestView)));
        CCommandLineInfo info;
        ASSERT_TRUE(app->ProcessShellCommand(info));
        frame = static_cast<CTestFrame*>(app->m_pMainWnd);
        ASSERT_NE(frame, nullptr);
        frame->ShowWindow(SW_SHOW);
        frame->UpdateWindow();
        doc = frame->Doc();
        ASSERT_NE(doc, nullptr);
    }
    void TearDown() override {
        if (app == nullptr)
            return;
        app->ExitInstance();
        DrainMessages();
        g_log.clear();
    }

    // The template's view (view1) and the splitter's views.
    CTestView* View1() const {
        return static_cast<CTestView*>(frame->GetDescendantWindow(AFX_IDW_PANE_FIRST, TRUE));
    }
    CFormView* Form() const { return static_cast<CFormView*>(frame->m_wndSplitter.GetPane(0, 0)); }
    CTestView* View2() const { return static_cast<CTestView*>(frame->m_wndSplitter.GetPane(1, 0)); }

    // Shows the splitter in place of view1, as a program switching layouts does.
    void ShowSplitter() {
        CWnd* single = frame->GetDescendantWindow(AFX_IDW_PANE_FIRST, TRUE);
        single->ShowWindow(SW_HIDE);
        frame->m_wndSplitter.ShowWindow(SW_SHOW);
        frame->m_wndSplitter.SetDlgCtrlID(AFX_IDW_PANE_FIRST);
        single->SetDlgCtrlID(AFX_IDW_PANE_FIRST + 1);
        frame->RecalcLayout();
    }

    LRESULT Command(UINT id) { return frame->SendMessage(WM_COMMAND, id, 0); }

    CWinApp* app = nullptr;
    CTestFrame* frame = nullptr;
    CTestDoc* doc = nullptr;
};

} // namespace fwtest
