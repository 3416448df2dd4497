/*
 * Names the set bits of a value and carries the list of names between memory, archives and store
 * items. The archive path is one routine for loading and saving, with a binary branch that relies
 * on field order and a named branch that relies on attribute names. The store path has two sides,
 * writeTo and readFrom, which must agree on value ids and widths, because a value of another width
 * is read as absent. Masks are written in three widths and read back from narrow to wide.
 */
#include "ecu/objects/BitString.h"

#include "core/foundation/archive/Archive.h"
#include "core/foundation/archive/CountedList.h"
#include "ecu/values/TypedNumberArchive.h"

namespace vellora {
namespace {

// Leaves out untouched unless both the stored size and the bytes read match T. Callers depend on
// this: they preset a default, or call it again for a wider value that may replace a narrower one.
template <class T>
bool readExact(ZP5_Item* item, std::uint16_t vid, T& out)
{
    T value{};
    if (ZP5_getValueSize(item, vid) != sizeof value ||
        ZP5_getValue(item, vid, &value, sizeof value) != sizeof value)
        return false;
    out = value;
    return true;
}

template <class T>
bool setValue(ZP5_Item* item, std::uint16_t vid, T value)
{
    return ZP5_setValue(item, vid, &value, sizeof value) == ZP5_OK;
}

// The widest mask the item holds, 0 without one.
std::uint64_t readMasks(ZP5_Item* item)
{
    // Runs from narrow to wide, so a later hit replaces an earlier one, even with 0. With 0x00FF
    // in 16 bits and 0x000100FF in 32 bits the result is 0x000100FF.
    std::uint64_t mask = 0;
    if (std::uint16_t m16 = 0; readExact(item, BitString::kValueMask16, m16))
        mask = m16;
    if (std::uint32_t m32 = 0; readExact(item, BitString::kValueMask32, m32))
        mask = m32;
    readExact(item, BitString::kValueMask64, mask);
    return mask;
}

bool writeMasks(ZP5_Item* item, std::uint64_t mask)
{
    // The casts keep the low bits: 0x100020003 is stored as 0x0003, 0x00020003 and the full value.
    // The first refusal stops the chain and leaves the earlier widths written.
    return setValue(item, BitString::kValueMask16, std::uint16_t(mask)) &&
           setValue(item, BitString::kValueMask32, std::uint32_t(mask)) &&
           setValue(item, BitString::kValueMask64, mask);
}

void archiveMask(korr::Archive& archive, const wchar_t* name, std::uint64_t& mask)
{
    if (archive.binary()) {
        archiveUInt64(archive, mask);
        return;
    }
    // The number has to be transferred while the attribute object is alive, hence the declaration
    // inside the condition. When it tests false, mask keeps its value.
    if (korr::ArchiveAttribute attribute(name, archive); attribute)
        archiveUInt64(archive, mask);
}

void transferEntry(korr::Archive& archive, BitString::Entry& entry)
{
    // Binary fields carry no names, so this order is the format itself; changing it makes stored
    // data unreadable.
    if (archive.binary()) {
        korr::transfer(archive, entry.bit);
        korr::transfer(archive, entry.mask16);
        archiveMask(archive, nullptr, entry.mask);
        korr::transfer(archive, entry.name);
        return;
    }
    korr::transferAttribute(archive, L"number", entry.bit);
    korr::transferAttribute(archive, L"mask16", entry.mask16);
    archiveMask(archive, L"bitmask", entry.mask);
    korr::transferAttribute(archive, L"name", entry.name);
}

} // namespace

std::uint64_t BitString::Entry::bits() const
{
    if (mask != 0)
        return mask;
    if (mask16 != 0)
        return mask16;
    // Shifting a 64-bit value by 64 or more is undefined in C++, hence the test. Bit 5 gives 0x20.
    return bit < 64 ? std::uint64_t(1) << bit : 0;
}

void BitString::appendBit(unsigned bit, const korr::String& name)
{
    Entry entry;
    // Clamped, because a plain cast would wrap 65541 to 5 and name a real bit. 0xFFFF is beyond 63
    // and so matches nothing.
    entry.bit = std::uint16_t(bit > 0xFFFF ? 0xFFFF : bit);
    entry.name = name;
    entries_.push_back(std::move(entry));
}

korr::String BitString::text(std::uint64_t value) const
{
    if (mask_ != 0)
        value &= mask_;
    korr::String out;
    for (const Entry& entry : entries_) {
        const std::uint64_t bits = entry.bits();
        // An entry without bits has to be skipped explicitly, since (value & 0) == 0 would match
        // any value. A group 0x06 needs both bits: 0x02 alone does not name it.
        if (bits == 0 || (value & bits) != bits)
            continue;
        if (!out.empty())
            out += korr::String(", ");
        out += entry.name;
    }
    return out;
}

void BitString::serialize(korr::Archive& archive)
{
    if (archive.binary()) {
        korr::transfer(archive, flag_);
        archiveMask(archive, nullptr, mask_);
        // Each entry takes at least its numbers' 12 bytes.
        korr::transferCountedList(archive, entries_, 12, transferEntry);
        return;
    }
    korr::transferAttribute(archive, L"flag", flag_);
    archiveMask(archive, L"bitmask", mask_);
    // Loading into a list already in use starts from none, so no old entry outlives the load.
    if (archive.loading())
        entries_.clear();
    korr::transferElementList(archive, L"bit", entries_, transferEntry);
}

bool BitString::writeTo(const Zephrin5::Item& item) const
{
    ZP5_Item* h = item.handle();
    if (!h || item.isDetached())
        return false;
    if (!setValue(h, kValueFlag, std::uint8_t(flag_ ? 1 : 0)))
        return false;
    // A mask of 0 is stored as absence, which readMasks turns back into 0. Values left by an
    // earlier write would otherwise come back as the mask.
    if (mask_ != 0) {
        if (!writeMasks(h, mask_))
            return false;
    } else {
        for (std::uint16_t vid : {kValueMask16, kValueMask32, kValueMask64})
            ZP5_deleteValue(h, vid);
    }
    // Old children go first, so that index i below addresses the child made for entry i and no
    // surplus child stays when the list has shrunk.
    if (item.childCount(kEntryItem) > 0 && item.deleteChildren(kEntryItem) != ZP5_OK)
        return false;
    if (entries_.empty())
        return true;
    if (item.appendChildren(kEntryItem, std::uint32_t(entries_.size())) != ZP5_OK)
        return false;
    for (std::size_t i = 0; i < entries_.size(); ++i) {
        const Entry& entry = entries_[i];
        const Zephrin5::Item child = item.child(kEntryItem, std::uint32_t(i));
        ZP5_Item* c = child.handle();
        if (!c || !setValue(c, kValueBit, entry.bit) || !setValue(c, kValueMask16, entry.mask16) ||
            !setValue(c, kValueMask32, std::uint32_t(entry.mask)) ||
            !setValue(c, kValueMask64, entry.mask) ||
            child.setUtf16(kValueName, entry.name.toUtf16()) != ZP5_OK)
            return false;
    }
    return true;
}

void BitString::readFrom(const Zephrin5::Item& item)
{
    // Reset before the handle is tested: a null or detached item leaves an empty list, not the
    // previous content.
    entries_.clear();
    flag_ = false;
    mask_ = 0;
    ZP5_Item* h = item.handle();
    if (!h || item.isDetached())
        return;
    if (std::uint8_t flag = 0; readExact(h, kValueFlag, flag))
        flag_ = flag != 0;
    mask_ = readMasks(h);
    for (const Zephrin5::Item child : Zephrin5::ItemChildren(item, kEntryItem)) {
        ZP5_Item* c = child.handle();
        Entry entry;
        // The result may be ignored: a missing or differently sized value leaves the entry's 0.
        readExact(c, kValueBit, entry.bit);
        readExact(c, kValueMask16, entry.mask16);
        // The 64-bit mask; a lone 32-bit one stands for it.
        if (std::uint32_t m32 = 0; readExact(c, kValueMask32, m32))
            entry.mask = m32;
        readExact(c, kValueMask64, entry.mask);
        const std::u16string name = child.utf16(kValueName);
        entry.name = korr::String::fromUtf16(name.data(), name.size());
        entries_.push_back(std::move(entry));
    }
}

} // namespace vellora
