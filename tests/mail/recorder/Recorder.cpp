/*
 * Stands in for a Simple MAPI provider: each call stores its arguments in one global Recording and
 * answers with the results scripted there. Tests reach that object through RecorderState, set the
 * answers, then let the program call the MAPI entry points. MAPIAddress builds its reply from
 * addressReturns, and MAPIFreeBuffer relies on the same list to release it.
 */
#include "Recorder.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace {
Recording g_recording;

// A null array gives an empty list whatever the count. Null strings become "", with the two flags
// telling them from empty ones.
std::vector<RecordedRecipient> Copy(ULONG count, const MapiRecipDesc* recips) {
    std::vector<RecordedRecipient> out;
    for (ULONG i = 0; recips && i < count; ++i) {
        const MapiRecipDesc& r = recips[i];
        RecordedRecipient c{
            r.ulRecipClass,        r.lpszName ? r.lpszName : "", r.lpszAddress ? r.lpszAddress : "",
            r.lpszName == nullptr, r.lpszAddress == nullptr,     {}};
        // An identifier is copied only when both its size and its pointer are set.
        if (r.ulEIDSize && r.lpEntryID) {
            auto* b = static_cast<const unsigned char*>(r.lpEntryID);
            c.entryId.assign(b, b + r.ulEIDSize);
        }
        out.push_back(std::move(c));
    }
    return out;
}

// The copy includes the final zero and comes from malloc, to match the free in MAPIFreeBuffer.
char* Duplicate(const std::string& s) {
    char* p = static_cast<char*>(std::malloc(s.size() + 1));
    std::memcpy(p, s.c_str(), s.size() + 1);
    return p;
}
} // namespace

extern "C" {
// Exported by name for GetProcAddress. It returns the live object, not a snapshot, so what a test
// writes there steers the next call.
__attribute__((visibility("default"))) Recording* RecorderState() {
    return &g_recording;
}

ULONG MAPISendMail(LHANDLE session, ULONG_PTR uiParam, lpMapiMessage message, FLAGS flags,
                   ULONG reserved) {
    Recording& r = g_recording;
    ++r.sendCalls;
    r.session = session;
    r.uiParam = uiParam;
    r.flags = flags;
    r.reserved = reserved;
    // The marker text keeps a null pointer apart from an empty string, as there is no flag for
    // these two fields.
    r.subject = message->lpszSubject ? message->lpszSubject : "(null)";
    r.noteText = message->lpszNoteText ? message->lpszNoteText : "(null)";
    r.messageFlags = message->flFlags;
    r.messageTypeIsNull = message->lpszMessageType == nullptr;
    r.dateIsNull = message->lpszDateReceived == nullptr;
    r.conversationIsNull = message->lpszConversationID == nullptr;
    r.originatorIsNull = message->lpOriginator == nullptr;
    r.recipsIsNull = message->lpRecips == nullptr;
    r.filesIsNull = message->lpFiles == nullptr;
    r.recipients = Copy(message->nRecipCount, message->lpRecips);
    r.files.clear();
    for (ULONG i = 0; message->lpFiles && i < message->nFileCount; ++i) {
        const MapiFileDesc& f = message->lpFiles[i];
        r.files.push_back({f.ulReserved, f.flFlags, f.nPosition,
                           f.lpszPathName ? f.lpszPathName : "",
                           f.lpszFileName ? f.lpszFileName : "", f.lpszFileName == nullptr,
                           f.lpFileType == nullptr});
    }
    return r.sendResult;
}

ULONG MAPIAddress(LHANDLE session, ULONG_PTR uiParam, LPSTR caption, ULONG editFields, LPSTR labels,
                  ULONG nRecips, lpMapiRecipDesc recips, FLAGS flags, ULONG reserved,
                  LPULONG newCount, lpMapiRecipDesc* newRecips) {
    Recording& r = g_recording;
    ++r.addressCalls;
    r.session = session;
    r.uiParam = uiParam;
    r.flags = flags;
    r.reserved = reserved;
    r.captionIsNull = caption == nullptr;
    r.labelsIsNull = labels == nullptr;
    r.editFields = editFields;
    r.recipsIsNull = recips == nullptr;
    r.recipients = Copy(nRecips, recips);
    // A scripted failure returns after recording but before the outputs are written, so the caller
    // gets no block to free.
    if (r.addressResult != 0)
        return r.addressResult;
    // One block holding the records, as a provider's buffer is freed in one call.
    auto* out = static_cast<MapiRecipDesc*>(
        std::calloc(r.addressReturns.size() + 1, sizeof(MapiRecipDesc)));
    // The block has one zeroed record more than addressReturns, so even an empty answer asks for a
    // non-zero size.
    for (size_t i = 0; i < r.addressReturns.size(); ++i) {
        const RecordedRecipient& c = r.addressReturns[i];
        out[i].ulRecipClass = c.recipClass;
        out[i].lpszName = Duplicate(c.name);
        out[i].lpszAddress = Duplicate(c.address);
        out[i].ulEIDSize = static_cast<ULONG>(c.entryId.size());
        // An empty identifier leaves the pointer null from calloc, which free accepts later.
        if (!c.entryId.empty()) {
            out[i].lpEntryID = std::malloc(c.entryId.size());
            std::memcpy(out[i].lpEntryID, c.entryId.data(), c.entryId.size());
        }
    }
    *newCount = static_cast<ULONG>(r.addressReturns.size());
    *newRecips = out;
    return 0;
}

// Every call is counted, even one with null, which then frees nothing.
ULONG MAPIFreeBuffer(LPVOID buffer) {
    ++g_recording.freeCalls;
    auto* recips = static_cast<MapiRecipDesc*>(buffer);
    // The block does not carry its own length. addressReturns must therefore keep the size it had
    // in MAPIAddress: two records mean six inner frees before the block itself.
    for (size_t i = 0; recips && i < g_recording.addressReturns.size(); ++i) {
        std::free(recips[i].lpszName);
        std::free(recips[i].lpszAddress);
        std::free(recips[i].lpEntryID);
    }
    std::free(buffer);
    return 0;
}

__attribute__((visibility("default"))) UINT QsMapiProfileMailMapi(void) {
    return g_recording.profileMailMapi;
}

// Returns the full length even when the copy is cut, so a caller can detect it: 27 characters into
// 5 bytes store 4 and a zero, and 27 comes back. A null buffer or a size of 0 only asks for the
// length.
__attribute__((visibility("default"))) ULONG QsMapiMailtoCommand(LPSTR buffer, ULONG size) {
    const std::string& text = g_recording.mailtoCommand;
    if (buffer && size > 0) {
        size_t n = std::min<size_t>(text.size(), size - 1);
        std::memcpy(buffer, text.data(), n);
        buffer[n] = 0;
    }
    return static_cast<ULONG>(text.size());
}
}
