/*
 * Builds one Setup from the item tree of an opened file. The path overload only wraps its argument
 * in a location; the other overload opens a session, finds the details item, copies the port
 * settings through width-checked reads and then builds the sources. Slot groups are used when
 * there is at least one, otherwise the parameters directly under the details item. A file that
 * does not open, or has no attached details item, ends in an exception, while an absent value
 * takes its fallback and an absent child item is skipped.
 */
#include "app/telemetry_logger/LoggerSetup.h"

#include "app/telemetry/model/TelemetrySetupIds.h"
#include "core/foundation/base/Exception.h"
#include "platform/zephrin5/Zephrin5Item.h"
#include "platform/zephrin5/Zephrin5Session.h"

#include <algorithm>

namespace korr::sdlm {

namespace {

// Writes out only on success, so a caller can preload it with a default. T must have the stored
// width: a 16-bit value read as 32 bits counts as absent.
template <class T>
bool exact(ZP5_Item* item, std::uint16_t vid, T& out)
{
    T value{};
    if (ZP5_getValue(item, vid, &value, sizeof value) != sizeof value)
        return false;
    out = value;
    return true;
}

template <class T>
T fetch(ZP5_Item* item, std::uint16_t vid, T fallback)
{
    // The result can be dropped because a failed read leaves fallback as the caller passed it.
    exact(item, vid, fallback);
    return fallback;
}

bool flag(ZP5_Item* item, std::uint16_t vid)
{
    return fetch<std::uint8_t>(item, vid, 0) != 0;
}

String bounded(String text)
{
    if (text.size() > kMaxNameLength)
        text = text.substr(0, kMaxNameLength);
    return text;
}

std::shared_ptr<const ParamSetup> readParam(ZP5_Item* item)
{
    auto param = std::make_shared<ParamSetup>(ParamSetup::read(Zephrin5::Item(item)));
    param->name = bounded(param->name);
    return param;
}

// Closes the session on each way out of loadSetup, a failed open and the throws included. Declared
// after the session, it is destroyed first, so its reference is still valid.
struct SessionCloser
{
    Zephrin5::LegacySession& session;
    ~SessionCloser() { session.close(); }
};

} // namespace

std::shared_ptr<const Setup> loadSetup(const String& path)
{
    return loadSetup(Zephrin5::Location::path(path.toUtf16()));
}

std::shared_ptr<const Setup> loadSetup(const Zephrin5::Location& source)
{
    Zephrin5::LegacySession session;
    const SessionCloser closer{session};
    if (session.open(source) != ZP5_OK) {
        // The reason is taken while the session is still there; the throw below then unwinds
        // through the closer.
        const String reason = String::fromUtf8(ZP5_lastErrorString(session.handle()));
        throw Exception(reason.empty() ? translate("Failed to open file") : reason);
    }
    ZP5_Item* root = ZP5_getRoot(session.handle());
    ZP5_Item* details = root && ZP5_getItemCount(root, teleids::kDetailsItem) > 0
                            ? ZP5_getItem(root, teleids::kDetailsItem, 0)
                            : nullptr;
    if (!details || ZP5_isItemDetached(details))
        throw Exception(translate("Failed to locate telemetry details in the file"));

    auto setup = std::make_shared<Setup>();
    // Channel and count are read as single bytes into 32-bit fields, so neither exceeds 255 here.
    setup->channel = fetch<std::uint8_t>(details, teleids::kChannel, 0);
    setup->header = fetch<std::uint8_t>(details, teleids::kHeaderByte, 0);
    setup->count = fetch<std::uint8_t>(details, teleids::kByteCount, 0);
    setup->checksumIncludesHeader = flag(details, teleids::kChecksumAll);
    setup->checksumInverted = flag(details, teleids::kChecksumInverted);
    setup->baud = fetch<std::uint32_t>(details, teleids::kBaud, 0);
    setup->mode9Bit = flag(details, teleids::kMode9Bit);
    setup->oddParity = flag(details, teleids::kModeOdd);
    setup->parity = flag(details, teleids::kModeParity);
    setup->uartEnabled = flag(details, teleids::kUartEnable);

    const std::uint32_t groups = ZP5_getItemCount(details, teleids::kSlotGroupItem);
    if (groups > 0) {
        // The limit counts sources kept, not groups visited: 300 groups of which 50 are detached
        // give 250 sources.
        for (std::uint32_t g = 0; g < groups && setup->sources.size() < kMaxSources; ++g) {
            ZP5_Item* item = ZP5_getItem(details, teleids::kSlotGroupItem, g);
            if (!item || ZP5_isItemDetached(item))
                continue;
            auto source = std::make_shared<SourceSetup>();
            // The unsigned temporary keeps a stored 0xFFFF as 65535, distinct from the -1 of a
            // group without an index.
            std::uint16_t id = 0;
            if (exact(item, teleids::kSlotIndex, id))
                source->id = id;
            source->comCode = fetch<std::uint32_t>(item, teleids::kCode, 0);
            const std::u16string name = Zephrin5::Item(item).utf16(teleids::kName);
            source->name = bounded(String::fromUtf16(name.data(), name.size()));
            // Narrowing drops the high byte: 0x0102 becomes 2.
            source->size = std::uint8_t(fetch<std::uint16_t>(item, teleids::kWidth, 1));
            const std::uint32_t params = std::min<std::uint32_t>(
                ZP5_getItemCount(item, teleids::kDescriptionItem), kMaxParamsPerSource);
            for (std::uint32_t p = 0; p < params; ++p)
                if (ZP5_Item* child = ZP5_getItem(item, teleids::kDescriptionItem, p))
                    source->params.push_back(readParam(child));
            setup->sources.push_back(std::move(source));
        }
    } else {
        // The cap is applied to the item count before the walk, so a null child still uses up one
        // of the places.
        const std::uint32_t params = std::min<std::uint32_t>(
            ZP5_getItemCount(details, teleids::kDescriptionItem), kMaxSources);
        setup->sources.reserve(params);
        for (std::uint32_t p = 0; p < params; ++p) {
            ZP5_Item* child = ZP5_getItem(details, teleids::kDescriptionItem, p);
            if (!child)
                continue;
            auto source = std::make_shared<SourceSetup>();
            std::shared_ptr<const ParamSetup> param = readParam(child);
            // The name must be copied before the next line moves param away. The id and size keep
            // their defaults, -1 and 1.
            source->name = param->name;
            source->params.push_back(std::move(param));
            setup->sources.push_back(std::move(source));
        }
    }
    return setup;
}

} // namespace korr::sdlm
