#pragma once
// The style keys of layout style sheets and the table that finds them.
//
// StyleKeyTable is a hash table of exactly 1024 buckets, each a singly linked
// chain; a key's bucket is the low 10 bits of the XXH32 hash (seed 0) of its
// bytes. Entries never move, so pointers to their values stay valid until
// clear() or the table's end.
//
// styleKeys() is the process-wide registry, made on first use (thread-safe
// static initialisation) with the twelve predefined keys; it never shrinks.
// Lookups and additions after that belong to the main thread.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

namespace korr::gui::wx {

// How a key's text is read: 0 plain text, 2 a length, 3 a factor.
enum class StyleKeyKind : int
{
    Text = 0,
    Length = 2,
    Factor = 3,
};

struct StyleKey
{
    std::string name; // UTF-8
    StyleKeyKind kind = StyleKeyKind::Text;

    bool parsesNumber() const
    {
        return kind == StyleKeyKind::Length || kind == StyleKeyKind::Factor;
    }
};

class StyleKeyTable
{
public:
    static constexpr std::size_t bucketCount = 1024;

    StyleKeyTable();
    ~StyleKeyTable();
    StyleKeyTable(const StyleKeyTable&) = delete;
    StyleKeyTable& operator=(const StyleKeyTable&) = delete;

    static std::size_t bucketOf(std::string_view key);

    // The entry's value and true when the key is new; the existing value and
    // false when an equal key (same bytes) is already there.
    std::pair<StyleKey*, bool> insert(std::string_view key, const StyleKey& value);
    // Null for an empty range or a key not in the table.
    StyleKey* find(const char* first, const char* last) const;
    StyleKey* find(std::string_view key) const { return find(key.data(), key.data() + key.size()); }
    void clear();
    std::size_t size() const { return count_; }

private:
    struct Entry;
    Entry** buckets_;
    std::size_t count_ = 0;
};

// The registry with the predefined keys.
StyleKeyTable& styleKeys();
// The registered key of that name, or null.
const StyleKey* findStyleKey(std::string_view name);
// The registered key of that name, added as plain text when unknown.
const StyleKey* registerStyleKey(std::string_view name);

} // namespace korr::gui::wx
