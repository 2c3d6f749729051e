// The exported entry points of MAPI32.so. Every failure comes back as a
// Simple MAPI result code; no exception leaves the library.
#include "MAPI.h"
#include "MapiProfile.h"

#include "AddressPicker.h"
#include "ComposeRoute.h"
#include "DirectSend.h"
#include "MailConfig.h"
#include "MailRequest.h"
#include "MailtoHandler.h"
#include "Outbox.h"
#include "ProviderUi.h"
#include "SendmailRoute.h"
#include "VCardReader.h"

#include <QApplication>
#include <QThread>

#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <mutex>
#include <new>
#include <unordered_set>

namespace {

using namespace qsmapi;

// Blocks handed out by MAPIAddress; MAPIFreeBuffer accepts only these.
std::mutex g_buffersMutex;
std::unordered_set<void*> g_buffers;

template <typename F> ULONG Guarded(F&& body) {
    try {
        return body();
    } catch (const std::bad_alloc&) {
        return MAPI_E_INSUFFICIENT_MEMORY;
    } catch (...) {
        return MAPI_E_FAILURE;
    }
}

// One block: the records first, then their strings and entry identifiers.
lpMapiRecipDesc PackRecipients(const std::vector<PickedRecipient>& recipients) {
    size_t size = sizeof(MapiRecipDesc) * recipients.size();
    for (const PickedRecipient& r : recipients)
        size += r.Name.size() + 1 + r.Address.size() + 1 + r.EntryId.size();
    auto* block = static_cast<unsigned char*>(std::calloc(1, size));
    if (!block)
        throw std::bad_alloc();
    auto* records = reinterpret_cast<MapiRecipDesc*>(block);
    unsigned char* cursor = block + sizeof(MapiRecipDesc) * recipients.size();
    auto put = [&](const void* data, size_t n) {
        unsigned char* at = cursor;
        if (n)
            std::memcpy(cursor, data, n);
        cursor += n;
        return at;
    };
    for (size_t i = 0; i < recipients.size(); ++i) {
        const PickedRecipient& r = recipients[i];
        records[i].ulRecipClass = r.RecipClass;
        records[i].lpszName = reinterpret_cast<char*>(put(r.Name.c_str(), r.Name.size() + 1));
        records[i].lpszAddress =
            reinterpret_cast<char*>(put(r.Address.c_str(), r.Address.size() + 1));
        records[i].ulEIDSize = static_cast<ULONG>(r.EntryId.size());
        records[i].lpEntryID =
            r.EntryId.empty() ? nullptr : put(r.EntryId.data(), r.EntryId.size());
    }
    std::lock_guard lock(g_buffersMutex);
    g_buffers.insert(block);
    return records;
}

// The widgets need an application object. The program has one; a host
// without one gets a temporary one for the dialog, provided a display (or
// an explicit platform plugin) is there, since Qt would otherwise abort.
ULONG WithWidgets(const std::function<ULONG()>& body) {
    std::unique_ptr<QApplication> temporary;
    if (!QCoreApplication::instance()) {
        auto set = [](const char* name) {
            const char* v = std::getenv(name);
            return v && *v;
        };
        if (!set("DISPLAY") && !set("WAYLAND_DISPLAY") && !set("QT_QPA_PLATFORM"))
            return MAPI_E_FAILURE;
        static int argc = 1;
        static char name[] = "quillsnap";
        static char* argv[] = {name, nullptr};
        temporary = std::make_unique<QApplication>(argc, argv);
    } else if (!qobject_cast<QApplication*>(QCoreApplication::instance()) ||
               QThread::currentThread() != QCoreApplication::instance()->thread()) {
        return MAPI_E_FAILURE; // widgets live on the application's thread only
    }
    return body();
}

ULONG RunPicker(const QString& caption, int editFields, const QString& label,
                const std::vector<VCardContact>& contacts,
                std::vector<PickedRecipient>& recipients) {
    // The owner window is not mapped to a widget yet: the dialog is
    // application-modal without a parent.
    AddressPickerDialog dialog(nullptr, caption, editFields, label, contacts, recipients);
    if (dialog.exec() != QDialog::Accepted)
        return MAPI_USER_ABORT;
    recipients = dialog.Recipients();
    return SUCCESS_SUCCESS;
}

} // namespace

extern "C" {

ULONG MAPISendMail(LHANDLE, ULONG_PTR, lpMapiMessage lpMessage, FLAGS flFlags, ULONG) {
    return Guarded([&]() -> ULONG {
        MailRequest request;
        if (ULONG code = ReadMailRequest(lpMessage, request); code != SUCCESS_SUCCESS)
            return code;
        MailConfig config = LoadMailConfig();
        if (!config.ReadReceipt)
            request.ReceiptRequested = false;
        if (flFlags & MAPI_DIALOG)
            return SendWithComposeWindow(request, config);
        return SendDirectly(request, config);
    });
}

// With MAPI_LOGON_UI (or MAPI_PASSWORD_UI) the account window opens, where
// the direct route's SMTP account is set up or changed. Without it, the
// logon succeeds when some route can carry a mail. There are no sessions:
// the handle is a token MAPILogoff takes back.
ULONG MAPILogon(ULONG_PTR, LPSTR, LPSTR, FLAGS flFlags, ULONG, LPLHANDLE lplhSession) {
    return Guarded([&]() -> ULONG {
        if (lplhSession)
            *lplhSession = 0;
        if (flFlags & (MAPI_LOGON_UI | MAPI_PASSWORD_UI)) {
            if (ULONG code = WithWidgets([] { return EditAccount(); }); code != SUCCESS_SUCCESS)
                return code;
        } else if (!MailRouteAvailable(LoadMailConfig())) {
            return MAPI_E_LOGON_FAILURE;
        }
        if (lplhSession)
            *lplhSession = 1;
        return SUCCESS_SUCCESS;
    });
}

ULONG MAPILogoff(LHANDLE, ULONG_PTR, FLAGS, ULONG) {
    return SUCCESS_SUCCESS;
}

ULONG MAPIAddress(LHANDLE, ULONG_PTR, LPSTR lpszCaption, ULONG nEditFields, LPSTR lpszLabels,
                  ULONG nRecips, lpMapiRecipDesc lpRecips, FLAGS, ULONG, LPULONG lpnNewRecips,
                  lpMapiRecipDesc* lppNewRecips) {
    return Guarded([&]() -> ULONG {
        if (!lpnNewRecips || !lppNewRecips)
            return MAPI_E_FAILURE;
        *lpnNewRecips = 0;
        *lppNewRecips = nullptr;
        if (nEditFields > 4)
            return MAPI_E_INVALID_EDITFIELDS;
        if (nRecips && !lpRecips)
            return MAPI_E_INVALID_RECIPS;

        std::vector<PickedRecipient> recipients;
        for (ULONG i = 0; i < nRecips; ++i) {
            const MapiRecipDesc& r = lpRecips[i];
            if (r.ulRecipClass < MAPI_TO || r.ulRecipClass > MAPI_BCC)
                return MAPI_E_BAD_RECIPTYPE;
            PickedRecipient picked;
            picked.RecipClass = r.ulRecipClass;
            picked.Name = r.lpszName ? r.lpszName : "";
            picked.Address = r.lpszAddress ? r.lpszAddress : "";
            if (r.ulEIDSize && r.lpEntryID) {
                auto* bytes = static_cast<const unsigned char*>(r.lpEntryID);
                picked.EntryId.assign(bytes, bytes + r.ulEIDSize);
            }
            recipients.push_back(std::move(picked));
        }

        MailConfig config = LoadMailConfig();
        if (config.Invalid)
            return MAPI_E_FAILURE;
        auto source = FindContactsSource(config);
        if (!source)
            return MAPI_E_NOT_SUPPORTED;
        std::vector<VCardContact> contacts;
        if (!LoadVCardContacts(source->Path, contacts))
            return MAPI_E_FAILURE;

        QString caption = lpszCaption ? QString::fromUtf8(lpszCaption) : QString();
        QString label = lpszLabels ? QString::fromUtf8(lpszLabels) : QString();
        if (ULONG code =
                RunPicker(caption, static_cast<int>(nEditFields), label, contacts, recipients);
            code != SUCCESS_SUCCESS)
            return code;
        if (recipients.empty())
            return SUCCESS_SUCCESS;
        *lppNewRecips = PackRecipients(recipients);
        *lpnNewRecips = static_cast<ULONG>(recipients.size());
        return SUCCESS_SUCCESS;
    });
}

ULONG MAPIFreeBuffer(LPVOID pv) {
    if (!pv)
        return SUCCESS_SUCCESS;
    std::lock_guard lock(g_buffersMutex);
    if (g_buffers.erase(pv) == 0)
        return MAPI_E_FAILURE;
    std::free(pv);
    return SUCCESS_SUCCESS;
}

UINT QsMapiProfileMailMapi(void) {
    try {
        // Asked once at the program's start: a good moment to let old
        // attachment copies go.
        MailConfig config = LoadMailConfig();
        if (!config.Invalid)
            PruneOutbox(OutboxFolder(), config.OutboxDays);
        return MailRouteAvailable(config) ? 1 : 0;
    } catch (...) {
        return 0;
    }
}

ULONG QsMapiMailtoCommand(LPSTR buffer, ULONG size) {
    try {
        std::string command = MailtoHandlerCommand();
        if (buffer && size > 0) {
            size_t n = std::min<size_t>(command.size(), size - 1);
            std::memcpy(buffer, command.data(), n);
            buffer[n] = '\0';
        }
        return static_cast<ULONG>(command.size());
    } catch (...) {
        if (buffer && size > 0)
            buffer[0] = '\0';
        return 0;
    }
}

} // extern "C"
