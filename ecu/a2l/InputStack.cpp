/*
 * Keeps the open sources as frames and adds up includes and bytes; abandon() drops frames but
 * leaves both totals.
 */
#include "ecu/a2l/InputStack.h"

#include "ecu/a2l/SourceSet.h"

namespace A2L {

InputStack::InputStack(SourceSet& sources) : sources_(&sources)
{
    if (sources.count()) {
        const Source* main = sources.at(0);
        frames_.push_back({main, main->begin(), main->end()});
        bytesOpened_ = main->size();
    }
}

void InputStack::push(const Source* source)
{
    frames_.push_back({source, source->begin(), source->end()});
    ++includesOpened_;
    bytesOpened_ += source->size();
}

bool InputStack::isOpen(const Source* source) const
{
    for (const Frame& f : frames_)
        if (f.source == source)
            return true;
    return false;
}

void InputStack::abandon()
{
    if (frames_.empty())
        return;
    // Copied out first because assign() replaces the elements it would refer to. With cur == end
    // the remaining frame counts as exhausted.
    Frame bottom = frames_.front();
    bottom.cur = bottom.end;
    frames_.assign(1, bottom);
}

} // namespace A2L
