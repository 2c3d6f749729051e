// A started program for window tests, headless: the program's resources, a
// settings file in a fresh folder, and the document template 128 opened into
// the main frame with its bars and both thumbnail views.
#pragma once

#include "TempDir.h"

#include "DocTemplate.h"
#include "View.h"
#include "WinApp.h"
#include "doc/QuillsnapDoc.h"
#include "res/Resource.h"
#include "ui/common/UiMessages.h"
#include "ui/compose/ComposePane.h"
#include "ui/frame/MainFrame.h"
#include "ui/thumbnail/ThumbnailView.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace uitest {

// Dispatches what is queued, ignoring a quit request left by a closed frame.
void DrainMessages();

// Stands in for the compose view in the splitter's top row: a fixed form
// size, and a candidate list whose closing answer the test sets.
class CComposeStandIn : public CView, public IComposePane {
    DECLARE_DYNCREATE(CComposeStandIn)
public:
    SIZE GetDesignSize() const override { return SIZE{700, 120}; }
    bool CloseCandidateList(HWND target) override {
        Targets.push_back(target);
        return Answer;
    }
    void OnDraw(CDC*) override {}

    static bool Answer;
    static std::vector<HWND> Targets;
};

// A photo item with the fields the views show, made without any file.
CPhotoItem* MakeItem(const char* name, int thumbWidth, int thumbHeight, int bytes);

class UiWindowTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Opens the document, frame and views (call after adjusting the settings file).
    void Open();
    // Adds items to the document and tells the views.
    void AddItems(const std::vector<CPhotoItem*>& items);
    CThumbnailView* SingleView() const;
    CThumbnailView* SplitView() const;
    int ReadSetting(const char* key, int defaultValue = -12345) const;
    void WriteSetting(const char* key, int value) const;
    // The toolkit's pending events, then the queued messages the way the program's loop
    // dispatches them (pre-translation first, which the bars and the compose view need).
    void Pump();

    TempDir dir;
    CWinApp* app = nullptr;
    CMainFrame* frame = nullptr;
    CQuillsnapDoc* doc = nullptr;
};

} // namespace uitest
