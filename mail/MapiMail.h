// CMapiMail: the mail message handed to the mail program through Simple MAPI.
// It owns its recipients and attachments. The provider library is loaded once
// per process, by the first mail constructed, and stays loaded.
#pragma once

#include "Collections.h"
#include "MAPI.h"
#include "mail/MailAttachment.h"
#include "mail/MailRecipient.h"

class CMapiMail {
public:
    // Returned by Send and ShowAddressBook when the provider library or one of
    // its functions is missing: a failure the caller reports with its number.
    static constexpr ULONG kProviderMissing = MAPI_E_FAILURE;

    CMapiMail();
    virtual ~CMapiMail();
    CMapiMail(const CMapiMail&) = delete;
    CMapiMail& operator=(const CMapiMail&) = delete;

    void Reset();
    void RemoveAllRecipients();
    // Deletes, from the last to the first, the recipients of that class.
    void RemoveRecipientsOfClass(ULONG recipClass);
    void AddRecipient(const char* name, const char* address, ULONG recipClass);
    // Copies class, name, address and the entry identifier bytes.
    void AddMapiRecipient(const MapiRecipDesc& recipient);
    void RemoveAllAttachments();
    void AddAttachment(const char* path, const char* name);

    // MAPISendMail with MAPI_DIALOG when showDialog, else 0; every mail asks for
    // a receipt. Returns the provider's result unchanged.
    ULONG Send(HWND owner, bool showDialog);
    // MAPIAddress with To, CC and BCC fields; on success the recipients become
    // exactly what the mail program returned.
    ULONG ShowAddressBook(HWND owner);

    CString Subject;
    CString NoteText;
    CTypedPtrArray<CMailRecipient*> Recipients;
    CTypedPtrArray<CMailAttachment*> Attachments;

    // Forgets the loaded provider so that the next mail loads it again (tests only).
    static void UnloadProviderForTests();
};
