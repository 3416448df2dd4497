#pragma once
// lumo::logger::LoggerStoreOutput: writes what a LoggerProcessor decoded
// into the store session that holds the logger setup, so that the saved store
// is an STF log the analysis side opens like any other.
//
// Everything goes under the logger item, the root's first child of the
// processor's logger type:
//   137  one per stored beacon of each run (writeRunBeacons), at most
//        kMaxBeacons in the store: 1067 hundredths x 10 (u16), 1068 second,
//        1069 minute, 1070 hour, 1071 day, 1072 month, 1073 2000 + year byte
//        (u16), 1074 the type, 6047 the type or 255 above 31, 1018 the time
//        in ms (u32); the rest u8.
//   1018 the total decoded time in ms (u32), when there are output channels.
//   135  one per output channel in list order: its samples as the data
//        block, 1002 its name, 13522 = 0 (u64).
//   133  one per output channel (the setup's are deleted first): 1002, 1010 =
//        0 (u8) and its rate against 1/1000 s.
//   For each status pair in record-id order (the old 251 items deleted):
//   135  the time channel: 1002 its name, with child 249 (2005 identifier,
//        1002, 6105 = 4, 10035 = 0x0F) holding 250 (13508-13511: the time
//        unit and an offset of 0, u64 each) and 135 (the time samples);
//   251  the value channel: 1002, 2005, 1051 = 254 (u16), 10015 = -1 (i32),
//        6105 its length, 10035 one bit per value byte, reference 96 to the
//        249 item keyed by 2005. The value channel's own data item gets the
//        same reference, through which the STF reader finds its times.
//   107  the setup's "~Z:" clones are deleted; every other output item with
//        a proxy index (8030) of 0 or more whose chain of references 1 leads
//        to the source item of an output channel with status data gets a
//        clone: "~Z:" + its name, a new 2005, 1104 = 0, 10015 = -1, its
//        reference 65, a reference 1 to the status value channel's 251 item;
//        the original gets a reference 97 to the clone (all keyed by 2005).
//        A chain that comes back to an item it passed ends there.
// The root's notes item (138, when the setup has one) then takes the message
// summary in 1135, and its own 138 child (when present) the notes document.
//
// Storage calls that fail do not stop the writing: the first failure of a
// call is posted at level Error ("Zephrin Error: %0") and the call answers
// false. Rates and times that do not fit raise exceptions that end it.
//
// One thread, the processing thread, like the processor and the session.
#include "analysis/logger/LoggerProcessor.h"
#include "analysis/logs/LogNotes.h"
#include "core/foundation/base/String.h"
#include "platform/zephrin5/Zephrin5Item.h"

#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

namespace lumo::logger {

// Item, value and reference ids the store output writes beyond those of the
// STF tree (StfFormat.h, StfChannels.h, StfRates.h).
inline constexpr std::uint16_t TID_STATUS_TIME = 249;
inline constexpr std::uint16_t REF_STATUS_CLONE = 97;
inline constexpr std::uint16_t kStatusSourceKind = 254;

// The values of the item 137 of one beacon (see above for each run's
// beacons; the ECU log writer uses the same form). False when the store
// refuses a value.
bool writeBeaconMark(const Zephrin5::Item& item, const Beacon& beacon);

class LoggerStoreOutput
{
public:
    static constexpr std::size_t kMaxBeacons = 5000;
    static constexpr const char* kExcessiveBeaconsText =
        "Attempting to insert an excessive beacon count %0.  Truncating to %1";
    static constexpr const char* kStorageErrorText = "Zephrin Error: %0";
    static constexpr const char* kStatusPrefix = "~Z:";

    // The store whose root is `root`; the logger item is its first child of
    // `loggerType`. Messages go to the processor, at level Info unless said.
    LoggerStoreOutput(LoggerProcessor& processor, Zephrin5::Item root, std::uint16_t loggerType);

    // The root's first child of the logger type; no item when there is none.
    Zephrin5::Item loggerItem() const;

    // After each run: the run's stored beacons appended as 137 items, cut so
    // that the logger item holds no more than kMaxBeacons ("Attempting to
    // insert an excessive beacon count %0.  Truncating to %1" with the count
    // the store would have held and the count it holds). False when a
    // storage call failed or there is no logger item.
    bool writeRunBeacons();

    // After the last run: the channels, status data, "~Z:" clones and notes
    // (see above). The channel loop ends when the processor's continue
    // callback says stop; the notes then stay unwritten. `writeLoggerNotes`
    // puts the processor's own entries into `notes` (application, logger
    // type, name, version, serial, dates); `summary` is read when the notes
    // item is written. Throws what the rate writer and lumo::ToTimestampChecked
    // throw. False when a storage call failed or there is no logger item.
    bool writeChannels(LogNotes& notes, const korr::String& summary,
                       const std::function<void()>& writeLoggerNotes = {});

    // What the last writeChannels counted: samples of the output channels.
    std::uint64_t totalSamples() const { return totalSamples_; }

private:
    void writeStatusPairs(const Zephrin5::Item& logger);
    void writeStatusClones(const Zephrin5::Item& logger);
    void writeNotes(LogNotes& notes, const korr::String& summary);
    // Remembers a failed call (status not ZP5_OK) once; true when it
    // succeeded.
    bool check(int status, const Zephrin5::Item& item);
    bool checkItem(const Zephrin5::Item& item, const Zephrin5::Item& parent);

    LoggerProcessor& processor_;
    Zephrin5::Item root_;
    std::uint16_t loggerType_;
    bool failed_ = false;
    std::uint64_t totalSamples_ = 0;
    // The data items of the output channels and the status items of the
    // value channels, by channel, for the references made after them.
    std::vector<std::pair<const RecordChannel*, Zephrin5::Item>> dataItems_;
    std::vector<std::pair<std::uint16_t, Zephrin5::Item>> statusItems_;
};

// The store output a processor is given (LoggerProcessor::setStoreOutput):
// a LoggerStoreOutput over the processor's session, logger type, notes and
// message summary, with the processor's own notes step.
class ProcessorStoreOutput : public ILoggerStoreOutput
{
public:
    void writeRunBeacons(LoggerProcessor& processor) override;
    void writeChannels(LoggerProcessor& processor) override;
    // True once a storage call of this output failed (it was posted).
    bool failed() const override { return failed_; }

private:
    bool failed_ = false;
};

} // namespace lumo::logger
