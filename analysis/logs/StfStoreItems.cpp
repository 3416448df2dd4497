/*
 * Reads, deletes and compares items of the store through the library's handles. Each operation
 * tests for a detached item or a missing current one before it passes a handle on, and reports
 * failure by its return value. The tree comparison takes the child types to visit from the type
 * list helper. No state is kept between calls.
 */
#include "analysis/logs/StfStoreItems.h"

#include "analysis/logs/StfFormat.h"
#include "core/foundation/base/Exception.h"

#include <algorithm>
#include <cctype>
#include <optional>
#include <string>
#include <utility>

namespace lumo::stf {

namespace {

bool allHexDigits(const std::string& text)
{
    // The cast matters: isxdigit is undefined for negative values, which a plain char above 127
    // can have.
    return std::all_of(text.begin(), text.end(),
                       [](char c) { return std::isxdigit(static_cast<unsigned char>(c)) != 0; });
}

} // namespace

bool readIdentifier(const Zephrin5::Item& item, korr::Uuid& out)
{
    if (item.isDetached())
        return false;
    const std::uint64_t size = ZP5_getValueSize(item.handle(), VID_IDENTITY);
    if (size == 0)
        return false;
    // The longest form is the braced text with a terminator.
    const std::optional<std::string> text = readNarrow(item, VID_IDENTITY, 39);
    if (!text)
        return false;
    try {
        // The stored size picks the form, but the text's own length is still tested. A size of 33
        // with 32 digits passes, while 33 with 31 digits is refused.
        if (size <= 33) {
            if (text->size() != 32 || !allHexDigits(*text))
                return false;
            out = korr::Uuid::fromPackedString(*text);
            return true;
        }
        std::string digits = *text;
        // Braced text has 38 characters; dropping the first and last leaves the 36 of the
        // hyphenated form.
        if (digits.size() == 38 && digits.front() == '{' && digits.back() == '}')
            digits = digits.substr(1, 36);
        if (digits.size() != 36)
            return false;
        out = korr::Uuid::fromString(digits.c_str());
        return true;
    } catch (const korr::Exception&) {
        return false;
    }
}

bool removeCurrentItem(Zephrin5::LegacySession& session)
{
    ZP5_Item* current = session.currentItem();
    // The handle is taken before leaving, since afterwards the session's current item is the
    // parent. Leaving first also keeps the session off the deleted item.
    if (!current || !session.leaveItem())
        return false;
    return ZP5_deleteItem(current) == ZP5_OK;
}

int removeChildByNumber(const Zephrin5::Item& parent, std::uint16_t number)
{
    if (parent.isDetached())
        return ZP5_E_DETACHED;
    ZP5_Item* child = ZP5_findShallow(parent.handle(), kNumberedChildTid, kChildNumberVid, &number,
                                      sizeof number);
    if (!child)
        return ZP5_E_DETACHED;
    return ZP5_deleteItem(child);
}

std::vector<std::uint16_t> childTypeList(const Zephrin5::Item& item)
{
    if (item.isDetached())
        return {};
    std::vector<std::uint16_t> tids(ZP5_getTypeList(item.handle(), nullptr, 0));
    if (tids.empty())
        return tids;
    const std::uint32_t count =
        ZP5_getTypeList(item.handle(), tids.data(), static_cast<std::uint32_t>(tids.size()));
    // The second call may report a different count; the smaller one drops unfilled entries and
    // never grows the list.
    tids.resize(std::min<std::size_t>(count, tids.size()));
    return tids;
}

bool childrenEqual(const Zephrin5::Item& first, const Zephrin5::Item& second)
{
    if (first.isDetached() || second.isDetached())
        return first.isDetached() && second.isDetached();
    // Pairs whose children are still to be compared.
    std::vector<std::pair<Zephrin5::Item, Zephrin5::Item>> pending{{first, second}};
    while (!pending.empty()) {
        // The pair is copied, because pop_back destroys the element and emplace_back below may
        // reallocate the vector.
        const auto [a, b] = pending.back();
        pending.pop_back();
        for (const std::uint16_t tid : childTypeList(a)) {
            const std::uint32_t count = a.childCount(tid);
            if (b.childCount(tid) != count)
                return false;
            // Testing before decrementing keeps the unsigned index from wrapping: a count of 3
            // visits 2, 1, 0, and 0 visits nothing.
            for (std::uint32_t i = count; i-- > 0;) {
                const Zephrin5::Item x = a.childAt(tid, i);
                const Zephrin5::Item y = b.childAt(tid, i);
                if (x.isDetached() || y.isDetached()) {
                    if (x.isDetached() != y.isDetached())
                        return false;
                    continue;
                }
                if (!ZP5_areValuesEqual(x.handle(), y.handle()))
                    return false;
                pending.emplace_back(x, y);
            }
        }
    }
    return true;
}

} // namespace lumo::stf
