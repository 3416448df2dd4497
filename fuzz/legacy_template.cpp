// Templates of the previous generation from untrusted bytes: the store is
// read from the input as an image (also with its header made consistent) and
// built item by item from the input read as commands, then read as a
// template. Whatever reads stays inside the bounds (views, list entries, text
// lengths), every kind kept is one the reader knows, every edge is finite,
// and a view's rectangle on a tab never starts left of or above it.
// Commands:
//   0 tid          append a child and enter it
//   1 vid len data set a value (len up to 24 bytes)
//   2              leave to the parent
//   3              delete the current item and leave it
//   4 vid text     set a UTF-16 text of up to 8 units
#include "app/layout_model/LegacyTemplate.h"
#include "fuzz/Zephrin5Input.h"
#include "platform/zephrin5/Zephrin5Item.h"
#include "platform/zephrin5/Zephrin5Session.h"

#include <cmath>
#include <cstdlib>
#include <vector>

namespace {

const std::uint16_t kTids[] = {139, 110, 138, 135};
const std::uint16_t kVids[] = {1002, 1156, 1157, 1158, 1159, 1160, 1161, 1163,
                               1164, 1029, 1165, 1088, 1087, 1066, 1063, 6053};

void check(const txcore::LegacyTemplate& read)
{
    if (read.records.size() > txcore::kMaxLegacyRecords)
        std::abort();
    for (const txcore::LegacyTemplateRecord& record : read.records) {
        if (!txcore::isLegacyRecordKind(record.kind) ||
            record.entries.size() > txcore::kMaxLegacyEntries ||
            record.name.size() > txcore::kMaxLegacyText ||
            record.text.size() > txcore::kMaxLegacyText)
            std::abort();
        for (double edge : {record.left, record.right, record.top, record.bottom})
            if (!std::isfinite(edge))
                std::abort();
        const txcore::LegacyViewRect r = txcore::legacyViewRect(record, 1920, 1080);
        if (r.x < 0 || r.y < 0)
            std::abort();
    }
    (void)txcore::legacyTemplateTabTitle(read, korr::String("Fuel.ECU1.2.qtp"));
}

void fromImage(const std::uint8_t* data, std::size_t size)
{
    txcore::LegacyTemplate read;
    if (txcore::loadLegacyTemplateImage(data, size, read))
        check(read);
}

void fromCommands(const std::uint8_t* data, std::size_t size)
{
    Zephrin5::Session session;
    zephrin5fuzz::CommandInput in(data, size);
    zephrin5fuzz::buildFromCommands(session.handle(), in, kTids, kVids,
                                    [](zephrin5fuzz::CommandInput&, ZP5_Item* current, ZP5_Item*) {
                                        ZP5_Item* parent = ZP5_getParent(current);
                                        if (!parent)
                                            return current;
                                        ZP5_deleteItem(current);
                                        return parent;
                                    });
    check(txcore::readLegacyTemplate(Zephrin5::Item(ZP5_getRoot(session.handle()))));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fromImage(data, size);
    const std::vector<std::uint8_t> fixed = zephrin5fuzz::consistent(data, size);
    if (!fixed.empty())
        fromImage(fixed.data(), fixed.size());
    fromCommands(data, size);
    return 0;
}
