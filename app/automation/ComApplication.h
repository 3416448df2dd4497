#pragma once
// The automation object of the program (coclass Application, interface
// ITXv4Application): created with new, reference counted, and guarded, so
// that the class factory's weak reference learns of its death. It answers
// for IUnknown, IDispatch and ITXv4Application. Its automation methods join
// with the automation server; this object carries the identity clients
// share.
//
// The process's last error text is what automation clients read as the
// object's LastErrorString; code that would show an error box when COM
// started the process stores its text there instead.
//
// Main thread (the server's apartment).
#include "app/automation/ComTypes.h"
#include "core/foundation/base/GuardedObject.h"
#include "core/foundation/base/String.h"

#include <atomic>

namespace korr {

// {7F3C9A2E-5B1D-4E8A-9C64-2D0B7E51A9F3}
inline constexpr Guid IID_ITXv4Application{
    0x7F3C9A2E, 0x5B1D, 0x4E8A, {0x9C, 0x64, 0x2D, 0x0B, 0x7E, 0x51, 0xA9, 0xF3}};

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

// The process-wide last error text.
String comLastErrorString();
void setComLastErrorString(const String& text);

} // namespace korr
