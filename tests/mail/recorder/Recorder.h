// A recording Simple MAPI provider for tests: it keeps deep copies of what each
// call received and answers with scripted results.
#pragma once

#include "MAPI.h"

#include <string>
#include <vector>

struct RecordedRecipient {
    ULONG recipClass;
    std::string name;
    std::string address;
    bool nameIsNull;
    bool addressIsNull;
    std::vector<unsigned char> entryId;
};

struct RecordedFile {
    ULONG reserved;
    ULONG flags;
    ULONG position;
    std::string pathName;
    std::string fileName;
    bool fileNameIsNull;
    bool fileTypeIsNull;
};

struct Recording {
    int sendCalls = 0;
    int addressCalls = 0;
    int freeCalls = 0;
    LHANDLE session = 99;
    ULONG_PTR uiParam = 0;
    FLAGS flags = 99;
    ULONG reserved = 99;
    // MAPISendMail
    std::string subject, noteText;
    FLAGS messageFlags = 0;
    bool messageTypeIsNull = false, dateIsNull = false, conversationIsNull = false,
         originatorIsNull = false;
    bool recipsIsNull = false, filesIsNull = false;
    std::vector<RecordedRecipient> recipients;
    std::vector<RecordedFile> files;
    // MAPIAddress
    bool captionIsNull = false, labelsIsNull = false;
    ULONG editFields = 0;
    // Scripted answers.
    ULONG sendResult = 0;
    ULONG addressResult = 0;
    std::vector<RecordedRecipient> addressReturns;
    // Windows-profile and registry answers.
    unsigned profileMailMapi = 1;
    std::string mailtoCommand;
};

using RecorderStateFn = Recording* (*)();
