#include "settings/SetupInfo.h"

#include "Profile.h"
#include "WinBase.h"
#include "WinGdi.h"
#include "settings/PathUtil.h"
#include "settings/ProfileUtil.h"

#include <cstring>

namespace {
const char kSignature[] = "Signature";
const char kNoteFont[] = "NoteFont";
constexpr int kDefaultMaxMegapixels = 100;

// One row per key of the "Setup" section, in the order Save writes them: the key, how its
// value is read, the field and the default. Flags read as 0 or 1; numbers as stored.
enum class Kind { Flag, Number, Text };
struct SetupKey {
    const char* name;
    Kind kind;
    int CSetupInfo::*number;
    CString CSetupInfo::*text;
    int defaultNumber;
};
constexpr SetupKey Flag(const char* name, int CSetupInfo::*field, int defaultValue) {
    return {name, Kind::Flag, field, nullptr, defaultValue};
}
constexpr SetupKey Number(const char* name, int CSetupInfo::*field, int defaultValue) {
    return {name, Kind::Number, field, nullptr, defaultValue};
}
constexpr SetupKey Text(const char* name, CString CSetupInfo::*field) {
    return {name, Kind::Text, nullptr, field, 0};
}

const SetupKey kSetupKeys[] = {
    Flag("Width", &CSetupInfo::Width, 1),
    Flag("Height", &CSetupInfo::Height, 1),
    Number("WidthValue", &CSetupInfo::WidthValue, 560),
    Number("HeightValue", &CSetupInfo::HeightValue, 560),
    Number("Quality", &CSetupInfo::Quality, 7),
    Flag("OriginalImage", &CSetupInfo::OriginalImage, 0),
    Flag("Expand", &CSetupInfo::Expand, 0),
    Number("Folder", &CSetupInfo::Folder, 0),
    Text("CreateFolder", &CSetupInfo::CreateFolder),
    Flag("Split", &CSetupInfo::Split, 1),
    Number("SplitSize", &CSetupInfo::SplitSize, 1),
    Flag("MailDialog", &CSetupInfo::MailDialog, 0),
    Flag("NoSubjectOK", &CSetupInfo::NoSubjectOK, 0),
    Flag("NoNoteOK", &CSetupInfo::NoNoteOK, 0),
    Flag("ShowCharMaker", &CSetupInfo::ShowCharMaker, 1),
    Number("CharMaker", &CSetupInfo::CharMaker, 70),
    Flag("ShowAddress", &CSetupInfo::ShowAddress, 0),
    Flag("ShowTitle", &CSetupInfo::ShowTitle, 0),
    Flag("ShowResizeBar", &CSetupInfo::ShowResizeBar, 0),
    Flag("MapiAddressBook", &CSetupInfo::MapiAddressBook, 1),
    Flag("AutoSignature", &CSetupInfo::AutoSignature, 1),
};
} // namespace

CSetupInfo::CSetupInfo() {
    Load();
}

CSetupInfo::~CSetupInfo() {
    DeleteNoteFontObject();
}

void CSetupInfo::Load() {
    for (const SetupKey& key : kSetupKeys) {
        switch (key.kind) {
        case Kind::Flag:
            this->*key.number =
                ReadProfileNumber(kSetupSection, key.name, key.defaultNumber, IniFilePath) != 0 ? 1
                                                                                                : 0;
            break;
        case Kind::Number:
            this->*key.number =
                ReadProfileNumber(kSetupSection, key.name, key.defaultNumber, IniFilePath);
            break;
        case Kind::Text:
            ReadProfileText(kSetupSection, key.name, "", this->*key.text, MAX_PATH, IniFilePath);
            break;
        }
    }

    MaxMegapixels =
        ReadProfileNumber(kSetupSection, "MaxMegapixels", kDefaultMaxMegapixels, IniFilePath);
    if (MaxMegapixels <= 0)
        MaxMegapixels = kDefaultMaxMegapixels;

    // The signature: one key per line, each stored behind an apostrophe so that
    // leading blanks and empty lines survive the profile functions' trimming.
    Signature.Empty();
    int lines = ReadProfileNumber(kSignature, "LineNums", 0, IniFilePath);
    for (int i = 1; i <= lines; ++i) {
        CString key, line;
        key.Format("Line%d", i);
        ReadProfileText(kSignature, key, "", line, 1024, IniFilePath);
        if (!line.IsEmpty() && line[0] == '\'')
            line = line.Mid(1);
        if (i > 1)
            Signature += "\r\n";
        Signature += line;
    }

    std::memset(&NoteFont, 0, sizeof NoteFont);
    NoteFont.lfHeight = ReadProfileNumber(kNoteFont, "Height", -17, IniFilePath);
    NoteFont.lfWeight = ReadProfileNumber(kNoteFont, "Weight", 400, IniFilePath);
    NoteFont.lfCharSet =
        static_cast<BYTE>(ReadProfileNumber(kNoteFont, "CharSet", 128, IniFilePath));
    NoteFont.lfItalic = static_cast<BYTE>(ReadProfileNumber(kNoteFont, "Italic", 0, IniFilePath));
    NoteFont.lfPitchAndFamily =
        static_cast<BYTE>(ReadProfileNumber(kNoteFont, "Pitch", 1, IniFilePath));
    NoteFont.lfOutPrecision = 7;  // TrueType only
    NoteFont.lfClipPrecision = 2; // stroke
    NoteFont.lfQuality = 1;
    CString face;
    ReadProfileText(kNoteFont, "Name", "ＭＳ 明朝", face, LF_FACESIZE, IniFilePath);
    // The face name field holds bytes: keep whole characters that fit.
    std::string_view f(face.Str());
    size_t n = std::min<size_t>(f.size(), LF_FACESIZE - 1);
    while (n > 0 && n < f.size() && (static_cast<unsigned char>(f[n]) & 0xC0) == 0x80)
        --n;
    std::memcpy(NoteFont.lfFaceName, f.data(), n);
    NoteFont.lfFaceName[n] = 0;

    CreateNoteFontObject();
}

bool CSetupInfo::Save() const {
    // Every key goes to one copy of the file in memory, which replaces the file once at the
    // end: a crash during the save leaves the old file or the new one, never a mix of both
    // and never the signature deleted and not yet rewritten.
    CProfileWriteBatch batch(IniFilePath);
    for (const SetupKey& key : kSetupKeys) {
        if (key.kind == Kind::Text)
            WriteProfileText(kSetupSection, key.name, this->*key.text, IniFilePath);
        else
            WriteProfileNumber(kSetupSection, key.name, this->*key.number, IniFilePath);
    }

    WritePrivateProfileString(kSignature, nullptr, nullptr, IniFilePath);
    // Lines end at CR; the character after a CR (the LF of the pair) is skipped
    // unseen, and an empty remainder after the last break adds no line.
    const CString& text = Signature;
    int count = 0;
    int start = 0;
    auto writeLine = [&](const CString& line) {
        CString key;
        key.Format("Line%d", ++count);
        WriteProfileText(kSignature, key, "'" + line, IniFilePath);
    };
    for (int i = 0; i < text.GetLength(); ++i) {
        if (text[i] != '\r')
            continue;
        writeLine(text.Mid(start, i - start));
        if (i + 1 >= text.GetLength()) {
            start = text.GetLength();
            break;
        }
        ++i;
        start = i + 1;
    }
    if (start < text.GetLength())
        writeLine(text.Mid(start));
    WriteProfileNumber(kSignature, "LineNums", count, IniFilePath);

    WriteProfileNumber(kNoteFont, "Height", NoteFont.lfHeight, IniFilePath);
    WriteProfileNumber(kNoteFont, "Weight", NoteFont.lfWeight, IniFilePath);
    WriteProfileNumber(kNoteFont, "CharSet", NoteFont.lfCharSet, IniFilePath);
    WriteProfileNumber(kNoteFont, "Italic", NoteFont.lfItalic, IniFilePath);
    WriteProfileNumber(kNoteFont, "Pitch", NoteFont.lfPitchAndFamily, IniFilePath);
    WriteProfileText(kNoteFont, "Name", NoteFont.lfFaceName, IniFilePath);
    if (batch.Commit())
        return true;
    ReportSaveFailure(kSettingsNotSaved, IniFilePath);
    return false;
}

bool CSetupInfo::SaveField(int CSetupInfo::*field) const {
    for (const SetupKey& key : kSetupKeys)
        if (key.kind != Kind::Text && key.number == field)
            return WriteProfileNumber(kSetupSection, key.name, this->*field, IniFilePath);
    return false;
}

CString CSetupInfo::GetResizeFolder(const char* sourcePath) const {
    switch (Folder) {
    case 0:
        return GetTempPathString();
    case 1:
        return PathJoin(PathFolder(sourcePath), "/Resize");
    default:
        return CreateFolder;
    }
}

void CSetupInfo::SetNoteFont(const LOGFONT& font) {
    DeleteNoteFontObject();
    NoteFont = font;
    CreateNoteFontObject();
}

void CSetupInfo::CreateNoteFontObject() {
    NoteFontObject = CreateFontIndirect(&NoteFont);
}

void CSetupInfo::DeleteNoteFontObject() {
    if (NoteFontObject)
        DeleteObject(NoteFontObject);
    NoteFontObject = nullptr;
}
