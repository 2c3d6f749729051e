// Run-time class information: a class's name, its base and, for classes the
// framework creates by itself (documents, frames, views), a factory.
#pragma once

#include <WinTypes.h>

class CCmdTarget;

struct CRuntimeClass {
    const char* m_lpszClassName;
    const CRuntimeClass* m_pBaseClass;
    CCmdTarget* (*m_pfnCreateObject)();

    // A new object of the class, or null when the class cannot be created dynamically.
    CCmdTarget* CreateObject() const { return m_pfnCreateObject ? m_pfnCreateObject() : nullptr; }
    bool IsDerivedFrom(const CRuntimeClass* pBaseClass) const {
        for (const CRuntimeClass* c = this; c != nullptr; c = c->m_pBaseClass)
            if (c == pBaseClass)
                return true;
        return false;
    }
};

#define RUNTIME_CLASS(theClass) (&theClass::class##theClass)

// Inside a class derived from CCmdTarget: declares its run-time class.
#define DECLARE_DYNAMIC(theClass)                                                                  \
public:                                                                                            \
    static const CRuntimeClass class##theClass;                                                    \
    const CRuntimeClass* GetRuntimeClass() const override;

// As DECLARE_DYNAMIC, and the framework may create objects of the class (it
// may use a protected default constructor).
#define DECLARE_DYNCREATE(theClass)                                                                \
    DECLARE_DYNAMIC(theClass)                                                                      \
    static CCmdTarget* CreateObject();

#define IMPLEMENT_RUNTIMECLASS_(theClass, baseClass, factory)                                      \
    const CRuntimeClass theClass::class##theClass = {#theClass, RUNTIME_CLASS(baseClass),          \
                                                     factory};                                     \
    const CRuntimeClass* theClass::GetRuntimeClass() const {                                       \
        return RUNTIME_CLASS(theClass);                                                            \
    }

#define IMPLEMENT_DYNAMIC(theClass, baseClass) IMPLEMENT_RUNTIMECLASS_(theClass, baseClass, nullptr)

#define IMPLEMENT_DYNCREATE(theClass, baseClass)                                                   \
    CCmdTarget* theClass::CreateObject() {                                                         \
        return new theClass;                                                                       \
    }                                                                                              \
    IMPLEMENT_RUNTIMECLASS_(theClass, baseClass, &theClass::CreateObject)
