/*
 * Builds, reads and takes apart the bytes of an identifier list. The methods rely on bytes_ ending
 * in a two-byte zero terminator, so those that change a list cut the terminator off and close the
 * list again. offsets walks the size fields for the other readers without bounds checks, which
 * works because append and fromBytes let in only whole items.
 */
#include "core/runtime/shell/ShellIdList.h"

namespace korr {
namespace {

// The low byte comes first: 05 01 gives 0x105, or 261. Both bytes must lie within the list.
std::size_t sizeAt(const std::vector<std::uint8_t>& bytes, std::size_t offset)
{
    return bytes[offset] | (static_cast<std::size_t>(bytes[offset + 1]) << 8);
}

} // namespace

ShellIdList::ShellIdList() : bytes_{0, 0} {}

ShellIdList ShellIdList::fromItem(std::string_view payload)
{
    ShellIdList list;
    list.append(payload);
    return list;
}

ShellIdList ShellIdList::fromBytes(const void* data, std::size_t size, bool* ok)
{
    const auto* p = static_cast<const std::uint8_t*>(data);
    std::size_t offset = 0;
    while (p && offset + 2 <= size) {
        const std::size_t itemSize = p[offset] | (static_cast<std::size_t>(p[offset + 1]) << 8);
        if (itemSize == 0) {
            ShellIdList list;
            list.bytes_.assign(p, p + offset + 2);
            if (ok)
                *ok = true;
            return list;
        }
        // A size of 2 would be an item without payload, which append refuses too. The loop's
        // condition keeps the subtraction from wrapping.
        if (itemSize <= 2 || itemSize > size - offset)
            break;
        offset += itemSize;
    }
    if (ok)
        *ok = false;
    return ShellIdList();
}

std::vector<std::size_t> ShellIdList::offsets() const
{
    std::vector<std::size_t> out;
    // The item "ab" is stored as 04 00 61 62 00 00: offset 0 is taken, and at 4 the sum 6 is no
    // longer below the length, so the terminator is not counted.
    for (std::size_t offset = 0; offset + 2 < bytes_.size(); offset += sizeAt(bytes_, offset))
        out.push_back(offset);
    return out;
}

std::size_t ShellIdList::itemCount() const
{
    return offsets().size();
}

std::vector<std::string> ShellIdList::items() const
{
    std::vector<std::string> out;
    for (std::size_t offset : offsets()) {
        const auto* begin = reinterpret_cast<const char*>(bytes_.data() + offset + 2);
        out.emplace_back(begin, sizeAt(bytes_, offset) - 2);
    }
    return out;
}

std::string ShellIdList::lastItem() const
{
    const std::vector<std::size_t> o = offsets();
    if (o.empty())
        return {};
    const auto* begin = reinterpret_cast<const char*>(bytes_.data() + o.back() + 2);
    return std::string(begin, sizeAt(bytes_, o.back()) - 2);
}

ShellIdList ShellIdList::operator+(const ShellIdList& other) const
{
    ShellIdList list(*this);
    list.bytes_.pop_back();
    list.bytes_.pop_back();
    // The other list brings its own terminator, which closes the joined list.
    list.bytes_.insert(list.bytes_.end(), other.bytes_.begin(), other.bytes_.end());
    return list;
}

bool ShellIdList::append(std::string_view payload)
{
    // A longer payload would overflow the 16-bit size: the limit of 65533 plus 2 is exactly 65535.
    if (payload.empty() || payload.size() > kMaxPayload)
        return false;
    const std::size_t size = payload.size() + 2;
    bytes_.pop_back();
    bytes_.pop_back();
    bytes_.push_back(static_cast<std::uint8_t>(size & 0xFF));
    bytes_.push_back(static_cast<std::uint8_t>(size >> 8));
    bytes_.insert(bytes_.end(), payload.begin(), payload.end());
    bytes_.push_back(0);
    bytes_.push_back(0);
    return true;
}

bool ShellIdList::removeLast()
{
    const std::vector<std::size_t> o = offsets();
    if (o.empty())
        return false;
    bytes_.resize(o.back());
    bytes_.push_back(0);
    bytes_.push_back(0);
    return true;
}

ShellIdList ShellIdList::lastItemList() const
{
    // For an empty list the payload is empty, and append inside fromItem refuses it, so the result
    // is empty too.
    return fromItem(lastItem());
}

ShellIdList ShellIdList::parentList() const
{
    ShellIdList list(*this);
    list.removeLast();
    return list;
}

} // namespace korr
