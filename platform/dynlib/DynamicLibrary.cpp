#include "platform/dynlib/DynamicLibrary.h"

#include "platform/errors/WinError.h"

#include <dlfcn.h>

namespace korr::platform {
namespace {

thread_local std::string lastText;

void remember(unsigned code)
{
    const char* text = dlerror();
    lastText = text ? text : "";
    setLastError(code);
}

} // namespace

void* loadLibrary(const std::string& name)
{
    void* handle = dlopen(name.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle)
        remember(kErrorModNotFound);
    return handle;
}

void* librarySymbol(void* library, const char* name)
{
    if (!library || !name)
        return nullptr;
    dlerror();
    void* address = dlsym(library, name);
    if (!address)
        remember(kErrorProcNotFound);
    return address;
}

void freeLibrary(void* library)
{
    if (library)
        dlclose(library);
}

std::string libraryErrorText()
{
    return lastText;
}

} // namespace korr::platform
