#pragma once
// The stack of open sources of one lexer run: the main source at the bottom,
// one frame per open /include above it. A frame reads its source's text from
// `cur` to `end`. The stack also counts what the includes opened, so that a
// file cannot include itself, nest includes without end or multiply its text
// beyond the source set's bound. Lives for one parse; not thread-safe.
#include "ecu/a2l/Source.h"

#include <cstdint>
#include <vector>

namespace A2L {

class SourceSet;

class InputStack
{
public:
    static constexpr int kMaxIncludeDepth = 16;
    static constexpr int kMaxIncludes = 1000;

    struct Frame
    {
        const Source* source = nullptr;
        const char* cur = nullptr;
        const char* end = nullptr;
        bool exhausted() const { return cur >= end; }
    };

    // One frame over the first (main) source of the set; none when the set
    // is empty.
    explicit InputStack(SourceSet& sources);

    SourceSet& sources() const { return *sources_; }
    std::vector<Frame>& frames() { return frames_; }
    const std::vector<Frame>& frames() const { return frames_; }
    Frame& top() { return frames_.back(); }
    bool empty() const { return frames_.empty(); }

    void push(const Source* source);
    // True when the source is open on the stack (an include cycle).
    bool isOpen(const Source* source) const;
    // Cuts the stack back to one frame, a copy of the bottom frame at its end.
    void abandon();

    int includesOpened() const { return includesOpened_; }
    std::uint64_t bytesOpened() const { return bytesOpened_; }

private:
    SourceSet* sources_;
    std::vector<Frame> frames_;
    int includesOpened_ = 0;
    std::uint64_t bytesOpened_ = 0;
};

} // namespace A2L
