#pragma once
// Item identifier lists of the shell namespace.
//
// An identifier list names an item by the chain of its ancestors below the
// namespace root: a sequence of items, each starting with its 16-bit byte
// size (little-endian, the two size bytes included), ended by a zero size.
// The byte length of a list includes the 2-byte terminator; the empty list
// (the terminator alone) names the root.
//
// Here an item's payload is the text that identifies it in its folder: a
// location key for the items of the root, a file name (UTF-8 bytes, as the
// file system stores them) for the items of a file-system folder.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace korr {

class ShellIdList
{
public:
    // The largest payload of one item (the size field counts its own 2 bytes).
    static constexpr std::size_t kMaxPayload = 0xFFFF - 2;

    // The empty list.
    ShellIdList();

    // A list of one item; a payload longer than kMaxPayload, or an empty one,
    // gives the empty list.
    static ShellIdList fromItem(std::string_view payload);
    // Reads a list from its bytes: every item larger than its size field,
    // lying within the bytes, followed by the terminator. The bytes after the
    // terminator are ignored. On failure `ok` is cleared and the empty list
    // returned.
    static ShellIdList fromBytes(const void* data, std::size_t size, bool* ok);

    // The bytes, terminator included.
    const std::vector<std::uint8_t>& bytes() const { return bytes_; }
    std::size_t byteLength() const { return bytes_.size(); }

    bool isEmpty() const { return bytes_.size() <= 2; }
    std::size_t itemCount() const;
    // The payloads, first item first.
    std::vector<std::string> items() const;
    // The payload of the last item; empty for the empty list.
    std::string lastItem() const;

    // This list followed by the items of `other`.
    ShellIdList operator+(const ShellIdList& other) const;
    // Appends one item; false (and no change) when the payload is empty or too long.
    bool append(std::string_view payload);
    // Removes the last item; false when the list is empty.
    bool removeLast();
    // The list of the last item alone (empty for the empty list).
    ShellIdList lastItemList() const;
    // The list without its last item (empty for the empty list).
    ShellIdList parentList() const;

    friend bool operator==(const ShellIdList& a, const ShellIdList& b)
    {
        return a.bytes_ == b.bytes_;
    }
    friend bool operator!=(const ShellIdList& a, const ShellIdList& b) { return !(a == b); }

private:
    // Offsets of the items' size fields.
    std::vector<std::size_t> offsets() const;

    std::vector<std::uint8_t> bytes_;
};

} // namespace korr
