// Simple MAPI: the mail interface the program binds at run time from MAPI32.so
// (standing for MAPI32.DLL). Records, flags and result codes keep their
// published names, field order and values; strings are zero-terminated UTF-8.
//
// The program includes this header for the types only and looks the entry
// points up by name (LPMAPISENDMAIL, LPMAPIADDRESS, LPMAPIFREEBUFFER); the
// provider in mapi/ defines them with C linkage.
#pragma once

#include "WinTypes.h"

// A Simple MAPI session handle; 0 means "no session, log on implicitly".
using LHANDLE = ULONG_PTR;
using LPLHANDLE = LHANDLE*;
using FLAGS = ULONG;
using LPULONG = ULONG*;

// One attachment of a message.
struct MapiFileDesc {
    ULONG ulReserved;   // 0
    ULONG flFlags;      // MAPI_OLE, MAPI_OLE_STATIC or 0 for a data file
    ULONG nPosition;    // character position in the note text; (ULONG)-1: the client places it
    LPSTR lpszPathName; // full path of the file to attach
    LPSTR lpszFileName; // name the recipient sees; null: the file name of lpszPathName
    LPVOID lpFileType;  // MapiFileTagExt or null
};
using lpMapiFileDesc = MapiFileDesc*;

#define MAPI_OLE 0x00000001
#define MAPI_OLE_STATIC 0x00000002

// Optional type tag of an attachment (lpFileType).
struct MapiFileTagExt {
    ULONG ulReserved;
    ULONG cbTag;
    LPBYTE lpTag;
    ULONG cbEncoding;
    LPBYTE lpEncoding;
};
using lpMapiFileTagExt = MapiFileTagExt*;

// One recipient or the originator.
struct MapiRecipDesc {
    ULONG ulReserved;   // 0
    ULONG ulRecipClass; // MAPI_ORIG, MAPI_TO, MAPI_CC, MAPI_BCC
    LPSTR lpszName;     // display name
    LPSTR lpszAddress;  // address, optionally with a transport prefix ("SMTP:")
    ULONG ulEIDSize;    // size of lpEntryID in bytes
    LPVOID lpEntryID;   // the client's opaque entry identifier
};
using lpMapiRecipDesc = MapiRecipDesc*;

#define MAPI_ORIG 0
#define MAPI_TO 1
#define MAPI_CC 2
#define MAPI_BCC 3

// A message.
struct MapiMessage {
    ULONG ulReserved; // 0
    LPSTR lpszSubject;
    LPSTR lpszNoteText;
    LPSTR lpszMessageType;  // null: an ordinary interpersonal message
    LPSTR lpszDateReceived; // "YYYY/MM/DD HH:MM"
    LPSTR lpszConversationID;
    FLAGS flFlags; // MAPI_UNREAD, MAPI_RECEIPT_REQUESTED, MAPI_SENT
    lpMapiRecipDesc lpOriginator;
    ULONG nRecipCount;
    lpMapiRecipDesc lpRecips;
    ULONG nFileCount;
    lpMapiFileDesc lpFiles;
};
using lpMapiMessage = MapiMessage*;

// MapiMessage.flFlags
#define MAPI_UNREAD 0x00000001
#define MAPI_RECEIPT_REQUESTED 0x00000002
#define MAPI_SENT 0x00000004

// Call flags
#define MAPI_LOGON_UI 0x00000001
#define MAPI_NEW_SESSION 0x00000002
#define MAPI_DIALOG 0x00000008
#define MAPI_EXTENDED 0x00000020
#define MAPI_UNREAD_ONLY 0x00000020
#define MAPI_ENVELOPE_ONLY 0x00000040
#define MAPI_PEEK 0x00000080
#define MAPI_GUARANTEE_FIFO 0x00000100
#define MAPI_BODY_AS_FILE 0x00000200
#define MAPI_AB_NOMODIFY 0x00000400
#define MAPI_SUPPRESS_ATTACH 0x00000800
#define MAPI_FORCE_DOWNLOAD 0x00001000
#define MAPI_LONG_MSGID 0x00004000
#define MAPI_PASSWORD_UI 0x00020000

// Result codes
#define SUCCESS_SUCCESS 0
#define MAPI_USER_ABORT 1
#define MAPI_E_USER_ABORT MAPI_USER_ABORT
#define MAPI_E_FAILURE 2
#define MAPI_E_LOGON_FAILURE 3
#define MAPI_E_LOGIN_FAILURE MAPI_E_LOGON_FAILURE
#define MAPI_E_DISK_FULL 4
#define MAPI_E_INSUFFICIENT_MEMORY 5
#define MAPI_E_ACCESS_DENIED 6
#define MAPI_E_TOO_MANY_SESSIONS 8
#define MAPI_E_TOO_MANY_FILES 9
#define MAPI_E_TOO_MANY_RECIPIENTS 10
#define MAPI_E_ATTACHMENT_NOT_FOUND 11
#define MAPI_E_ATTACHMENT_OPEN_FAILURE 12
#define MAPI_E_ATTACHMENT_WRITE_FAILURE 13
#define MAPI_E_UNKNOWN_RECIPIENT 14
#define MAPI_E_BAD_RECIPTYPE 15
#define MAPI_E_NO_MESSAGES 16
#define MAPI_E_INVALID_MESSAGE 17
#define MAPI_E_TEXT_TOO_LARGE 18
#define MAPI_E_INVALID_SESSION 19
#define MAPI_E_TYPE_NOT_SUPPORTED 20
#define MAPI_E_AMBIGUOUS_RECIPIENT 21
#define MAPI_E_AMBIG_RECIP MAPI_E_AMBIGUOUS_RECIPIENT
#define MAPI_E_MESSAGE_IN_USE 22
#define MAPI_E_NETWORK_FAILURE 23
#define MAPI_E_INVALID_EDITFIELDS 24
#define MAPI_E_INVALID_RECIPS 25
#define MAPI_E_NOT_SUPPORTED 26
#define MAPI_E_UNICODENOTSUPPORTED 27
#define MAPI_E_ATTACHMENT_TOO_LARGE 28

// Entry points, as exported by the provider and bound by name at run time.
// ulUIParam carries the owner window handle (an HWND) or 0.
#define QS_MAPI_ENTRY __attribute__((visibility("default")))

extern "C" {
QS_MAPI_ENTRY ULONG MAPISendMail(LHANDLE lhSession, ULONG_PTR ulUIParam, lpMapiMessage lpMessage,
                                 FLAGS flFlags, ULONG ulReserved);
QS_MAPI_ENTRY ULONG MAPIAddress(LHANDLE lhSession, ULONG_PTR ulUIParam, LPSTR lpszCaption,
                                ULONG nEditFields, LPSTR lpszLabels, ULONG nRecips,
                                lpMapiRecipDesc lpRecips, FLAGS flFlags, ULONG ulReserved,
                                LPULONG lpnNewRecips, lpMapiRecipDesc* lppNewRecips);
QS_MAPI_ENTRY ULONG MAPIFreeBuffer(LPVOID pv);
QS_MAPI_ENTRY ULONG MAPILogon(ULONG_PTR ulUIParam, LPSTR lpszProfileName, LPSTR lpszPassword,
                              FLAGS flFlags, ULONG ulReserved, LPLHANDLE lplhSession);
QS_MAPI_ENTRY ULONG MAPILogoff(LHANDLE lhSession, ULONG_PTR ulUIParam, FLAGS flFlags,
                               ULONG ulReserved);
}

using LPMAPISENDMAIL = ULONG (*)(LHANDLE lhSession, ULONG_PTR ulUIParam, lpMapiMessage lpMessage,
                                 FLAGS flFlags, ULONG ulReserved);
using LPMAPIADDRESS = ULONG (*)(LHANDLE lhSession, ULONG_PTR ulUIParam, LPSTR lpszCaption,
                                ULONG nEditFields, LPSTR lpszLabels, ULONG nRecips,
                                lpMapiRecipDesc lpRecips, FLAGS flFlags, ULONG ulReserved,
                                LPULONG lpnNewRecips, lpMapiRecipDesc* lppNewRecips);
using LPMAPIFREEBUFFER = ULONG (*)(LPVOID pv);
using LPMAPILOGON = ULONG (*)(ULONG_PTR ulUIParam, LPSTR lpszProfileName, LPSTR lpszPassword,
                              FLAGS flFlags, ULONG ulReserved, LPLHANDLE lplhSession);
using LPMAPILOGOFF = ULONG (*)(LHANDLE lhSession, ULONG_PTR ulUIParam, FLAGS flFlags,
                               ULONG ulReserved);
