#pragma once
// txcore::DockLayoutPass: one layout pass, the outermost arrange or layout
// of a sizer and everything it reaches. A sizer places its children and
// then lays each of them out, so a child sizer is arranged twice in the same
// rectangle within one pass, and nested sizers would repeat their subtrees
// twice per level; a sizer that finds itself already arranged in the running
// pass, in the same rectangle and mode and with nothing of its own changed,
// does not arrange again. Nothing is kept from one pass to the next: every
// layout reads the tree afresh.
//
// Main thread only, like the component tree.
#include <cstdint>

namespace txcore {

class DockLayoutPass
{
public:
    DockLayoutPass();
    ~DockLayoutPass();
    DockLayoutPass(const DockLayoutPass&) = delete;
    DockLayoutPass& operator=(const DockLayoutPass&) = delete;

    // The running pass; outside any pass, the last one that ran.
    static std::uint64_t currentId();
    std::uint64_t id() const { return currentId(); }
};

} // namespace txcore
