/*
 * Keeps the application object's lifetime: each interface granted by QueryInterface costs the
 * client one Release, and the Release that reaches zero deletes the object and lowers the live
 * count.
 */
#include "app/automation/ComApplication.h"

#include "gui/windows/AppMessageBox.h"

namespace korr {
namespace {

std::atomic<int> liveObjects{0};

} // namespace

ComApplication::ComApplication()
{
    liveObjects.fetch_add(1);
}

ComApplication::~ComApplication()
{
    liveObjects.fetch_sub(1);
}

HRESULT ComApplication::QueryInterface(const Guid& iid, void** result)
{
    if (!result)
        return E_POINTER;
    if (iid == IID_IUnknown || iid == IID_IDispatch || iid == IID_ITXv4Application) {
        *result = static_cast<ComUnknown*>(this);
        AddRef();
        return S_OK;
    }
    *result = nullptr;
    return E_NOINTERFACE;
}

std::uint32_t ComApplication::AddRef()
{
    return references_.fetch_add(1) + 1;
}

std::uint32_t ComApplication::Release()
{
    // fetch_sub answers the count before the subtraction, so a last reference of 1 gives left 0.
    const std::uint32_t left = references_.fetch_sub(1) - 1;
    if (left == 0)
        delete this;
    return left;
}

String ComApplication::get_LastErrorString() const
{
    return korr::lastMessage();
}

int ComApplication::liveCount()
{
    return liveObjects.load();
}

} // namespace korr
