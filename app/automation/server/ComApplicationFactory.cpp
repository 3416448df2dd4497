/*
 * Serves the process's one application object through a static class factory, and keeps a table of
 * class factories keyed by cookie. A create request is answered by the live object if there is
 * one; otherwise a new object is made, remembered through a guarded pointer and handed over by
 * reference count. ComClassRegistration enters the static factory in the table and holds the
 * cookie until it revokes the entry, at the latest when it is destroyed.
 */
#include "app/automation/server/ComApplicationFactory.h"

#include "app/automation/TypeCatalogue.h"

#include <new>

namespace korr {

HRESULT ComApplicationFactory::QueryInterface(const Guid& iid, void** result)
{
    if (!result)
        return E_POINTER;
    if (iid == IID_IUnknown || iid == IID_IClassFactory) {
        *result = static_cast<ComClassFactoryBase*>(this);
        AddRef();
        return S_OK;
    }
    *result = nullptr;
    return E_NOINTERFACE;
}

std::uint32_t ComApplicationFactory::AddRef()
{
    return std::uint32_t(references_.fetch_add(1, std::memory_order_relaxed) + 1);
}

std::uint32_t ComApplicationFactory::Release()
{
    // The exchange is tried only above 1: from 3 it stores 2 and returns 2, while at 1 nothing is
    // stored and 1 is returned. A failed exchange reloads count, which is then tested again.
    std::int32_t count = references_.load(std::memory_order_relaxed);
    while (count > 1 && !references_.compare_exchange_weak(count, count - 1,
                                                           std::memory_order_acq_rel))
        ;
    return std::uint32_t(count > 1 ? count - 1 : count);
}

HRESULT ComApplicationFactory::CreateInstance(ComUnknown* outer, const Guid& iid, void** result)
{
    // Cleared before the refusals below, so that a refused aggregation or a failed allocation also
    // leaves the caller a null pointer.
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
        // The caller's reference has to be taken before the creation reference is dropped, or the
        // object could be gone before it is handed over.
        const HRESULT hr = made->QueryInterface(iid, result);
        made->Release();
        return hr;
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    } catch (...) {
        return E_UNEXPECTED;
    }
}

HRESULT ComApplicationFactory::LockServer(bool lock)
{
    if (lock) {
        locks_.fetch_add(1);
        return S_OK;
    }
    std::int32_t count = locks_.load();
    // The zero test is repeated for each attempt: of two unlocks racing at a count of 1, one gets
    // S_OK and the other E_FAIL.
    do {
        if (count == 0)
            return E_FAIL;
    } while (!locks_.compare_exchange_weak(count, count - 1));
    return S_OK;
}

ComApplicationFactory& ComApplicationFactory::instance()
{
    static ComApplicationFactory factory;
    return factory;
}

HRESULT ComClassObjects::registerClassObject(const Guid& clsid, ComClassFactoryBase* factory,
                                             std::uint32_t context, std::uint32_t flags,
                                             std::uint32_t* cookie)
{
    if (cookie)
        *cookie = 0;
    if (!factory || !cookie)
        return E_INVALIDARG;
    // Cookies start at 1, so the 0 stored above marks a failed registration.
    const std::uint32_t given = next_++;
    entries_.emplace(given, Entry{clsid, factory, context, flags});
    *cookie = given;
    return S_OK;
}

HRESULT ComClassObjects::revokeClassObject(std::uint32_t cookie)
{
    return entries_.erase(cookie) ? S_OK : E_INVALIDARG;
}

ComClassFactoryBase* ComClassObjects::find(const Guid& clsid) const
{
    // The map runs in cookie order, so of two entries for one class id the earlier registration is
    // found.
    for (const auto& [cookie, entry] : entries_)
        if (entry.clsid == clsid)
            return entry.factory;
    return nullptr;
}

HRESULT ComClassRegistration::registerApplication()
{
    if (registered_)
        return S_OK;
    std::uint32_t cookie = 0;
    const HRESULT hr = table_.registerClassObject(
        CLSID_Application, &ComApplicationFactory::instance(),
        CLSCTX_INPROC_SERVER | CLSCTX_LOCAL_SERVER | CLSCTX_REMOTE_SERVER, REGCLS_MULTIPLEUSE,
        &cookie);
    registered_ = succeeded(hr);
    cookie_ = registered_ ? cookie : 0;
    return hr;
}

HRESULT ComClassRegistration::revoke()
{
    if (!registered_)
        return S_OK;
    const HRESULT hr = table_.revokeClassObject(cookie_);
    // Cleared whatever the table answered, so a second call, such as the destructor's, does
    // nothing.
    registered_ = false;
    cookie_ = 0;
    return hr;
}

} // namespace korr
