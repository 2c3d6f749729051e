// The document's AddFile as the benchmarks run it: a document with the default
// settings (resized files into a private temporary folder), the imaging library
// loaded from the program folder, and each photo removed again afterwards so
// that the next run makes it anew.
#pragma once

#include <memory>
#include <string>

class CQuillsnapDoc;

class AddFileRunner {
public:
    // box 560: the default settings; another box fits into box x box instead.
    explicit AddFileRunner(int box);
    ~AddFileRunner();
    bool Ready() const { return m_ready; }
    // Adds the photo; with output, copies the resized file there; then removes it.
    bool AddAndRemove(const std::string& path, const std::string& output = {});
    int LastResizedSize() const { return m_lastSize; }

private:
    std::string m_scratch;
    std::unique_ptr<CQuillsnapDoc> m_doc;
    bool m_ready = false;
    int m_lastSize = 0;
};
