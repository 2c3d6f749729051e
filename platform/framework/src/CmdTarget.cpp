/*
 * Routes commands, control notifications and command-enabling requests to handlers declared in
 * message tables. OnCmdMsg hands a request to DispatchCmdMsg, which turns the code into an entry
 * kind, has FindEntry walk the tables from the object's class towards its bases, and calls the
 * thunk of the entry found. The same path can also run as a query that finds a handler without
 * calling it.
 */
#include "CmdTarget.h"

#include "CmdUI.h"
#include "WinApp.h"

const CRuntimeClass CCmdTarget::classCCmdTarget = {"CCmdTarget", nullptr, nullptr};
const CRuntimeClass* CCmdTarget::GetRuntimeClass() const {
    return &classCCmdTarget;
}

const MessageMap* CCmdTarget::GetThisMessageMap() {
    static const MessageMap map{nullptr, {}};
    return &map;
}
const MessageMap* CCmdTarget::GetMessageMap() const {
    return GetThisMessageMap();
}

namespace {

bool Matches(const MessageEntry& e, MessageKind kind, UINT message, UINT code, UINT nID) {
    if (e.kind != kind)
        return false;
    switch (kind) {
    case MessageKind::Window:
        return e.message == message;
    case MessageKind::CtlColor:
    case MessageKind::ReflectedCtlColor:
        return true;
    case MessageKind::Command:
        return e.code == code && e.firstId <= nID && nID <= e.lastId;
    case MessageKind::UpdateCommandUI:
        return e.firstId <= nID && nID <= e.lastId;
    case MessageKind::Notify:
        // Only low words are compared, because DispatchCmdMsg passes on just that half: code -2
        // arrives as 0xFFFE and still matches an entry holding 0xFFFFFFFE.
        return LOWORD(e.code) == LOWORD(code) && e.firstId <= nID && nID <= e.lastId;
    case MessageKind::ReflectedCommand:
        return e.code == code;
    case MessageKind::ReflectedNotify:
        return LOWORD(e.code) == LOWORD(code);
    case MessageKind::End:
        break;
    }
    return false;
}

} // namespace

const MessageEntry* CCmdTarget::FindEntry(const MessageMap* pMap, MessageKind kind, UINT message,
                                          UINT code, UINT nID) {
    // A derived class's table is searched before its base's and the first match wins, so a derived
    // entry hides a base entry for the same id.
    for (; pMap != nullptr; pMap = pMap->pfnGetBaseMap ? pMap->pfnGetBaseMap() : nullptr) {
        for (const MessageEntry& e : pMap->entries)
            if (Matches(e, kind, message, code, nID))
                return &e;
    }
    return nullptr;
}

BOOL CCmdTarget::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) {
    return DispatchCmdMsg(nID, nCode, pExtra, pHandlerInfo);
}

BOOL CCmdTarget::DispatchCmdMsg(UINT nID, int nCode, void* pExtra,
                                AFX_CMDHANDLERINFO* pHandlerInfo) {
    MessageKind kind = MessageKind::Command;
    UINT code = static_cast<UINT>(nCode);
    if (nCode == CN_UPDATE_COMMAND_UI) {
        kind = MessageKind::UpdateCommandUI;
    } else if (HIWORD(static_cast<DWORD>(nCode)) == WM_NOTIFY) {
        kind = MessageKind::Notify;
        code = LOWORD(static_cast<DWORD>(nCode));
    }
    const MessageEntry* e = FindEntry(GetMessageMap(), kind, 0, code, nID);
    if (e == nullptr)
        return FALSE;
    // With pHandlerInfo the caller only asks who would handle the command, so the thunk must not
    // run; CCmdUI::DoUpdate relies on this.
    if (pHandlerInfo != nullptr) {
        pHandlerInfo->pTarget = this;
        return TRUE;
    }
    MessageCall call;
    call.nID = nID;
    call.nCode = nCode;
    call.pExtra = pExtra;
    if (kind == MessageKind::Notify && pExtra != nullptr) {
        auto* notify = static_cast<AFX_NOTIFY*>(pExtra);
        BOOL handled = e->thunk(this, call);
        // The result is copied back even when the handler reports the notification as unhandled.
        if (notify->pResult != nullptr)
            *notify->pResult = call.result;
        return handled;
    }
    return e->thunk(this, call);
}

void CCmdTarget::BeginWaitCursor() {
    AfxGetApp()->DoWaitCursor(1);
}
void CCmdTarget::EndWaitCursor() {
    AfxGetApp()->DoWaitCursor(-1);
}
void CCmdTarget::RestoreWaitCursor() {
    AfxGetApp()->DoWaitCursor(0);
}
