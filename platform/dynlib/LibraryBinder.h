#pragma once
// Binds the functions of a vendor library into a table of pointers: opens the
// first of the library's Linux names that loads, looks each function up by
// name, and keeps the library open for the life of the process once a group
// of functions is complete; a library that lacks one of its first group is
// closed again. Failures leave the thread's last error as loadLibrary and
// librarySymbol set it. Not thread-safe: a FunctionTable loader runs it once.
#include "platform/dynlib/DynamicLibrary.h"

#include <initializer_list>

namespace korr::platform {

class LibraryBinder
{
public:
    // Opens the first of `names` that loads.
    explicit LibraryBinder(std::initializer_list<const char*> names);
    // Closes the library unless keep() kept it.
    ~LibraryBinder();
    LibraryBinder(const LibraryBinder&) = delete;
    LibraryBinder& operator=(const LibraryBinder&) = delete;

    // Looks `name` up into `function`; a missing library or symbol leaves it
    // null and makes the current group incomplete.
    template <class F>
    void bind(const char* name, F& function)
    {
        if (!bindSymbol(library_, name, function))
            complete_ = false;
    }

    // Ends a group of functions: true when the library loaded and every
    // function of the group was found, and then the library stays open for
    // good. The next group starts afresh.
    bool keep();

private:
    void* library_ = nullptr;
    bool kept_ = false;
    bool complete_ = true;
};

} // namespace korr::platform
