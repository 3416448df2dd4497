// The cursor operations of a logger setup's store over any store: each item
// of the first levels is entered by name, number and key, copied into a
// fresh session and into itself, guarded and bookmarked; its CAN transmit
// setup is read, written and read again; the rate lists take its children
// and build a record table, which must have the length its lists give.
#include "analysis/logger/setup/RateLists.h"
#include "analysis/logger/setup/SetupCursor.h"
#include "analysis/logs/CanTxSetup.h"
#include "fuzz/Zephrin5Input.h"
#include "platform/zephrin5/Zephrin5Item.h"
#include "platform/zephrin5/Zephrin5Session.h"

#include <cstdlib>
#include <vector>

namespace {

void visit(Zephrin5::LegacySession& session, ZP5_Item* item, lumo::RateLists& lists,
           unsigned& budget, int depth)
{
    if (budget == 0 || depth > 3)
        return;
    --budget;
    if (!session.setCurrentItem(item))
        return;
    {
        lumo::CurrentItemGuard guard(session);
        lumo::enterByName(session, "LOGGER");
        session.setCurrentItem(item);
        lumo::enterByNumber(session, 0);
        session.setCurrentItem(item);
        lumo::enterByKey(session, 1);
    }
    if (session.currentItem() != item)
        std::abort(); // the guard brings the cursor back

    Zephrin5::LegacySession copy;
    lumo::copyInto(session, copy);
    if (depth == 0)
        lumo::copyInto(session, session);

    lumo::CanTxSetup can;
    can.read(Zephrin5::Item(item));
    can.write(Zephrin5::Item(item));
    can.read(Zephrin5::Item(item));

    const Zephrin5::Item here(item);
    std::uint8_t code = 0;
    for (const Zephrin5::Item child : Zephrin5::ItemChildren(here, lumo::TID_SETUP_OUTPUT)) {
        const std::u16string name = child.utf16(Zephrin5::VID_NAME);
        const std::uint8_t slot = static_cast<std::uint8_t>(code % 8);
        ++code;
        lists.add(slot, korr::String::fromUtf16(name.data(), name.size()), 0x10, code);
    }

    const std::int32_t bookmark = ZP5_createBookmark(item);
    std::vector<std::uint16_t> tids(ZP5_getTypeList(item, nullptr, 0));
    tids.resize(ZP5_getTypeList(item, tids.data(), static_cast<std::uint32_t>(tids.size())));
    for (const std::uint16_t tid : tids)
        for (std::uint32_t i = 0; i < ZP5_getItemCount(item, tid) && budget; ++i)
            visit(session, ZP5_getItem(item, tid, i), lists, budget, depth + 1);
    lumo::returnToBookmark(session, bookmark);
}

void run(const std::uint8_t* data, std::size_t size)
{
    Zephrin5::LegacySession session;
    if (session.open(Zephrin5::Location::memory(data, size)) != ZP5_OK || !session.gotoRoot())
        return;
    lumo::RateLists lists;
    unsigned budget = 200;
    visit(session, session.currentItem(), lists, budget, 0);
    const std::size_t expected = 10 * lists.list(3).size() + 5 * lists.list(4).size() +
                                 2 * lists.list(5).size() + lists.list(6).size() + 11;
    if (lists.recordTable().size() != expected)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    run(data, size);
    const std::vector<std::uint8_t> fixed = zephrin5fuzz::consistent(data, size);
    if (!fixed.empty())
        run(fixed.data(), fixed.size());
    return 0;
}
