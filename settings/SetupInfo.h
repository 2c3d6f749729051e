// CSetupInfo: the program's options while it runs, read from the "Setup",
// "Signature" and "NoteFont" sections of the settings file when constructed.
// Values are used as stored: nothing is clamped on loading; only the editors
// limit what they store.
#pragma once

#include "CString.h"
#include "WinTypes.h"

// The section of the settings file that holds the record's keys; windows keep their placement
// keys there too.
inline constexpr char kSetupSection[] = "Setup";

// The "Setup" keys, their defaults and their order in the file are one table in SetupInfo.cpp;
// the fields below hold zero until Load fills them. Nothing else writes those keys.
class CSetupInfo {
public:
    CSetupInfo();
    ~CSetupInfo();
    CSetupInfo(const CSetupInfo&) = delete;
    CSetupInfo& operator=(const CSetupInfo&) = delete;

    // Reads every field from IniFilePath, with the defaults for what is missing.
    void Load();
    // Writes every field back: "Setup", then "Signature" (deleted and rewritten),
    // then "NoteFont", as one replacement of the file. False when the file could not be
    // written: it is then left as it was, and the user has been told (once per run).
    bool Save() const;
    // Writes the key of one numeric field at once, as the resize bar does for each of its
    // controls (for example SaveField(&CSetupInfo::Quality)); false when the file could not be
    // written or the field has no key.
    bool SaveField(int CSetupInfo::*field) const;
    // The folder for the resized file of a photo; not created here.
    CString GetResizeFolder(const char* sourcePath) const;
    // Replaces the body font; the old font object is deleted.
    void SetNoteFont(const LOGFONT& font);

    BOOL Width = 0;
    BOOL Height = 0;
    int WidthValue = 0;
    int HeightValue = 0;
    int Quality = 0;
    BOOL OriginalImage = 0;
    BOOL Expand = 0;
    int Folder = 0;
    CString CreateFolder;
    BOOL Split = 0;
    int SplitSize = 0;
    BOOL MailDialog = 0;
    BOOL NoSubjectOK = 0;
    BOOL NoNoteOK = 0;
    BOOL ShowCharMaker = 0;
    int CharMaker = 0;
    BOOL AutoSignature = 0;
    CString Signature;
    BOOL ShowAddress = 0;
    BOOL ShowTitle = 0;
    BOOL ShowResizeBar = 0;
    BOOL MapiAddressBook = 0;
    LOGFONT NoteFont{};
    HFONT NoteFontObject = nullptr;
    // The largest photo, in millions of pixels, that is decoded ("MaxMegapixels", default 100;
    // set by hand in the file for huge panoramas; never written by Save). A file claiming
    // more is refused before decoding: a few bytes can claim a gigabyte of pixels.
    int MaxMegapixels = 0;

private:
    void CreateNoteFontObject();
    void DeleteNoteFontObject();
};
