#pragma once
// The CAN frames a logger transmits, as a logger setup in an STF store
// describes them: channels (item 244 under the setup's item 243), each with
// messages (245), each message with signals (246), each signal with
// sub-signals (247). The STF file owns one CanTxSetup, reads it after
// opening and writes it before saving.
//
// Every channel, message, signal and sub-signal keeps a bookmark on its own
// store item from its first read or write on, so a write updates the items
// it read and stored children follow the order of the lists. An element
// moved to another list of the same store (a message to another channel)
// takes its item with it: the item under the old parent is deleted and the
// element written into a new one under the new parent. Written into another
// store, an element gets a new item there and the old store stays as it is. Destroying an
// element whose item still exists deletes that item: removing a row from a
// list removes its stored item too. Clearing (and destroying) the setup lets
// every bookmark go first, so that it leaves the store as it is.
//
// Identifiers are CAN identifier words (bits 0-28 the identifier, bit 29 an
// extended one). An extended identifier is stored as identifier << 3 in 1143,
// a standard one as identifier << 5 in 1059; the other value is deleted.
//
// Missing values read as the defaults of the read functions; nothing is
// reported and nothing throws for bad store contents. One thread at a time,
// like the store session.
#include "analysis/logs/StoreBookmark.h"
#include "core/foundation/base/String.h"
#include "core/models/model/FieldTraits.h"
#include "core/models/model/RandomAccessModel.h"
#include "platform/zephrin5/Zephrin5Item.h"

#include <cstdint>
#include <map>
#include <memory>

namespace lumo {

namespace stf {
inline constexpr std::uint16_t VID_CAN_TX_ENABLE = 1097; // uint8, of item 243
inline constexpr std::uint16_t TID_CAN_TX_MESSAGE = 245;
inline constexpr std::uint16_t TID_CAN_TX_SIGNAL = 246;
inline constexpr std::uint16_t TID_CAN_TX_SUB_SIGNAL = 247;
inline constexpr std::uint16_t VID_CAN_TX_NUMBER = 1029;      // uint16
inline constexpr std::uint16_t VID_CAN_TX_STANDARD_ID = 1059; // uint16, identifier << 5
inline constexpr std::uint16_t VID_CAN_TX_EXTENDED_ID = 1143; // uint32, identifier << 3
inline constexpr std::uint16_t VID_CAN_TX_OPTION = 6072;      // uint8
inline constexpr std::uint16_t VID_CAN_TX_PERIOD = 1067;      // uint16, milliseconds
inline constexpr std::uint16_t VID_CAN_TX_START_BIT = 6073;   // uint8
inline constexpr std::uint16_t VID_CAN_TX_BIT_COUNT = 6074;   // uint8
inline constexpr std::uint16_t VID_CAN_TX_VALUE_TYPE = 6075;  // uint8
inline constexpr std::uint16_t VID_CAN_TX_BYTE_ORDER = 6055;  // uint8, 1: natural order
inline constexpr std::uint16_t VID_CAN_TX_MASK = 13500;       // uint64
} // namespace stf

class CanTxMessage;
class CanTxSignal;
class CanTxSubSignal;

// The message list: one column, the identifier (bits 0-28) in decimal.
class CanTxMessageModelTraits : public korr::FieldTraits<std::shared_ptr<CanTxMessage>>
{
public:
    CanTxMessageModelTraits();
};

// The signal list: the name, then the lines of its sub-signals.
class CanTxSignalModelTraits : public korr::FieldTraits<std::shared_ptr<CanTxSignal>>
{
public:
    CanTxSignalModelTraits();
};

// The sub-signal list: the name.
class CanTxSubSignalModelTraits : public korr::FieldTraits<std::shared_ptr<CanTxSubSignal>>
{
public:
    CanTxSubSignalModelTraits();
};

using CanTxMessageList = korr::DequeModel<std::shared_ptr<CanTxMessage>, CanTxMessageModelTraits>;
using CanTxSignalList = korr::DequeModel<std::shared_ptr<CanTxSignal>, CanTxSignalModelTraits>;
using CanTxSubSignalList =
    korr::DequeModel<std::shared_ptr<CanTxSubSignal>, CanTxSubSignalModelTraits>;

class CanTxSubSignal
{
public:
    CanTxSubSignal() = default;
    virtual ~CanTxSubSignal();

    // Bookmarks the item; name from 1002, mask from 13500 (0 unless it holds
    // exactly 8 bytes).
    void read(const Zephrin5::Item& item);
    // False when the store refuses a value.
    bool write(const Zephrin5::Item& item) const;
    // "0x<mask in upper-case hexadecimal>: <name>".
    korr::String line() const;
    void releaseBookmarks() { bookmark.release(); }

    korr::String name;
    std::uint64_t mask = 0;
    StoreBookmark bookmark;
};

class CanTxSignal
{
public:
    CanTxSignal() = default;
    virtual ~CanTxSignal();

    void read(const Zephrin5::Item& item);
    bool write(const Zephrin5::Item& item);
    // The sub-signals' lines, "\r\n" between them.
    korr::String subSignalLines() const;
    void releaseBookmarks();

    korr::String name;
    std::uint16_t number = 0;
    std::uint8_t startBit = 0;
    std::uint8_t bitCount = 0;
    // 0 signed, 1 unsigned, 2 floating of 32 bits (16 with a bit count of
    // 16), 3 floating of 64 bits: the codes of an STF file's raw channels.
    std::uint8_t valueType = 1;
    // True for the natural (unswapped) byte order.
    bool byteOrder = false;
    CanTxSubSignalList subSignals;
    StoreBookmark bookmark;
};

class CanTxMessage
{
public:
    CanTxMessage() = default;
    virtual ~CanTxMessage();

    void read(const Zephrin5::Item& item);
    bool write(const Zephrin5::Item& item);
    // "Message: " and the identifier's text (CanId::text()).
    korr::String name() const;
    void releaseBookmarks();

    std::uint32_t identifier = 0;
    std::uint8_t option = 0;
    std::uint16_t period = 100; // milliseconds
    CanTxSignalList signals;
    StoreBookmark bookmark;
};

class CanTxChannel
{
public:
    explicit CanTxChannel(int number = 0) : number(number) {}
    virtual ~CanTxChannel();

    void read(const Zephrin5::Item& item);
    bool write(const Zephrin5::Item& item);
    // "CAN TX <number + 1>".
    korr::String name() const;
    void releaseBookmarks();

    int number = 0;
    CanTxMessageList messages;
    StoreBookmark bookmark;
};

// The CAN transmit setup of a logger setup: the enabled flag (1097 of item
// 243) and the channels by number.
class CanTxSetup
{
public:
    CanTxSetup() = default;
    CanTxSetup(const CanTxSetup&) = delete;
    CanTxSetup& operator=(const CanTxSetup&) = delete;
    ~CanTxSetup() { clear(); }

    // The channel of that number, made empty on first use.
    const std::shared_ptr<CanTxChannel>& channel(std::uint8_t number);
    const std::map<std::uint8_t, std::shared_ptr<CanTxChannel>>& channels() const
    {
        return channels_;
    }

    // Clears, then reads the setup item's first item 243; disabled without
    // one. Channels are looked up by the low 8 bits of their stored number,
    // and a channel's number is those 8 bits: channel items that carry the
    // same low byte read into one channel, the later one wins.
    void read(const Zephrin5::Item& setupItem);
    // Writes into the first item 243, appended when there is none; false
    // when there is none or the store refuses an item or a value.
    bool write(const Zephrin5::Item& setupItem);
    // Lets every bookmark go, then empties the channels; the store stays
    // untouched.
    void clear();
    // The name the STF file uses on closing.
    void release() { clear(); }

    bool enabled = false;

private:
    std::map<std::uint8_t, std::shared_ptr<CanTxChannel>> channels_;
};

// The name the STF file and the logger setup know it by.
using CanTransmitSetup = CanTxSetup;

} // namespace lumo
