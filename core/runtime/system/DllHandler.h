#pragma once
// The owner of one library loaded at run time (a vendor driver, a system
// service that may be missing): freed when the owner ends.
#include "core/foundation/base/String.h"

namespace korr {

class DllHandler
{
public:
    DllHandler() = default;
    virtual ~DllHandler();
    DllHandler(const DllHandler&) = delete;
    DllHandler& operator=(const DllHandler&) = delete;

    // Loads the library by its file name (freeing one loaded before); false
    // when it cannot be loaded (last error set).
    bool load(const String& name);
    // The address of an exported function, or null.
    void* symbol(const char* name) const;
    void free();
    void* handle() const { return handle_; }

private:
    void* handle_ = nullptr;
};

} // namespace korr
