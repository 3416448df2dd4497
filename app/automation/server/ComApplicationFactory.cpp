#include "app/automation/server/ComApplicationFactory.h"

#include <new>

namespace korr {

HRESULT ComApplicationFactory::CreateInstance(ComUnknown* outer, const Guid& iid, void** result)
{
    if (result)
        *result = nullptr;
    if (outer)
        return CLASS_E_NOAGGREGATION;
    if (!result)
        return E_POINTER;
    try {
        if (ComApplication* live = live_.get())
            return live->QueryInterface(iid, result);
        ComApplication* made = new ComApplication;
        try {
            // Binding the weak reference allocates: a failure there must not
            // leave the new object alive with no one holding it.
            live_ = made;
        } catch (...) {
            made->Release();
            throw;
        }
        const HRESULT hr = made->QueryInterface(iid, result);
        made->Release();
        return hr;
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    } catch (...) {
        return E_UNEXPECTED;
    }
}

ComApplicationFactory& ComApplicationFactory::instance()
{
    static ComApplicationFactory factory;
    return factory;
}

} // namespace korr
