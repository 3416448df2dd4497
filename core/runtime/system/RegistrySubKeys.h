#pragma once
// The direct sub-keys of an open registry key, by name, in the store's
// enumeration order:
//
//   for (const String& name : RegistrySubKeys(key)) ...
//
// The iterator sizes its name buffer from the key's longest sub-key name
// (regQueryInfoKey) and enumerates from index 0 upward (regEnumKey); a key
// without sub-keys, one it cannot query, or the first failing enumeration
// ends the iteration. Two iterators are equal when they hold the same key
// handle, index and name (every ended iterator of a key equals end()). The
// key must outlive its iterators; it belongs to one thread.
#include "core/foundation/base/String.h"
#include "core/runtime/system/RegistryKey.h"

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <vector>

namespace korr {

class RegistrySubKeyIterator
{
public:
    using iterator_category = std::input_iterator_tag;
    using value_type = String;
    using difference_type = std::ptrdiff_t;
    using pointer = const String*;
    using reference = const String&;

    // The end of the iteration over `handle`.
    explicit RegistrySubKeyIterator(registry::Handle handle = 0) : handle_(handle) {}
    // The first sub-key of `handle` (the end when there is none).
    static RegistrySubKeyIterator first(registry::Handle handle);

    reference operator*() const { return name_; }
    pointer operator->() const { return &name_; }
    RegistrySubKeyIterator& operator++();

    bool operator==(const RegistrySubKeyIterator& other) const
    {
        return handle_ == other.handle_ && index_ == other.index_ && name_ == other.name_;
    }

    std::uint32_t index() const { return index_; }

private:
    // Reads the name at index_, or ends the iteration.
    void read();
    void end();

    static constexpr std::uint32_t kEnded = 0xFFFFFFFFu;

    registry::Handle handle_ = 0;
    std::uint32_t index_ = kEnded;
    String name_;
    std::vector<wchar_t> buffer_;
};

class RegistrySubKeys
{
public:
    explicit RegistrySubKeys(const RegistryKey& key) : handle_(key.handle()) {}
    RegistrySubKeyIterator begin() const { return RegistrySubKeyIterator::first(handle_); }
    RegistrySubKeyIterator end() const { return RegistrySubKeyIterator(handle_); }

private:
    registry::Handle handle_;
};

} // namespace korr
