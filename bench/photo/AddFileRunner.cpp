#include "AddFileRunner.h"

#include "WinBase.h"
#include "doc/QuillsnapDoc.h"
#include "photo/IK5Library.h"
#include "settings/ProfileUtil.h"

#include <cstdlib>
#include <filesystem>
#include <unistd.h>

namespace fs = std::filesystem;

AddFileRunner::AddFileRunner(int box) {
    // The document reaches the window layer (its views, message boxes): with no
    // display, the toolkit runs offscreen instead of aborting, so that the
    // scratch folder below is always removed again.
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    m_scratch = fs::temp_directory_path().string() + "/qs_addfile." + std::to_string(::getpid());
    fs::create_directories(m_scratch + "/tmp");
    setenv("TMPDIR", (m_scratch + "/tmp").c_str(), 1);
    ProgramFolder = m_scratch.c_str();
    IniFilePath = (m_scratch + "/Quillsnap.ini").c_str();
    m_ready = LoadIK5Library() != FALSE;
    m_doc = std::make_unique<CQuillsnapDoc>();
    if (box != 560) {
        m_doc->Settings.WidthValue = box;
        m_doc->Settings.HeightValue = box;
    }
}

AddFileRunner::~AddFileRunner() {
    m_doc.reset();
    FreeIK5Library();
    std::error_code error;
    fs::remove_all(m_scratch, error);
}

bool AddFileRunner::AddAndRemove(const std::string& path, const std::string& output) {
    if (m_doc->AddFile(path.c_str()) != CQuillsnapDoc::ADD_OK || m_doc->Items.IsEmpty())
        return false;
    const CPhotoItem* item = m_doc->Items[0];
    m_lastSize = item->Resized.Size;
    bool ok = true;
    if (!output.empty())
        ok = CopyFile(item->Resized.Path, output.c_str(), FALSE) != FALSE;
    m_doc->RemoveItem(0);
    return ok;
}
