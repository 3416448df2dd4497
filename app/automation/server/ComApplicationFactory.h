#pragma once
// The class factory of the automation object, and its base. One global
// factory hands out the process's one ComApplication while it lives: every
// client and the program itself share it; once the last reference went, the
// next request makes a new one. Aggregation is refused.
//
// Main thread (the server's apartment).
#include "app/automation/server/ComApplication.h"
#include "app/scripting/ComTypes.h"
#include "core/foundation/base/GuardedObject.h"

namespace korr {

class ComClassFactoryBase
{
public:
    virtual ~ComClassFactoryBase() = default;
    // With an outer object: CLASS_E_NOAGGREGATION and nothing made. Else
    // the requested interface of the object in *result (null on failure).
    virtual HRESULT CreateInstance(ComUnknown* outer, const Guid& iid, void** result) = 0;
};

class ComApplicationFactory : public ComClassFactoryBase
{
public:
    // The live object, or a new one, asked for `iid`. E_OUTOFMEMORY when it
    // cannot be made, E_UNEXPECTED for any other exception, E_NOINTERFACE
    // for an interface it does not have (a new object then goes again).
    HRESULT CreateInstance(ComUnknown* outer, const Guid& iid, void** result) override;

    // The global factory.
    static ComApplicationFactory& instance();

private:
    GuardedPtr<ComApplication> live_;
};

} // namespace korr
