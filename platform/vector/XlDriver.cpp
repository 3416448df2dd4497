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

void setXlDriver(const XlDriverFunctions* table)
{
    Slot& s = slot();
    std::lock_guard<std::mutex> guard(s.lock);
    s.close();
    s.table = table;
    s.open = table && table->openDriver && table->openDriver() == XL_SUCCESS;
}

} // namespace korr::platform::vector
