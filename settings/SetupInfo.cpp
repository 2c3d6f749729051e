#include "settings/SetupInfo.h"

#include "Profile.h"
#include "WinBase.h"
#include "WinGdi.h"
#include "settings/PathUtil.h"
#include "settings/ProfileUtil.h"

#include <cstring>

namespace {
const char kSetup[] = "Setup";
const char kSignature[] = "Signature";
const char kNoteFont[] = "NoteFont";

BOOL ReadBool(const char* key, BOOL defaultValue) {
    return ReadProfileNumber(kSetup, key, defaultValue, IniFilePath) != 0 ? 1 : 0;
}
int ReadInt(const char* key, int defaultValue) {
    return ReadProfileNumber(kSetup, key, defaultValue, IniFilePath);
}
void WriteInt(const char* key, int value) {
    WriteProfileNumber(kSetup, key, value, IniFilePath);
}
} // namespace

CSetupInfo::CSetupInfo() {
    Load();
}

CSetupInfo::~CSetupInfo() {
    DeleteNoteFontObject();
}

void CSetupInfo::Load() {
    Width = ReadBool("Width", 1);
    Height = ReadBool("Height", 1);
    WidthValue = ReadInt("WidthValue", 560);
    HeightValue = ReadInt("HeightValue", 560);
    Quality = ReadInt("Quality", 7);
    OriginalImage = ReadBool("OriginalImage", 0);
    Expand = ReadBool("Expand", 0);
    Folder = ReadInt("Folder", 0);
    ReadProfileText(kSetup, "CreateFolder", "", CreateFolder, MAX_PATH, IniFilePath);
    Split = ReadBool("Split", 1);
    SplitSize = ReadInt("SplitSize", 1);
    MailDialog = ReadBool("MailDialog", 0);
    NoSubjectOK = ReadBool("NoSubjectOK", 0);
    NoNoteOK = ReadBool("NoNoteOK", 0);
    ShowCharMaker = ReadBool("ShowCharMaker", 1);
    CharMaker = ReadInt("CharMaker", 70);
    AutoSignature = ReadBool("AutoSignature", 1);
    ShowAddress = ReadBool("ShowAddress", 0);
    ShowTitle = ReadBool("ShowTitle", 0);
    ShowResizeBar = ReadBool("ShowResizeBar", 0);
    MapiAddressBook = ReadBool("MapiAddressBook", 1);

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

void CSetupInfo::Save() const {
    WriteInt("Width", Width);
    WriteInt("Height", Height);
    WriteInt("WidthValue", WidthValue);
    WriteInt("HeightValue", HeightValue);
    WriteInt("Quality", Quality);
    WriteInt("OriginalImage", OriginalImage);
    WriteInt("Expand", Expand);
    WriteInt("Folder", Folder);
    WriteProfileText(kSetup, "CreateFolder", CreateFolder, IniFilePath);
    WriteInt("Split", Split);
    WriteInt("SplitSize", SplitSize);
    WriteInt("MailDialog", MailDialog);
    WriteInt("NoSubjectOK", NoSubjectOK);
    WriteInt("NoNoteOK", NoNoteOK);
    WriteInt("ShowCharMaker", ShowCharMaker);
    WriteInt("CharMaker", CharMaker);
    WriteInt("ShowAddress", ShowAddress);
    WriteInt("ShowTitle", ShowTitle);
    WriteInt("ShowResizeBar", ShowResizeBar);
    WriteInt("MapiAddressBook", MapiAddressBook);
    WriteInt("AutoSignature", AutoSignature);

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
