/*
 * Reads and writes typed values of setup items and finds items by name, number or key type.
 * Readers turn a detached item or a value of the wrong size into an empty result, so lookups can
 * be chained and checked once at the end. The searches for outputs and screens borrow the
 * session's cursor and put it back; those for keys and named children walk the parent directly and
 * need no session.
 */
#include "analysis/logger/setup/Wb10Items.h"

#include "analysis/logger/setup/SetupCursor.h"

#include <cstring>

namespace lumo::wb10 {

std::optional<std::uint32_t> readUInt(const Zephrin5::Item& item, std::uint16_t vid)
{
    if (item.isDetached())
        return std::nullopt;
    std::uint8_t bytes[8] = {};
    const std::uint64_t size = ZP5_getValue(item.handle(), vid, bytes, sizeof bytes);
    // Accepts a value stored in one, two or four bytes, so a caller need not know the width it was
    // written with. Any other size gives no value, which keeps a stored 0 apart from a missing
    // number.
    if (size != 1 && size != 2 && size != 4)
        return std::nullopt;
    std::uint32_t value = 0;
    // The lowest byte comes first: the bytes 0x34 0x12 give 0x1234.
    for (std::uint64_t i = 0; i < size; ++i)
        value |= std::uint32_t(bytes[i]) << (8 * i);
    return value;
}

std::optional<double> readDouble(const Zephrin5::Item& item, std::uint16_t vid)
{
    if (item.isDetached())
        return std::nullopt;
    double value = 0;
    // Fewer or more bytes than a double has mean that the value is not one, and the partly filled
    // variable is not used.
    if (ZP5_getValue(item.handle(), vid, &value, sizeof value) != sizeof value)
        return std::nullopt;
    return value;
}

korr::String readText(const Zephrin5::Item& item, std::uint16_t vid)
{
    if (item.isDetached())
        return {};
    const std::u16string text = item.utf16(vid);
    return korr::String::fromUtf16(text.data(), text.size());
}

korr::String readName(const Zephrin5::Item& item)
{
    return readText(item, kVidName);
}

bool hasCanId(const Zephrin5::Item& item)
{
    return item.hasValue(kVidCanId) || item.hasValue(kVidCanIdExtended);
}

std::uint16_t tidOf(const Zephrin5::Item& item, std::uint32_t* index)
{
    // Stays 0 for a detached item, so the caller's index is written in either case.
    std::uint32_t position = 0;
    const std::uint16_t tid = item.isDetached() ? 0 : ZP5_getTid(item.handle(), &position);
    if (index)
        *index = position;
    return tid;
}

void setU8(const Zephrin5::Item& item, std::uint16_t vid, std::uint8_t value)
{
    // The size passed is that of the parameter's type, so the choice of setter decides how many
    // bytes are stored.
    item.setBytes(vid, &value, sizeof value);
}

void setU16(const Zephrin5::Item& item, std::uint16_t vid, std::uint16_t value)
{
    item.setBytes(vid, &value, sizeof value);
}

void setU32(const Zephrin5::Item& item, std::uint16_t vid, std::uint32_t value)
{
    item.setBytes(vid, &value, sizeof value);
}

void setDouble(const Zephrin5::Item& item, std::uint16_t vid, double value)
{
    item.setBytes(vid, &value, sizeof value);
}

void setText(const Zephrin5::Item& item, std::uint16_t vid, const korr::String& text)
{
    item.setUtf16(vid, text.toUtf16());
}

void setName(const Zephrin5::Item& item, const korr::String& name)
{
    setText(item, kVidName, name);
}

void link(const Zephrin5::Item& from, std::uint16_t referenceId, const Zephrin5::Item& target)
{
    if (!from.isDetached() && !target.isDetached())
        ZP5_createReference(from.handle(), referenceId, kVidName, target.handle());
}

Zephrin5::Item reference(const Zephrin5::Item& from, std::uint16_t referenceId)
{
    if (from.isDetached())
        return {};
    Zephrin5::Item target(ZP5_getReference(from.handle(), referenceId));
    // A reference that leads nowhere comes back as a default item, the same result as for a
    // detached start.
    return target.isDetached() ? Zephrin5::Item() : target;
}

bool equalsNoCase(const korr::String& a, const korr::String& b)
{
    // Besides settling unequal texts early, this keeps b[i] within range in the loop below.
    if (a.length() != b.length())
        return false;
    for (std::size_t i = 0; i < a.length(); ++i) {
        if (korr::toLowerUnit(wchar_t(a[i])) != korr::toLowerUnit(wchar_t(b[i])))
            return false;
    }
    return true;
}

namespace {

template <class Enter>
Zephrin5::Item enterFrom(Zephrin5::LegacySession& session, const Zephrin5::Item& parent,
                         Enter&& enter)
{
    if (parent.isDetached())
        return {};
    // Restores the cursor on every way out of the function, also when the parent was entered but
    // the search failed.
    CurrentItemGuard guard(session);
    if (!session.setCurrentItem(parent.handle()) || !enter())
        return {};
    // The result is built before the guard's destructor runs, so it holds the item found and not
    // the restored one.
    return Zephrin5::Item(session.currentItem());
}

} // namespace

Zephrin5::Item outputByName(Zephrin5::LegacySession& session, const Zephrin5::Item& parent,
                            const korr::String& name)
{
    return enterFrom(session, parent, [&] { return enterByName(session, name); });
}

Zephrin5::Item screenByNumber(Zephrin5::LegacySession& session, const Zephrin5::Item& parent,
                              std::uint16_t number)
{
    return enterFrom(session, parent, [&] { return enterByNumber(session, number); });
}

Zephrin5::Item keyByType(const Zephrin5::Item& screen, std::uint8_t type)
{
    if (screen.isDetached())
        return {};
    for (Zephrin5::Item child : Zephrin5::ItemChildren(screen, kTidKey)) {
        // A child without a readable type gives an empty optional, which equals no number and is
        // passed over. The full value is compared: a stored 0x0105 does not match type 5.
        if (readUInt(child, kVidKeyType) == type)
            return child;
    }
    return {};
}

Zephrin5::Item childByName(const Zephrin5::Item& parent, std::uint16_t tid,
                           const korr::String& name)
{
    if (parent.isDetached())
        return {};
    for (Zephrin5::Item child : Zephrin5::ItemChildren(parent, tid)) {
        // Compares with the text's own operator, not through enterByName as outputByName does. The
        // first match in child order wins.
        if (readName(child) == name)
            return child;
    }
    return {};
}

} // namespace lumo::wb10
