#include "platform/dynlib/LibraryBinder.h"

namespace korr::platform {

LibraryBinder::LibraryBinder(std::initializer_list<const char*> names)
{
    for (const char* name : names) {
        library_ = loadLibrary(name);
        if (library_)
            break;
    }
}

LibraryBinder::~LibraryBinder()
{
    if (!kept_)
        freeLibrary(library_);
}

bool LibraryBinder::keep()
{
    const bool complete = library_ && complete_;
    kept_ = kept_ || complete;
    complete_ = true;
    return complete;
}

} // namespace korr::platform
