// Reads untrusted text as the XML form of a sensor description (the
// attributes and children of an "output" element), then uses it: sample
// decoding, conversions, value texts and the store form written and read
// again. Bad input is an exception of the family, never a crash, a hang or a
// huge allocation; a description read back from its own text writes that
// text again.
#include "analysis/logs/LogSensorInfo.h"

#include "core/foundation/archive/Archive.h"
#include "core/foundation/archivexml/ArchiveXml.h"
#include "core/foundation/base/Exception.h"
#include "platform/zephrin5/Zephrin5Session.h"

#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

korr::String textOf(lumo::LogSensorInfo& sensor)
{
    korr::ArchiveXml archive(korr::ArchiveWrite);
    {
        korr::ArchiveElement element(L"output", archive);
        sensor.serialize(archive);
    }
    korr::String text;
    archive.writeToString(text, false);
    return text;
}

bool read(const korr::String& text, lumo::LogSensorInfo& sensor)
{
    try {
        korr::ArchiveXml archive(korr::ArchiveRead);
        archive.readFromString(text);
        korr::ArchiveElement element(L"output", archive);
        if (!element)
            return false;
        sensor.serialize(archive);
    } catch (const korr::Exception&) {
        return false;
    }
    return true;
}

void use(const lumo::LogSensorInfo& sensor)
{
    for (std::uint64_t raw : {std::uint64_t(0x8001), ~std::uint64_t(0), std::uint64_t(0x1234)}) {
        for (unsigned size = 0; size <= 9; ++size)
            (void)sensor.decodeRaw(raw, size);
        for (std::uint32_t type : {0x02u, 0x82u, 0x88u, 0x44u, 0x48u, 0x00u}) {
            const korr::TypedNumber value(raw, type);
            (void)sensor.toPhysical(value);
            (void)sensor.toRaw(value, sensor.rawSize());
            korr::String text;
            (void)sensor.valueText(value, text);
        }
    }
    korr::String text;
    (void)sensor.valueText(korr::TypedNumber(), text);
    (void)sensor.valueText(korr::TypedNumber::fromDouble(-1e300), text);

    Zephrin5::Session session;
    const Zephrin5::Item item = Zephrin5::Item(ZP5_getRoot(session.handle())).appendChild(101);
    if (sensor.writeToStore(item)) {
        lumo::LogSensorInfo back;
        (void)back.readFromItem(item);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    lumo::LogSensorInfo sensor;
    if (!read(korr::String::fromUtf8(std::string(reinterpret_cast<const char*>(data), size)),
              sensor))
        return 0;
    use(sensor);
    // The first text may still hold what reading normalises; the second
    // must be stable.
    const korr::String first = textOf(sensor);
    lumo::LogSensorInfo again;
    if (!read(first, again))
        std::abort();
    const korr::String second = textOf(again);
    lumo::LogSensorInfo third;
    if (!read(second, third) || textOf(third) != second)
        std::abort();
    return 0;
}
