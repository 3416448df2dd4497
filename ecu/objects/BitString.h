#pragma once
// vellora::BitString: names for the bits of a value (a status word whose
// bits each mean something). Each entry names one bit, or a group of bits
// by its mask; the text of a value lists the names of the entries whose bits
// are all set in it, in entry order, separated by ", ".
//
// An entry's bits: its 64-bit mask when not 0, else its 16-bit mask when
// not 0, else the single bit of its bit number (a bit number of 64 or more
// names no bit, and its entry never matches). The list's own mask, when not
// 0, keeps only those bits of the value before the entries are matched. The
// list's flag is kept with it for the logger setups; the texts do not use
// it.
//
// Forms:
// - archive (the content of the element "bit_string"): the attributes
//   "flag" and "bitmask", then one element "bit" per entry with "number",
//   "mask16", "bitmask" and "name" (binary archives: flag, mask, a uint32
//   count, then per entry number, mask16, mask and name);
// - structured store, on the bit string's own item: value 1139 the flag (1
//   byte); when the mask is not 0, 1048, 10016 and 13500 its low 16 bits,
//   low 32 bits and all 64 bits, else those three values deleted; every
//   child item 110 deleted, then one per entry with 1054 (the bit number,
//   16 bits), 1048, 10016, 13500 (its masks) and 1007 (its name, UTF-16).
//   Reading takes values only at their exact width; of the three masks the
//   widest present wins.
//
// Plain value type; one thread at a time.
#include "core/foundation/base/String.h"
#include "platform/zephrin5/Zephrin5Item.h"

#include <cstdint>
#include <vector>

namespace korr {
class Archive;
}

namespace vellora {

class BitString
{
public:
    struct Entry
    {
        std::uint16_t bit = 0;
        std::uint16_t mask16 = 0;
        std::uint64_t mask = 0;
        korr::String name;

        // The bits the entry names (0: none).
        std::uint64_t bits() const;
        friend bool operator==(const Entry&, const Entry&) = default;
    };

    static constexpr std::uint16_t kEntryItem = 110;
    static constexpr std::uint16_t kValueFlag = 1139;
    static constexpr std::uint16_t kValueMask16 = 1048;
    static constexpr std::uint16_t kValueMask32 = 10016;
    static constexpr std::uint16_t kValueMask64 = 13500;
    static constexpr std::uint16_t kValueBit = 1054;
    static constexpr std::uint16_t kValueName = 1007;

    bool empty() const { return entries_.empty(); }
    const std::vector<Entry>& entries() const { return entries_; }
    void setEntries(std::vector<Entry> entries) { entries_ = std::move(entries); }
    void append(const Entry& entry) { entries_.push_back(entry); }
    // An entry for one bit.
    void appendBit(unsigned bit, const korr::String& name);
    bool flag() const { return flag_; }
    void setFlag(bool on) { flag_ = on; }
    std::uint64_t mask() const { return mask_; }
    void setMask(std::uint64_t mask) { mask_ = mask; }

    // The names of the set entries (above); empty when none is set.
    korr::String text(std::uint64_t value) const;

    void serialize(korr::Archive& archive);

    // False when the store refuses a write.
    bool writeTo(const Zephrin5::Item& item) const;
    void readFrom(const Zephrin5::Item& item);

    friend bool operator==(const BitString&, const BitString&) = default;

private:
    std::vector<Entry> entries_;
    bool flag_ = false;
    std::uint64_t mask_ = 0;
};

} // namespace vellora
