/*
 * Owns one library handle: load frees the previous library before it tries the new one, so a
 * failed load leaves the handler with none.
 */
#include "core/runtime/system/DllHandler.h"

#include "platform/dynlib/DynamicLibrary.h"

namespace korr {

DllHandler::~DllHandler()
{
    free();
}

bool DllHandler::load(const String& name)
{
    free();
    handle_ = platform::loadLibrary(name.toUtf8());
    return handle_ != nullptr;
}

void* DllHandler::symbol(const char* name) const
{
    return platform::librarySymbol(handle_, name);
}

void DllHandler::free()
{
    if (handle_) {
        platform::freeLibrary(handle_);
        handle_ = nullptr;
    }
}

} // namespace korr
