// The version record a program file carries: a fixed-file-info block (signature
// 0xFEEF04BD, structure version 0x00010000, then the file version as two 32-bit
// words, most significant first). The build embeds one in each executable with
// qs_embed_version(); ReadFixedFileVersion finds it by scanning the file.
#pragma once

#include "WinTypes.h"

struct VS_FIXEDFILEINFO {
    DWORD dwSignature;
    DWORD dwStrucVersion;
    DWORD dwFileVersionMS;
    DWORD dwFileVersionLS;
    DWORD dwProductVersionMS;
    DWORD dwProductVersionLS;
    DWORD dwFileFlagsMask;
    DWORD dwFileFlags;
    DWORD dwFileOS;
    DWORD dwFileType;
    DWORD dwFileSubtype;
    DWORD dwFileDateMS;
    DWORD dwFileDateLS;
};

constexpr DWORD kFixedFileInfoSignature = 0xFEEF04BD;

// False when the file cannot be read or holds no version record.
bool ReadFixedFileVersion(const char* path, DWORD& versionMS, DWORD& versionLS);
