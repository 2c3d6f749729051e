// CCmdTarget: the root of the framework's classes that receive commands. It
// owns the message-table search: a class's own table first, then its bases'.
#pragma once

#include "FrameworkApi.h"
#include "RuntimeClass.h"

#include <cstddef>
#include <initializer_list>
#include <vector>

class CCmdTarget;
class CCmdUI;

// Command codes passed to OnCmdMsg besides control notification codes.
#define CN_COMMAND 0
#define CN_UPDATE_COMMAND_UI (-1)
// WM_NOTIFY notifications are routed with nCode = MAKELONG(code, WM_NOTIFY)
// and pExtra pointing to an AFX_NOTIFY.
struct AFX_NOTIFY {
    LRESULT* pResult;
    NMHDR* pNMHDR;
};

// Filled by OnCmdMsg when it is only asked whether a handler exists.
struct AFX_CMDHANDLERINFO {
    CCmdTarget* pTarget;
};

// What a table entry's handler receives: the window message or the routed
// command, and room for the result.
struct MessageCall {
    UINT message = 0;
    WPARAM wParam = 0;
    LPARAM lParam = 0;
    UINT nID = 0;
    int nCode = 0;
    void* pExtra = nullptr;
    LRESULT result = 0;
};

// A handler adapter: unpacks the call, invokes the member function and
// answers whether the call counts as handled.
using MessageThunk = BOOL (*)(CCmdTarget* target, MessageCall& call);

enum class MessageKind : BYTE {
    End,               // terminates a table
    Window,            // a window message by number
    CtlColor,          // any WM_CTLCOLOR* message
    Command,           // WM_COMMAND: code and id range (menu commands have code 0)
    UpdateCommandUI,   // command enabling for an id range
    Notify,            // WM_NOTIFY: code and id range
    ReflectedCommand,  // a control's own WM_COMMAND notification, by code
    ReflectedNotify,   // a control's own WM_NOTIFY notification, by code
    ReflectedCtlColor, // a control choosing its own colours
};

struct MessageEntry {
    MessageKind kind = MessageKind::End;
    UINT message = 0; // window message (Window)
    UINT code = 0;    // notification code (Command, Notify, Reflected*)
    UINT firstId = 0;
    UINT lastId = 0;
    MessageThunk thunk = nullptr;
    // Handlers whose result decides whether routing goes on (ON_COMMAND_EX style).
    bool extended = false;
};

// A class's message table: its own entries and the way to its base class's table.
struct MessageMap {
    const MessageMap* (*pfnGetBaseMap)();
    std::vector<MessageEntry> entries;

    // The table of a class derived from Base, from its list of entries.
    template <class Base> struct Of;
};

template <class Base> struct MessageMap::Of : MessageMap {
    Of(std::initializer_list<MessageEntry> list)
        : MessageMap{&Base::GetThisMessageMap, std::vector<MessageEntry>(list)} {}
};

// Declares a class's message table (inside the class).
#define DECLARE_MESSAGE_MAP()                                                                      \
public:                                                                                            \
    static const MessageMap* GetThisMessageMap();                                                  \
    const MessageMap* GetMessageMap() const override;                                              \
                                                                                                   \
private:                                                                                           \
    static const MessageMap messageMap_;                                                           \
                                                                                                   \
public:

// Defines a class's message table; the entries follow in braces, built with
// the On:: helpers of MessageMapEntries.h:
//   MESSAGE_MAP(CMainFrame, CFrameWnd){
//       On::Create<&CMainFrame::OnCreate>(),
//       On::Command<&CMainFrame::OnSettings>(32772),
//   };
#define MESSAGE_MAP(theClass, baseClass)                                                           \
    const MessageMap* theClass::GetThisMessageMap() {                                              \
        return &theClass::messageMap_;                                                             \
    }                                                                                              \
    const MessageMap* theClass::GetMessageMap() const {                                            \
        return &theClass::messageMap_;                                                             \
    }                                                                                              \
    const MessageMap theClass::messageMap_ = MessageMap::Of<baseClass>

// The same table in the earlier two-macro form (entries each followed by a comma):
//   BEGIN_MESSAGE_MAP(CMainFrame, CFrameWnd) On::Create<&CMainFrame::OnCreate>(), END_MESSAGE_MAP()
#define BEGIN_MESSAGE_MAP(theClass, baseClass) MESSAGE_MAP(theClass, baseClass) {
#define END_MESSAGE_MAP()                                                                          \
    }                                                                                              \
    ;

class CCmdTarget {
public:
    static const CRuntimeClass classCCmdTarget;
    virtual const CRuntimeClass* GetRuntimeClass() const;
    bool IsKindOf(const CRuntimeClass* pClass) const {
        return GetRuntimeClass()->IsDerivedFrom(pClass);
    }

    static const MessageMap* GetThisMessageMap();
    virtual const MessageMap* GetMessageMap() const;

    CCmdTarget() = default;
    CCmdTarget(const CCmdTarget&) = delete;
    CCmdTarget& operator=(const CCmdTarget&) = delete;
    virtual ~CCmdTarget() = default;

    // Routes a command, a control notification (nCode), a WM_NOTIFY
    // notification or a command-enabling request to this object's table.
    // With pHandlerInfo it only reports whether a handler exists.
    virtual BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo);

    // The wait cursor for the duration of a lengthy operation.
    void BeginWaitCursor();
    void EndWaitCursor();
    void RestoreWaitCursor();

protected:
    // The first entry of the tables (own, then bases) that matches.
    static const MessageEntry* FindEntry(const MessageMap* pMap, MessageKind kind, UINT message,
                                         UINT code, UINT nID);
    // Searches this object's tables for a command-routing entry and calls it.
    BOOL DispatchCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo);
};
