#pragma once
// What the server's objects share in their member tables: an
// ITXv4FileOptions argument, a text argument that may be null, and a made
// object handed to the caller as the dispatch result.
#include "app/automation/ComInterfaces.h"
#include "app/scripting/AutomationVariant.h"
#include "core/foundation/base/String.h"

namespace korr::automation {

// The file options an interface argument designates, with a reference for
// the holder; none for no object or one of another kind.
class FileOptionsArgument
{
public:
    explicit FileOptionsArgument(const Variant& value)
    {
        const Variant* v = value.dereferenced();
        ComUnknown* object = nullptr;
        if (v && v->vt == VT_DISPATCH)
            object = v->pdispVal;
        else if (v && v->vt == VT_UNKNOWN)
            object = v->punkVal;
        void* found = nullptr;
        if (object && succeeded(object->QueryInterface(ITXv4FileOptions::iid, &found)))
            options_ = static_cast<ITXv4FileOptions*>(found);
    }
    ~FileOptionsArgument()
    {
        if (options_)
            options_->Release();
    }
    FileOptionsArgument(const FileOptionsArgument&) = delete;
    FileOptionsArgument& operator=(const FileOptionsArgument&) = delete;

    ITXv4FileOptions* get() const { return options_; }

private:
    ITXv4FileOptions* options_ = nullptr;
};

// The text of a BSTR argument, or null for the null BSTR (and any other
// type).
inline const String* nullableText(const Variant& value)
{
    const Variant* v = value.dereferenced();
    if (!v || v->vt != VT_BSTR || v->bstrNull)
        return nullptr;
    return &v->bstrVal;
}

// Hands `made` (one reference, or null) to the caller as the result when
// the call succeeded, and lets the reference go. `made` is taken by
// reference, so that it is read only after the call that fills it has run,
// whatever order the arguments are evaluated in.
template <class T>
HRESULT dispatchResult(HRESULT hr, T*& made, Variant& out)
{
    if (made) {
        if (succeeded(hr))
            out = Variant::ofDispatch(made);
        made->Release();
    }
    return hr;
}

} // namespace korr::automation
