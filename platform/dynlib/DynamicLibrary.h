#pragma once
// Stands in for LoadLibraryW, GetProcAddress and FreeLibrary: shared objects
// opened with dlopen under their Linux names. Failures set the thread's last
// error (platform/errors) to ERROR_MOD_NOT_FOUND or ERROR_PROC_NOT_FOUND.
#include <string>
#include <vector>

namespace korr::platform {

constexpr unsigned kErrorModNotFound = 126;
constexpr unsigned kErrorProcNotFound = 127;

// The library's handle, or null when it cannot be loaded.
void* loadLibrary(const std::string& name);
// The address of an exported symbol, or null.
void* librarySymbol(void* library, const char* name);
void freeLibrary(void* library);
// The address of a symbol exported by any object already loaded into the
// process (the program and the libraries it was linked with or loaded, in
// the loader's order: dlsym of RTLD_DEFAULT), or null. Nothing is loaded.
void* processSymbol(const char* name);

// dlerror()'s text for the last failure of this thread (empty when none).
std::string libraryErrorText();

// Looks up `name` into a function pointer; false when it is missing.
template <class F>
bool bindSymbol(void* library, const char* name, F& function)
{
    function = reinterpret_cast<F>(librarySymbol(library, name));
    return function != nullptr;
}

// The files of the shared objects loaded into the process (the program
// first), in the loader's order; objects without a file name are left out.
std::vector<std::string> loadedModulePaths();

} // namespace korr::platform
