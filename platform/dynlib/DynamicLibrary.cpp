#include "platform/dynlib/DynamicLibrary.h"

#include "platform/errors/WinError.h"

#include <dlfcn.h>
#include <link.h>

#include <climits>
#include <unistd.h>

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

void* processSymbol(const char* name)
{
    if (!name)
        return nullptr;
    dlerror();
    void* address = dlsym(RTLD_DEFAULT, name);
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

std::vector<std::string> loadedModulePaths()
{
    std::vector<std::string> paths;
    // The program itself has an empty name in the loader's list.
    char self[PATH_MAX];
    const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    if (n > 0)
        paths.emplace_back(self, std::size_t(n));
    dl_iterate_phdr(
        [](dl_phdr_info* info, std::size_t, void* data) {
            if (info->dlpi_name && info->dlpi_name[0])
                static_cast<std::vector<std::string>*>(data)->emplace_back(info->dlpi_name);
            return 0;
        },
        &paths);
    return paths;
}

} // namespace korr::platform
