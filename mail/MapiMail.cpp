/*
 * Builds a mail in memory and passes it to the system's Simple MAPI library, whose functions are
 * looked up at run time and shared by all mails in the process. Constructing a mail makes sure the
 * lookup has been tried. Send and ShowAddressBook then translate the owned recipients and
 * attachments into temporary MAPI descriptors that borrow the mail's strings, so the lists must
 * not change during a call. Results travel back only from the address book, whose recipients are
 * copied into the mail before the library's memory is freed.
 */
#include "mail/MapiMail.h"

#include "WinBase.h"

#include <cstring>
#include <mutex>
#include <vector>

namespace {
// The process-wide library state. `loaded` means that loading was attempted, not that it worked; a
// function that could not be found is left null, and the callers test for that.
struct Provider {
    HMODULE library = nullptr;
    LPMAPIADDRESS address = nullptr;
    LPMAPIFREEBUFFER freeBuffer = nullptr;
    LPMAPISENDMAIL sendMail = nullptr;
    bool loaded = false;
};

Provider& TheProvider() {
    static Provider provider;
    return provider;
}

std::mutex g_providerMutex;

void LoadProvider() {
    // Makes mails constructed on several threads load the library once. Send and ShowAddressBook
    // read the pointers without this lock, relying on the constructor having passed through here.
    std::lock_guard lock(g_providerMutex);
    Provider& p = TheProvider();
    if (p.loaded)
        return;
    // Set before the attempt, so a missing library is not searched for again with each new mail.
    p.loaded = true;
    p.library = LoadLibrary("MAPI32.DLL");
    if (!p.library)
        return;
    p.address = reinterpret_cast<LPMAPIADDRESS>(GetProcAddress(p.library, "MAPIAddress"));
    p.freeBuffer = reinterpret_cast<LPMAPIFREEBUFFER>(GetProcAddress(p.library, "MAPIFreeBuffer"));
    p.sendMail = reinterpret_cast<LPMAPISENDMAIL>(GetProcAddress(p.library, "MAPISendMail"));
}

// The recipients as the call needs them; the strings stay owned by the mail.
std::vector<MapiRecipDesc> BuildRecipients(const CTypedPtrArray<CMailRecipient*>& recipients) {
    // Sized once, then filled in place. Each descriptor points into its CMailRecipient, so the
    // result is valid only while those objects exist unchanged.
    std::vector<MapiRecipDesc> out(static_cast<size_t>(recipients.GetSize()));
    for (size_t i = 0; i < out.size(); ++i) {
        CMailRecipient* r = recipients[static_cast<INT_PTR>(i)];
        MapiRecipDesc& d = out[i];
        // Clears the reserved field as well, which MAPI expects to be zero.
        std::memset(&d, 0, sizeof d);
        d.ulRecipClass = r->RecipClass;
        // The MAPI structures declare their strings as non-const, hence the casts here and in
        // Send.
        d.lpszName = const_cast<LPSTR>(r->Name.GetString());
        d.lpszAddress = const_cast<LPSTR>(r->Address.GetString());
        d.ulEIDSize = r->EntryIdSize;
        d.lpEntryID = r->EntryIdSize ? r->EntryId.data() : nullptr;
    }
    return out;
}
} // namespace

CMapiMail::CMapiMail() {
    LoadProvider();
}

CMapiMail::~CMapiMail() {
    RemoveAllRecipients();
    RemoveAllAttachments();
}

// Clears the function pointers too, so a mail that already exists gets kProviderMissing until
// another mail is constructed.
void CMapiMail::UnloadProviderForTests() {
    std::lock_guard lock(g_providerMutex);
    Provider& p = TheProvider();
    if (p.library)
        FreeLibrary(p.library);
    p = Provider{};
}

void CMapiMail::Reset() {
    Subject.Empty();
    NoteText.Empty();
    RemoveAllRecipients();
    RemoveAllAttachments();
}

// The array holds plain pointers, so the objects are deleted first and the stale pointers dropped
// after. Calling it again on an empty list does nothing, as when the destructor follows Reset.
void CMapiMail::RemoveAllRecipients() {
    for (CMailRecipient* r : Recipients)
        delete r;
    Recipients.RemoveAll();
}

void CMapiMail::RemoveRecipientsOfClass(ULONG recipClass) {
    // Going backwards keeps the indices still to be visited valid. With classes 1, 2, 2, removing
    // index 1 on a forward walk would move the last entry into its place and step over it.
    for (INT_PTR i = Recipients.GetSize() - 1; i >= 0; --i) {
        if (Recipients[i]->RecipClass == recipClass) {
            delete Recipients[i];
            Recipients.RemoveAt(i);
        }
    }
}

void CMapiMail::AddRecipient(const char* name, const char* address, ULONG recipClass) {
    auto* r = new CMailRecipient;
    r->RecipClass = recipClass;
    r->Name = name;
    r->Address = address;
    Recipients.Add(r);
}

void CMapiMail::AddMapiRecipient(const MapiRecipDesc& recipient) {
    auto* r = new CMailRecipient;
    r->RecipClass = recipient.ulRecipClass;
    r->Name = recipient.lpszName;
    r->Address = recipient.lpszAddress;
    // The identifier is kept only when both size and pointer are given. Otherwise the size stays 0
    // and BuildRecipients passes a null pointer.
    if (recipient.ulEIDSize && recipient.lpEntryID) {
        auto* bytes = static_cast<const BYTE*>(recipient.lpEntryID);
        r->EntryId.assign(bytes, bytes + recipient.ulEIDSize);
        r->EntryIdSize = recipient.ulEIDSize;
    }
    Recipients.Add(r);
}

void CMapiMail::RemoveAllAttachments() {
    for (CMailAttachment* a : Attachments)
        delete a;
    Attachments.RemoveAll();
}

void CMapiMail::AddAttachment(const char* path, const char* name) {
    auto* a = new CMailAttachment;
    a->Path = path;
    a->Name = name;
    Attachments.Add(a);
}

ULONG CMapiMail::Send(HWND owner, bool showDialog) {
    Provider& p = TheProvider();
    if (!p.sendMail)
        return kProviderMissing;
    std::vector<MapiRecipDesc> recipients = BuildRecipients(Recipients);
    // Holds the attachment names outside the descriptors, which only point to them. It must live
    // until sendMail has returned, and it is sized up front so that no element moves after its
    // pointer is taken.
    std::vector<CString> fileNames(static_cast<size_t>(Attachments.GetSize()));
    std::vector<MapiFileDesc> files(fileNames.size());
    for (size_t i = 0; i < files.size(); ++i) {
        CMailAttachment* a = Attachments[static_cast<INT_PTR>(i)];
        if (a->Name.IsEmpty()) {
            int slash = a->Path.ReverseFind('/');
            fileNames[i] = a->Path.Mid(slash + 1);
        } else {
            fileNames[i] = a->Name;
        }
        MapiFileDesc& f = files[i];
        std::memset(&f, 0, sizeof f);
        // In Simple MAPI, -1 means that the attachment has no position within the text.
        f.nPosition = static_cast<ULONG>(-1);
        f.lpszPathName = const_cast<LPSTR>(a->Path.GetString());
        f.lpszFileName = const_cast<LPSTR>(fileNames[i].GetString());
    }
    MapiMessage message;
    std::memset(&message, 0, sizeof message);
    message.lpszSubject = const_cast<LPSTR>(Subject.GetString());
    message.lpszNoteText = const_cast<LPSTR>(NoteText.GetString());
    message.flFlags = MAPI_RECEIPT_REQUESTED;
    message.nRecipCount = static_cast<ULONG>(recipients.size());
    message.lpRecips = recipients.empty() ? nullptr : recipients.data();
    message.nFileCount = static_cast<ULONG>(files.size());
    message.lpFiles = files.empty() ? nullptr : files.data();
    // Session 0 means that no logon is held by this class; finding or opening a session is left to
    // the library.
    return p.sendMail(0, reinterpret_cast<ULONG_PTR>(owner), &message, showDialog ? MAPI_DIALOG : 0,
                      0);
}

ULONG CMapiMail::ShowAddressBook(HWND owner) {
    Provider& p = TheProvider();
    if (!p.address || !p.freeBuffer)
        return kProviderMissing;
    std::vector<MapiRecipDesc> recipients = BuildRecipients(Recipients);
    ULONG newCount = 0;
    lpMapiRecipDesc newRecipients = nullptr;
    ULONG result = p.address(0, reinterpret_cast<ULONG_PTR>(owner), nullptr, 3, nullptr,
                             static_cast<ULONG>(recipients.size()),
                             recipients.empty() ? nullptr : recipients.data(), 0, 0, &newCount,
                             &newRecipients);
    // These descriptors point into the recipients about to be deleted, so they are dropped first.
    // When the call fails or the user cancels, the function returns before the mail's own list is
    // touched.
    recipients.clear();
    if (result != SUCCESS_SUCCESS)
        return result;
    RemoveAllRecipients();
    // Each entry is copied, because the array and its strings are released just below. Success
    // with no recipients returned leaves the mail with an empty list.
    for (ULONG i = 0; newRecipients && i < newCount; ++i)
        AddMapiRecipient(newRecipients[i]);
    // Memory allocated by MAPIAddress has to be given back through MAPIFreeBuffer, which is why
    // the function requires both pointers at its start.
    if (newRecipients)
        p.freeBuffer(newRecipients);
    return SUCCESS_SUCCESS;
}
