#pragma once
// The telemetry details of a serial telemetry setup file (".sts"): the one
// writer and reader of its storage layout.
//
// Layout: item 198 under the root holds the header values (TeleDetailsHeader,
// written by SerialTeleChannel::writeSetup) and 6026, the frame size, which
// sizes the slot table on reading. Its children:
// - 107, one per entry of the per-slot table that has a description (the
//   earlier layout, still read when there are no slot groups): 8000 the slot
//   index, then a description;
// - 100, one per slot group: 8000 first slot, 10030 and 10031 its code and
//   its code as first read (32-bit form), 1044 width, 1002 "Slot.<first>",
//   13502 the fixed value (fixed groups only) and 1040 (1 fixed, else 0); its
//   descriptions as children 107.
// A description is either short (placeholders: 1002, 10030, 10031) or full
// (name, units, byte order, sign, real-valued, format, mask, scaling in the
// linear or, marked by 12011, the rational form, decimals, codes, range,
// function-table entries 108 and the enumeration as item 120).
//
// Slot numbering: the slot index of every item is 0-based, the index into the
// stream's data slots ("tele1 data01" is slot 0). In the earlier layout a
// description's slot is its position among the 107 children of item 198;
// the item's own key (107 for all of them) names no slot.
//
// Reading takes a value only at its exact width, else the default. Bounds of
// a file from another user: the slot table has at most 255 entries (6026 is
// one byte), at most 256 slot groups and 64 descriptions per group are read,
// a width above 8 counts as 8, names are cut at 1024 characters, a function
// table of more than 1024 entries is left out; the rest of a file beyond
// them is ignored. Names that resolve to no parameter of
// the definition are listed: once each for slot groups, once per item for
// the earlier layout.
//
// The reader closes its session on every path. Main thread only.
#include "app/telemetry/model/TelemetryParameters.h"
#include "core/foundation/base/String.h"
#include "ecu/memory/EcuComCode.h"

#include <cstdint>
#include <vector>

namespace Zephrin5 {
class LegacySession;
struct Location;
} // namespace Zephrin5

namespace vellora {
class EcuObject;
class Vdf;
} // namespace vellora

namespace korr {

struct TeleDetailsHeader
{
    std::uint8_t header = 0;
    bool checksumAll = false;
    bool checksumInverted = false;
    std::uint32_t baud = 9600;
    std::uint8_t count = 0;
    bool mode9Bit = false;
    bool modeOdd = false;
    bool modeParity = false;
    bool uartEnable = false;
    std::uint8_t channel = 0;
};

struct TeleSlotEntry
{
    // The parameter that fills the position, or none.
    vellora::EcuObject* object = nullptr;
    // The memory of the byte it sends, or the slot's stored code.
    vellora::EcuComCode code;
    bool fixed = false;
    std::uint64_t fixedValue = 0;

    bool operator==(const TeleSlotEntry&) const = default;
};

class TeleDetailsWriter
{
public:
    // The session's current item is the details item; the builder is built.
    TeleDetailsWriter(const TelemetryParameterBuilder& builder, Zephrin5::LegacySession& session);

    void writeAll();
    // One description item for each per-slot entry that has one.
    void writeChannelGroups();
    void writeSlots();

    bool linkChannels() const { return linkChannels_; }

private:
    void writeSlot(const TelemetrySlotGroup& group);
    void writeChannel(unsigned slot, const sdlm::ParamSetup& channel);

    const TelemetryParameterBuilder& builder_;
    Zephrin5::LegacySession& session_;
    std::int32_t bookmark_ = -1;
    bool linkChannels_ = false;
};

// Writes one description item (key 107) under the current item.
void writeDescription(Zephrin5::LegacySession& session, unsigned slot,
                      const sdlm::ParamSetup& description);

class TeleDetailsReader
{
public:
    static constexpr unsigned kMaxGroups = 256;
    static constexpr unsigned kMaxDescriptions = 64;
    static constexpr unsigned kMaxWidth = 8;
    static constexpr std::size_t kMaxNameLength = 1024;

    // Names resolve among the parameters of the definition.
    explicit TeleDetailsReader(const vellora::Vdf& vdf) : vdf_(vdf) {}

    // korr::Exception "Failed to open file" or "Failed to locate telemetry
    // details in the file".
    void read(const String& path);
    // The same from any source, in the session given, which is closed on
    // every path.
    void read(Zephrin5::LegacySession& session, const Zephrin5::Location& source);

    // Steps of read, on the details item as the session's current item.
    void readHeader(Zephrin5::LegacySession& session);
    void readSlots(Zephrin5::LegacySession& session);
    void readChannelsFlat(Zephrin5::LegacySession& session);

    const TeleDetailsHeader& header() const { return header_; }
    unsigned slotCount() const { return unsigned(slots_.size()); }
    // The entry, an all-zero one past the table.
    TeleSlotEntry slot(unsigned index) const;
    const std::vector<String>& missing() const { return missing_; }

private:
    void set(unsigned index, const TeleSlotEntry& entry);
    vellora::EcuObject* resolve(const String& name);

    const vellora::Vdf& vdf_;
    TeleDetailsHeader header_;
    std::vector<TeleSlotEntry> slots_;
    std::vector<String> missing_;
};

// The name the import's callers use.
using TelemetryDetailsReader = TeleDetailsReader;

} // namespace korr
