#include "platform/vector/XlDriver.h"

#include <mutex>

namespace korr::platform::vector {
namespace {

// The process-wide slot: the table and whether its driver opened. At exit an
// open driver is closed.
struct Slot
{
    std::mutex lock;
    const XlDriverFunctions* table = nullptr;
    bool open = false;

    void close()
    {
        if (open && table && table->closeDriver)
            table->closeDriver();
        open = false;
        table = nullptr;
    }
    ~Slot() { close(); }
};

Slot& slot()
{
    static Slot s;
    return s;
}

// Installs and probes a table; answers the one before.
const XlDriverFunctions* install(const XlDriverFunctions* table)
{
    Slot& s = slot();
    std::lock_guard<std::mutex> guard(s.lock);
    const XlDriverFunctions* previous = s.table;
    s.close();
    s.table = table;
    s.open = table && table->openDriver && table->openDriver() == XL_SUCCESS;
    return previous;
}

} // namespace

const XlDriverFunctions* xlDriver()
{
    Slot& s = slot();
    std::lock_guard<std::mutex> guard(s.lock);
    return s.open ? s.table : nullptr;
}

bool xlDriverOpen()
{
    return xlDriver() != nullptr;
}

XlDriverScope::XlDriverScope(const XlDriverFunctions* table) : previous_(install(table)) {}

XlDriverScope::~XlDriverScope()
{
    install(previous_);
}

} // namespace korr::platform::vector
