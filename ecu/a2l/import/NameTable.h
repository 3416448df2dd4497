#pragma once
// vellora::NameTable: the A2L import's table from names to values. Its
// entries keep the order they were added in and stay where they are while
// the table grows; the look-up is one open-addressed array of slots, each
// holding a part of its name's hash and the entry's number, so a search
// reads one slot and, when the hash part matches, one entry. The names
// are views: what they point into must outlive the table. The hash reads
// every byte of a name (A2L names share long beginnings and endings) and
// is seeded once per process, so a file cannot pick names that collide.
// Single-threaded.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <deque>
#include <string_view>
#include <utility>
#include <vector>

namespace vellora {

namespace name_table_detail {
// The seed of every table's hash, made once.
std::uint64_t hashSeed();
} // namespace name_table_detail

// The hash of a name.
inline std::uint64_t hashName(std::string_view name)
{
    static const std::uint64_t seed = name_table_detail::hashSeed();
    const char* p = name.data();
    const std::size_t length = name.size();
    std::size_t n = length;
    std::uint64_t h = seed ^ (length * 0x9E3779B97F4A7C15ull);
    for (; n >= 8; p += 8, n -= 8) {
        std::uint64_t word;
        std::memcpy(&word, p, 8);
        h = (h ^ word) * 0xFF51AFD7ED558CCDull;
        h ^= h >> 32;
    }
    if (n) {
        // The last bytes in whole loads, never byte by byte: the last eight
        // of the name (overlapping bytes already read) or, for a name
        // shorter than eight, its first and last four or its first, middle
        // and last byte. Every byte is read; the length is in the seed.
        std::uint64_t word;
        if (length >= 8) {
            std::memcpy(&word, p + n - 8, 8);
        } else if (n >= 4) {
            std::uint32_t first;
            std::uint32_t last;
            std::memcpy(&first, p, 4);
            std::memcpy(&last, p + n - 4, 4);
            word = (std::uint64_t(first) << 32) | last;
        } else {
            word = (std::uint64_t(static_cast<unsigned char>(p[0])) << 16) |
                   (std::uint64_t(static_cast<unsigned char>(p[n / 2])) << 8) |
                   static_cast<unsigned char>(p[n - 1]);
        }
        h = (h ^ word) * 0xC4CEB9FE1A85EC53ull;
    }
    h ^= h >> 33;
    h *= 0xFF51AFD7ED558CCDull;
    h ^= h >> 29;
    return h;
}

template <class V>
class NameTable
{
public:
    struct Entry
    {
        std::string_view name;
        V value;
    };

    NameTable() = default;
    NameTable(const NameTable&) = delete;
    NameTable& operator=(const NameTable&) = delete;

    // Room for `count` entries without growing the slots.
    void reserve(std::size_t count)
    {
        if (count > entries_.size())
            growTo(count);
    }

    // The entry of that name, or null; `hash` is hashName(name).
    Entry* find(std::string_view name) { return find(name, hashName(name)); }
    Entry* find(std::string_view name, std::uint64_t hash)
    {
        if (slots_.empty())
            return nullptr;
        const std::uint32_t tag = tagOf(hash);
        for (std::size_t i = hash & mask_;; i = (i + 1) & mask_) {
            const std::uint64_t slot = slots_[i];
            if (slot == 0)
                return nullptr;
            if (std::uint32_t(slot >> 32) == tag) {
                Entry& entry = entries_[std::size_t(std::uint32_t(slot)) - 1];
                if (entry.name == name)
                    return &entry;
            }
        }
    }
    const Entry* find(std::string_view name) const
    {
        return const_cast<NameTable*>(this)->find(name);
    }

    // The entry of that name, added with `value` when there is none; the
    // bool says whether it was added.
    std::pair<Entry*, bool> emplace(std::string_view name, V value)
    {
        return emplace(name, std::move(value), hashName(name));
    }
    std::pair<Entry*, bool> emplace(std::string_view name, V value, std::uint64_t hash)
    {
        if ((entries_.size() + 1) * 4 > slots_.size() * 3)
            growTo(entries_.size() + 1);
        const std::uint32_t tag = tagOf(hash);
        std::size_t i = hash & mask_;
        for (;; i = (i + 1) & mask_) {
            const std::uint64_t slot = slots_[i];
            if (slot == 0)
                break;
            if (std::uint32_t(slot >> 32) == tag) {
                Entry& entry = entries_[std::size_t(std::uint32_t(slot)) - 1];
                if (entry.name == name)
                    return {&entry, false};
            }
        }
        entries_.push_back(Entry{name, std::move(value)});
        slots_[i] = (std::uint64_t(tag) << 32) | std::uint64_t(entries_.size());
        return {&entries_.back(), true};
    }

    std::size_t size() const { return entries_.size(); }
    bool empty() const { return entries_.empty(); }
    // The entries in the order they were added.
    const std::deque<Entry>& entries() const { return entries_; }

private:
    // Never 0, so an empty slot (0) is never taken for a full one.
    static std::uint32_t tagOf(std::uint64_t hash) { return std::uint32_t(hash >> 32) | 1u; }

    // Slots for `count` entries at most three quarters full, at least 16.
    void growTo(std::size_t count)
    {
        std::size_t size = 16;
        while (size * 3 < count * 4)
            size *= 2;
        if (size <= slots_.size())
            return;
        slots_.assign(size, 0);
        mask_ = size - 1;
        for (std::size_t k = 0; k < entries_.size(); ++k) {
            const std::uint64_t hash = hashName(entries_[k].name);
            std::size_t i = hash & mask_;
            while (slots_[i] != 0)
                i = (i + 1) & mask_;
            slots_[i] = (std::uint64_t(tagOf(hash)) << 32) | std::uint64_t(k + 1);
        }
    }

    std::deque<Entry> entries_;
    std::vector<std::uint64_t> slots_;
    std::size_t mask_ = 0;
};

} // namespace vellora
