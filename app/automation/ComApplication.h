#pragma once
// The automation object of the program (coclass Application, interface
// ITXv4Application): created with new, reference counted, and guarded, so
// that the class factory's weak reference learns of its death. It answers
// for IUnknown, IDispatch and ITXv4Application. Its automation methods join
// with the automation server; this object carries the identity clients
// share.
//
// The one last error text (korr::lastMessage, which boxes suppressed by an
// automation scope fill) is what automation clients read as the object's
// LastErrorString.
//
// Main thread (the server's apartment).
#include "app/automation/TypeCatalogue.h"
#include "app/scripting/ComTypes.h"
#include "core/foundation/base/GuardedObject.h"
#include "core/foundation/base/String.h"

#include <atomic>

namespace korr {

class ComApplication : public GuardedObject, public ComUnknown
{
public:
    // One reference, the creator's.
    ComApplication();

    HRESULT QueryInterface(const Guid& iid, void** result) override;
    std::uint32_t AddRef() override;
    std::uint32_t Release() override;

    String get_LastErrorString() const;

    // Objects alive now (tests and diagnostics).
    static int liveCount();

private:
    ~ComApplication() override;

    std::atomic<std::uint32_t> references_{1};
};

} // namespace korr
