/*
 * Walks from a logger item to its screen 0 and on to the record table, and turns the table's
 * values into a tick period and a list of 16-bit entries. A missing piece posts its reason to the
 * sink and ends the walk with none, so a caller gets a complete setup or nothing. A separate
 * function puts the setup file's name into the log notes.
 */
#include "analysis/logger/DisplayLoggerSetup.h"

#include "analysis/logger/EccPageStream.h"
#include "analysis/logger/FlashPageGeometry.h"
#include "analysis/logs/LogNotes.h"
#include "analysis/logs/StfFormat.h"
#include "core/foundation/xml/Dom.h"

namespace lumo::logger {
namespace {

using stf::optionalValue;
using stf::readUtf16;
using stf::valueOr;

std::optional<DisplayLoggerSetup> fail(korr::ECCStreamMessage& sink, const char* text)
{
    sink.message(korr::translate(text));
    return std::nullopt;
}

// `fallback` stands in for a child that lacks the value, so it must differ from `wanted` if such
// children are not to match. The first match wins; without one the item is detached.
Zephrin5::Item findChild(const Zephrin5::Item& parent, std::uint16_t tid, std::uint16_t vid,
                         std::uint16_t fallback, std::uint16_t wanted)
{
    for (Zephrin5::Item child : Zephrin5::ItemChildren(parent, tid))
        if (valueOr<std::uint16_t>(child, vid, fallback) == wanted)
            return child;
    return Zephrin5::Item();
}

} // namespace

std::optional<DisplayLoggerSetup> readDisplayLoggerSetup(const Zephrin5::Item& loggerItem,
                                                         korr::ECCStreamMessage& sink)
{
    if (loggerItem.isDetached())
        return fail(sink, "Invalid logger type in setup file.");
    DisplayLoggerSetup setup;
    setup.screen = findChild(loggerItem, kTidDisplayScreen, kVidScreenNumber, 0xFFFF, 0);
    if (setup.screen.isDetached())
        return fail(sink, "Failed to find screen 0.");
    setup.setupFile = readUtf16(setup.screen, kVidSetupFileText);

    // The kind has no default: a table without one is not the record table.
    for (Zephrin5::Item child : Zephrin5::ItemChildren(setup.screen, kTidDisplayRecordTable)) {
        if (optionalValue<std::uint16_t>(child, kVidTableKind) == kRecordTableKind) {
            setup.recordTable = child;
            break;
        }
    }
    if (setup.recordTable.isDetached())
        return fail(sink, "Failed to find record table.");

    const auto milliseconds =
        valueOr<std::uint16_t>(setup.recordTable, kVidTickMilliseconds, kDefaultTickMilliseconds);
    // Checked in nanoseconds, in 64 bits because 65535 ms is 65,535,000,000 ns, more than 32 bits
    // hold.
    checkTickPeriod(std::int64_t{milliseconds} * 1'000'000);
    // The default 10 ms becomes 10/1000 s, which normalises to 1/100.
    setup.tickPeriod = korr::RationalS64{milliseconds, 1000};
    setup.tickPeriod.normalise();

    const std::uint32_t size =
        valueOr<std::uint32_t>(setup.recordTable, lumo::stf::VID_DATA_SIZE, 0);
    if (size == 0)
        return fail(sink, "Record table is empty.");
    // The data must be what the size says.
    const std::optional<std::vector<std::uint8_t>> bytes =
        size % 2 == 0 ? stf::readBytes(setup.recordTable, lumo::stf::VID_DATA) : std::nullopt;
    if (!bytes || bytes->size() != size)
        return fail(sink, "Failed to get record table data.");
    setup.entries.resize(size / 2);
    // Low byte first: the bytes FF 00 give 0x00FF, the tick separator. The size check above
    // ensures that both bytes of each entry exist.
    for (std::size_t i = 0; i < setup.entries.size(); ++i)
        setup.entries[i] = static_cast<std::uint16_t>((*bytes)[2 * i] | (*bytes)[2 * i + 1] << 8);
    return setup;
}

void addSetupFileNote(LogNotes& notes, const korr::String& setupFile)
{
    korr::DomElement* main = notes.mainElement();
    if (main == nullptr) {
        notes.ensureSchema();
        main = notes.mainElement();
    }
    // "setup_file" hangs below "log", and the value is set by path, so both fields are added
    // before it.
    korr::DomElement* log = notes.addField(main, "log", korr::translate("Log"));
    notes.addField(log, "setup_file", korr::translate("Setup File"));
    notes.setValue(kSetupFileNotePath, setupFile);
}

} // namespace lumo::logger
