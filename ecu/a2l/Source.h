#pragma once
// One loaded A2L source: its name (UTF-8, as used to open it) and its whole
// text converted to UTF-8 in one block that never moves, so token views into
// it stay valid while the source lives. Every source also has a base in the
// source set's position space (see SourceSet), which lets tokens refer to
// text by a 32-bit position. The table of line starts is built on first use.
// Not thread-safe.
#include "ecu/a2l/LargeArray.h"
#include "ecu/a2l/Report.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace A2L {

class Source
{
public:
    Source(std::string name, LargeArray<char> text, std::uint32_t size, std::uint32_t base)
        : name_(std::move(name)), text_(std::move(text)), size_(size), base_(base)
    {}
    Source(const Source&) = delete;
    Source& operator=(const Source&) = delete;

    const std::string& name() const { return name_; }
    std::string_view text() const { return {text_.get(), size_}; }
    const char* begin() const { return text_.get(); }
    const char* end() const { return text_.get() + size_; }
    // First position of the text in the source set's position space.
    std::uint32_t base() const { return base_; }
    std::uint32_t size() const { return size_; }
    bool contains(const char* p) const { return p >= begin() && p <= end(); }

    // Line (from 1) and byte column (from 1) of a byte offset of the text.
    void lineAndColumn(std::uint32_t offset, int& line, int& column) const;
    // The line (from 1) of a byte offset, searched from the line index in
    // `hint` outwards and leaving the answer's index there: a caller that
    // asks for offsets in text order finds each in a step or two.
    int lineAt(std::uint32_t offset, std::size_t& hint) const;
    // Line and column as above, the line searched as lineAt() does.
    void lineAndColumn(std::uint32_t offset, int& line, int& column, std::size_t& hint) const;
    // Goes on making the table of line starts over about `bytes` more of
    // the text (a reader with time to spare); true once it covers the text.
    bool indexLines(std::size_t bytes) const;

private:
    std::string name_;
    LargeArray<char> text_;
    std::uint32_t size_;
    std::uint32_t base_;
    const std::vector<std::uint32_t>& lineStarts() const;

    mutable std::vector<std::uint32_t> lineStarts_;
    // The table covers the text before this offset.
    mutable std::uint32_t linesIndexed_ = 0;
    mutable bool linesComplete_ = false;
};

} // namespace A2L
