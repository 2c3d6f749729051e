// The fixture of the document tests: a private program folder, settings file
// and temporary folder, the imaging library, and the recording mail provider.
#pragma once

#include "DocTestSupport.h"
#include "TempDir.h"
#include "WinBase.h"
#include "mail/MapiMail.h"
#include "settings/ProfileUtil.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>

class DocTest : public testing::Test {
protected:
    // The order matters: TMPDIR points to the private folder before the library and document are
    // made, and the recorder folder is set before the provider is loaded.
    void SetUp() override {
        namespace fs = std::filesystem;
        ProgramFolder = m_dir.Path().c_str();
        IniFilePath = (m_dir / "Quillsnap.ini").c_str();
        fs::create_directory(m_dir / "tmp");
        const char* previous = std::getenv("TMPDIR");
        // Copied, because the setenv below may invalidate the pointer.
        m_savedTmp = previous ? previous : "";
        m_hadTmp = previous != nullptr;
        setenv("TMPDIR", (m_dir / "tmp").c_str(), 1);
        m_library = std::make_unique<phototest::ImagingLibrary>();

        // A provider left loaded by an earlier test would be used again instead of the recorder.
        CMapiMail::UnloadProviderForTests();
        SetLibrarySearchFolder(RECORDER_FOLDER);
        HMODULE lib = LoadLibrary("MAPI32.DLL");
        ASSERT_NE(lib, nullptr);
        // The recorder's state lives inside the library, so this pointer is good only while the
        // library stays loaded. It is reset because an earlier test may have left records in it.
        m_rec = reinterpret_cast<RecorderStateFn>(GetProcAddress(lib, "RecorderState"))();
        *m_rec = Recording{};
        m_doc = std::make_unique<doctest::TestDoc>();
        FreeLibrary(lib);
        SetLibrarySearchFolder(nullptr);
    }
    // The document goes first, while the provider and the imaging library it uses are still there.
    void TearDown() override {
        m_doc.reset();
        CMapiMail::UnloadProviderForTests();
        m_library.reset();
        m_hadTmp ? setenv("TMPDIR", m_savedTmp.c_str(), 1) : unsetenv("TMPDIR");
    }

    // A small generated photo at dir/name (folders made as needed).
    std::string Photo(const std::string& relative, int w = 64, int h = 48) {
        const std::string path = m_dir / relative;
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        phototest::WriteBitmap(path, w, h, 24);
        return path;
    }
    int Add(const std::string& path) { return m_doc->AddFile(path.c_str()); }
    std::string Tmp(const std::string& name) const { return m_dir / ("tmp/" + name); }

    // Declared before the library and the document, so it is destroyed after them and the folder
    // outlasts both.
    TempDir m_dir;
    std::unique_ptr<phototest::ImagingLibrary> m_library;
    std::unique_ptr<doctest::TestDoc> m_doc;
    Recording* m_rec = nullptr;

private:
    std::string m_savedTmp;
    bool m_hadTmp = false;
};
