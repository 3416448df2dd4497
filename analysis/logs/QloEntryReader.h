#pragma once
// Sequential reads of one compound-file entry through 4096-byte pages, so a
// run of small reads touches the compound file once per page.
#include "core/foundation/base/String.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <type_traits>

namespace korr {
class CompoundFileReader;
} // namespace korr

namespace lumo {

class QloEntryReader
{
public:
    static constexpr std::size_t kPageSize = 4096;

    QloEntryReader();
    // Reads `entry` (owned by its compound file) from position 0.
    explicit QloEntryReader(korr::CompoundFileReader* entry);
    QloEntryReader(const QloEntryReader&) = delete;
    QloEntryReader& operator=(const QloEntryReader&) = delete;
    ~QloEntryReader();

    // Another entry (or none), from position 0.
    void attach(korr::CompoundFileReader* entry);
    korr::CompoundFileReader* entry() const { return entry_; }

    // Copies n bytes and advances; false when fewer than n bytes are left or
    // the entry's chain ends first (the position is then unspecified). n = 0
    // succeeds at once.
    bool read(void* destination, std::size_t n);
    // An unsigned or signed little-endian integer of sizeof(T) bytes.
    template <class T>
    bool read(T& value)
    {
        static_assert(std::is_integral_v<T>);
        unsigned char bytes[sizeof(T)];
        if (!read(bytes, sizeof bytes))
            return false;
        std::memcpy(&value, bytes, sizeof bytes);
        return true;
    }
    // Positions up to the length; beyond it fails and changes nothing.
    bool seek(std::uint64_t position);
    std::uint64_t position() const { return position_; }
    std::uint64_t length() const;
    std::uint64_t left() const { return length() - position_; }

    // The bytes from the position that lie in one page (loading it), without
    // advancing; 0 at the end or when the page does not load.
    std::size_t peek(const std::uint8_t*& data);
    // Advances over bytes peek() showed.
    void skip(std::size_t n) { position_ += n; }

    // A u32 count N and N UTF-16LE code units. A count larger than the bytes
    // left fails before anything is allocated; on failure `out` is unchanged.
    bool readString(korr::String& out);

private:
    bool loadPage();

    korr::CompoundFileReader* entry_ = nullptr;
    std::uint64_t position_ = 0;
    std::unique_ptr<std::uint8_t[]> page_;
    std::uint64_t pageStart_ = 0;
    std::size_t pageValid_ = 0; // 0: the page must be loaded
};

} // namespace lumo
