#pragma once
// The ordered list of loaded A2L sources (the main file and its includes),
// found by exact, case-sensitive name. Sources stay loaded until clear(), so
// token views into them stay valid.
//
// Loading reads the whole file and chooses its encoding by byte-order mark
// (UTF-32 BE/LE, UTF-16 BE/LE, UTF-8; no mark means ISO-8859-1); the text is
// kept as UTF-8. Codes: 0 success, 3000 the file cannot be opened (or is not a
// regular file, or file access is switched off), 3001 reading failed or the
// set would exceed its size bound. Encoding problems raise A2L::EncodingError.
//
// Every source owns a range of a 32-bit position space (its base, then one
// position per byte and one for its end, then a gap), so a token can name its
// text by position alone. The set's total text is bounded (1 GiB by default)
// to keep positions and memory in range. Not thread-safe.
#include "ecu/a2l/Report.h"
#include "ecu/a2l/Source.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace A2L {

class SourceSet
{
public:
    static constexpr std::uint64_t kDefaultMaxTotalBytes = std::uint64_t(1) << 30;
    static constexpr std::uint32_t kNoPosition = 0xFFFFFFFFu;

    struct LoadResult
    {
        Source* source = nullptr;
        int code = 0;
    };

    SourceSet() = default;
    SourceSet(const SourceSet&) = delete;
    SourceSet& operator=(const SourceSet&) = delete;

    // A name already loaded gives that source without reading again.
    LoadResult loadFile(const std::string& name);
    // The bytes are taken as UTF-8, as they are (no byte-order mark handling).
    LoadResult loadMemory(const std::string& name, const char* bytes, std::size_t size);
    // A source named "string" holding the text (used to check identifiers).
    Source* addString(const std::string& text);

    Source* find(const std::string& name) const;
    void clear();
    std::size_t count() const { return sources_.size(); }
    Source* at(std::size_t i) const { return sources_[i].get(); }

    // The source whose range (its text and its end) holds the position or
    // pointer; null when none does.
    [[gnu::always_inline]] const Source* sourceAt(std::uint32_t position) const
    {
        // Inline: the source of the last look-up, which holds nearly every
        // position a parse asks for.
        if (lastHit_ < sources_.size()) {
            const Source* s = sources_[lastHit_].get();
            if (position >= s->base() && position - s->base() <= s->size())
                return s;
        }
        return sourceAtSlow(position);
    }
    const Source* sourceContaining(const char* p) const;
    // Position of a pointer into a source's text (kNoPosition when in none).
    std::uint32_t positionOf(const char* p) const;
    // Pointer of a position (null when in no source).
    [[gnu::always_inline]] const char* pointerAt(std::uint32_t position) const
    {
        const Source* s = sourceAt(position);
        return s ? s->begin() + (position - s->base()) : nullptr;
    }

    // File, line and column of a text position; an empty file name with line 0
    // and column 0 when no source holds it.
    Location location(const char* p) const;
    Location locationAt(std::uint32_t position) const;
    // The same for a caller that asks for positions mostly in text order:
    // the line is searched from the one found last in the same source.
    Location locationAt(std::uint32_t position, LocationHint& hint) const;

    // Bound on the total text of the set (tests lower it).
    void setMaxTotalBytes(std::uint64_t bytes) { maxTotalBytes_ = bytes; }
    std::uint64_t maxTotalBytes() const { return maxTotalBytes_; }
    std::uint64_t totalBytes() const { return totalBytes_; }
    // When off, loadFile never touches the file system and answers 3000
    // (used where input must not reach files, such as fuzzing).
    void setFileAccess(bool allowed) { fileAccess_ = allowed; }
    // Called by loadFile with each file's name and bytes exactly as read,
    // before they are decoded (so a caller can digest what was parsed
    // without reading the file again). Null: none.
    using RawBytesObserver =
        std::function<void(const std::string& name, const char* bytes, std::size_t size)>;
    void setRawBytesObserver(RawBytesObserver observer) { rawBytesObserver_ = std::move(observer); }

    // The name an include path stands for, relative to the name of the source
    // that holds the include. A path starting with two backslashes or holding
    // a ':' before its first backslash is used unchanged; otherwise the
    // directory of the including name and the path are split on both "\" and
    // "/", "." parts dropped, ".." parts remove a directory part (never a
    // drive such as "C:"), and the parts joined with "/"; a directory or path
    // that starts with "/" stays absolute.
    static std::string resolveInclude(const std::string& includingName, const std::string& path);

private:
    const Source* sourceAtSlow(std::uint32_t position) const;
    LoadResult add(const std::string& name, LargeArray<char> text, std::size_t size);

    std::vector<std::unique_ptr<Source>> sources_;
    std::uint64_t nextBase_ = 0;
    std::uint64_t totalBytes_ = 0;
    std::uint64_t maxTotalBytes_ = kDefaultMaxTotalBytes;
    bool fileAccess_ = true;
    RawBytesObserver rawBytesObserver_;
    mutable std::size_t lastHit_ = 0;
};

} // namespace A2L
