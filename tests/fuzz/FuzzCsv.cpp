// libFuzzer target for the address book's CSV reader and writer: any line parses, and
// any fields written with quotes read back as the same number of fields, on one line,
// in a file that stays UTF-8.
#include "FuzzSupport.h"
#include "TextCodec.h"
#include "address/CsvFile.h"

#include <fuzzer/FuzzedDataProvider.h>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider input(data, size);
    CStringArray parsed;
    CCsvFile::ParseLine(input.ConsumeRandomLengthString(256), parsed);

    CStringArray fields;
    const int count = input.ConsumeIntegralInRange<int>(1, 6);
    for (int i = 0; i < count; ++i)
        fields.Add(CString(input.ConsumeRandomLengthString(64)));
    for (bool quoteAll : {true, false}) {
        const std::string line = CCsvFile::FormatLine(fields, quoteAll);
        FUZZ_CHECK(!line.empty() && line.back() == '\n');
        const std::string body = line.substr(0, line.size() - 1);
        FUZZ_CHECK(body.find_first_of("\r\n") == std::string::npos);
        FUZZ_CHECK(IsValidUtf8(body));
        if (!quoteAll)
            continue;
        CStringArray back;
        CCsvFile::ParseLine(body, back);
        FUZZ_CHECK(back.GetSize() == fields.GetSize() || body.empty());
        // Read and written again, a line is stable (the first pass drops what cannot be
        // written and the reader trims trailing blanks).
        const std::string again = CCsvFile::FormatLine(back, true);
        CStringArray back2;
        CCsvFile::ParseLine(again.substr(0, again.size() - 1), back2);
        FUZZ_CHECK(CCsvFile::FormatLine(back2, true) == again);
    }

    // Through a file: as many rows come back as were written.
    static const std::string path = fuzz::ScratchFolder() + "/book.csv";
    {
        CCsvFile f;
        FUZZ_CHECK(f.Open(path.c_str(), CFile::modeCreate | CFile::modeWrite));
        f.m_quoteAll = true;
        f.WriteRow(fields);
        f.WriteRow(fields);
        f.Close();
    }
    CCsvFile f;
    FUZZ_CHECK(f.Open(path.c_str(), CFile::modeRead));
    CStringArray row;
    int rows = 0;
    while (f.ReadRow(row))
        ++rows;
    FUZZ_CHECK(rows == 2);
    return 0;
}
