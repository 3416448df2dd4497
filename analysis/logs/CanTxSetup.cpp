/*
 * Keeps a tree of CAN transmit channels, messages, signals and sub-signals in step with the items
 * of a store. Reading runs from the setup item down, each element bookmarking the item it came
 * from; writing takes the same path, reuses bookmarked items and appends new ones where needed. An
 * element's destructor deletes its bookmarked item, so dropping an element also removes it from
 * the store. Code that wants to forget elements without that effect must release their bookmarks
 * first, as emptyList and CanTxSetup::clear do. A failed write does not stop the rest, but makes
 * the result false.
 */
#include "analysis/logs/CanTxSetup.h"

#include "analysis/logs/StfFormat.h"
#include "core/ports/CanPort.h"

namespace lumo {
namespace {

using stf::valueOr;
using stf::writeExact;

// Lets the bookmarks of a list's elements go, then empties it, so that
// emptying it deletes nothing from the store.
template <class List>
void emptyList(List& list)
{
    // Lists may hold null elements, so the loops in this code test each pointer before using it.
    for (const auto& element : list.items())
        if (element)
            element->releaseBookmarks();
    list.clear();
}

// Reads every child of the type id into a new element appended to the list.
template <class Element, class List>
void readList(List& list, const Zephrin5::Item& parent, std::uint16_t tid)
{
    for (const Zephrin5::Item child : Zephrin5::ItemChildren(parent, tid)) {
        auto element = std::make_shared<Element>();
        element->read(child);
        list.append(element);
    }
}

// The bookmarked item when it is a child of the parent; else no item, so
// that writing into another store (or another parent) makes a new one there
// instead of writing into the old one. An element moved under another
// parent of the same store leaves nothing behind: its old item is deleted,
// or the old parent would still hold it.
Zephrin5::Item childOf(StoreBookmark& bookmark, const Zephrin5::Item& parent)
{
    const Zephrin5::Item item = bookmark.item();
    // Covers an element that has no item yet.
    if (item.isDetached())
        return Zephrin5::Item();
    if (ZP5_getParent(item.handle()) == parent.handle())
        return item;
    // The deletion is limited to the same session: an element written into another store leaves
    // its item in the old one untouched.
    if (bookmark.session() == ZP5_getItemSession(parent.handle()))
        bookmark.deleteItem();
    return Zephrin5::Item();
}

// Writes the list's elements into their items, in list order: an element
// without an item of its own gets a new child of the type id and keeps a
// bookmark on it, and each item moves to its element's position among its
// siblings.
template <class List>
bool writeList(List& list, const Zephrin5::Item& parent, std::uint16_t tid)
{
    bool ok = true;
    for (int position = 0; position < list.count(); ++position) {
        const auto& element = list.at(position);
        if (!element)
            continue;
        Zephrin5::Item item = childOf(element->bookmark, parent);
        if (item.isDetached()) {
            item = parent.appendChild(tid);
            // Without a bookmark the next write would not find this item and would append a second
            // one, so a failed set counts as a failure and the element's content is not written.
            if (item.isDetached() || !element->bookmark.set(item)) {
                ok = false;
                continue;
            }
        }
        // The call stands before && ok so that it runs even after an earlier failure; the other
        // way round, short-circuiting would skip it.
        ok = element->write(item) && ok;
        ok = ZP5_moveItem(item.handle(), static_cast<std::uint32_t>(position)) == ZP5_OK && ok;
    }
    return ok;
}

korr::String subSignalLine(const CanTxSubSignal& subSignal)
{
    // The mask is printed in capital hex without leading zeros: mask 255 with the name Speed gives
    // "0xFF: Speed".
    return korr::String::Format(wxT("0x%llX: "), static_cast<unsigned long long>(subSignal.mask)) +
           subSignal.name;
}

} // namespace

// ---- List models ---------------------------------------------------------------

CanTxMessageModelTraits::CanTxMessageModelTraits()
{
    // A null element shows as empty text, here and in the models below.
    addField(korr::translate("Identifier")).displayTextFunction =
        [](const std::shared_ptr<CanTxMessage>& message) {
            return message ? korr::formatCanId(message->identifier, korr::CanIdFormat::Decimal)
                           : korr::String();
        };
}

CanTxSignalModelTraits::CanTxSignalModelTraits()
{
    addField(korr::translate("Name")).displayTextFunction =
        [](const std::shared_ptr<CanTxSignal>& signal) {
            return signal ? signal->name : korr::String();
        };
    addField(korr::translate("Sub-signals")).displayTextFunction =
        [](const std::shared_ptr<CanTxSignal>& signal) {
            return signal ? signal->subSignalLines() : korr::String();
        };
}

CanTxSubSignalModelTraits::CanTxSubSignalModelTraits()
{
    addField(korr::translate("Name")).displayTextFunction =
        [](const std::shared_ptr<CanTxSubSignal>& subSignal) {
            return subSignal ? subSignal->name : korr::String();
        };
}

// ---- Sub-signals ---------------------------------------------------------------

CanTxSubSignal::~CanTxSubSignal()
{
    // Runs when the last shared pointer to the sub-signal goes. After releaseBookmarks the store
    // item is meant to stay.
    bookmark.deleteItem();
}

void CanTxSubSignal::read(const Zephrin5::Item& item)
{
    bookmark.set(item);
    name = stf::utf16Or(item, stf::VID_NAME, korr::String());
    // A mask that cannot be read counts as 0, so reading goes on with an incomplete item.
    mask = valueOr<std::uint64_t>(item, stf::VID_CAN_TX_MASK, 0);
}

bool CanTxSubSignal::write(const Zephrin5::Item& item) const
{
    bool ok = stf::writeUtf16(item, stf::VID_NAME, name);
    return writeExact<std::uint64_t>(item, stf::VID_CAN_TX_MASK, mask) && ok;
}

korr::String CanTxSubSignal::line() const
{
    return subSignalLine(*this);
}

// ---- Signals -------------------------------------------------------------------

CanTxSignal::~CanTxSignal()
{
    bookmark.deleteItem();
}

void CanTxSignal::releaseBookmarks()
{
    // The sub-signals have to let go as well: each has a destructor of its own that would delete
    // its item.
    for (const auto& subSignal : subSignals.items())
        if (subSignal)
            subSignal->releaseBookmarks();
    bookmark.release();
}

void CanTxSignal::read(const Zephrin5::Item& item)
{
    // Emptied first, so that reading again does not double the list. Going through emptyList keeps
    // the old sub-signals from deleting the very items that are read below.
    emptyList(subSignals);
    bookmark.set(item);
    name = stf::utf16Or(item, stf::VID_NAME, korr::String());
    number = valueOr<std::uint16_t>(item, stf::VID_CAN_TX_NUMBER, 0);
    startBit = valueOr<std::uint8_t>(item, stf::VID_CAN_TX_START_BIT, 0);
    bitCount = valueOr<std::uint8_t>(item, stf::VID_CAN_TX_BIT_COUNT, 0);
    valueType = valueOr<std::uint8_t>(item, stf::VID_CAN_TX_VALUE_TYPE, 0);
    // Any nonzero byte counts as true and is written back as 1.
    byteOrder = valueOr<std::uint8_t>(item, stf::VID_CAN_TX_BYTE_ORDER, 0) != 0;
    readList<CanTxSubSignal>(subSignals, item, stf::TID_CAN_TX_SUB_SIGNAL);
}

bool CanTxSignal::write(const Zephrin5::Item& item)
{
    bool ok = stf::writeUtf16(item, stf::VID_NAME, name);
    ok = writeExact<std::uint16_t>(item, stf::VID_CAN_TX_NUMBER, number) && ok;
    ok = writeExact<std::uint8_t>(item, stf::VID_CAN_TX_START_BIT, startBit) && ok;
    ok = writeExact<std::uint8_t>(item, stf::VID_CAN_TX_BIT_COUNT, bitCount) && ok;
    ok = writeExact<std::uint8_t>(item, stf::VID_CAN_TX_VALUE_TYPE, valueType) && ok;
    ok = writeExact<std::uint8_t>(item, stf::VID_CAN_TX_BYTE_ORDER, byteOrder ? 1 : 0) && ok;
    return writeList(subSignals, item, stf::TID_CAN_TX_SUB_SIGNAL) && ok;
}

korr::String CanTxSignal::subSignalLines() const
{
    korr::String text;
    bool first = true;
    for (const auto& subSignal : subSignals.items()) {
        if (!subSignal)
            continue;
        // A flag rather than the index decides on the line break, since null elements are skipped
        // and the first line need not come from index 0.
        if (!first)
            text += wxT("\r\n");
        text += subSignalLine(*subSignal);
        first = false;
    }
    return text;
}

// ---- Messages ------------------------------------------------------------------

CanTxMessage::~CanTxMessage()
{
    bookmark.deleteItem();
}

void CanTxMessage::releaseBookmarks()
{
    for (const auto& signal : signals.items())
        if (signal)
            signal->releaseBookmarks();
    bookmark.release();
}

void CanTxMessage::read(const Zephrin5::Item& item)
{
    emptyList(signals);
    std::uint32_t extended = 0;
    std::uint16_t standard = 0;
    // The identifier is stored left-aligned, 29 bits in 32 or 11 bits in 16, so the shifts by 3
    // and 5 bring it down: a standard value of 0x2460 gives 0x123. The extended value wins when
    // both are present; when neither can be read, identifier keeps the value it had.
    if (stf::readExact(item, stf::VID_CAN_TX_EXTENDED_ID, extended))
        identifier = (extended >> 3) | korr::CanId::kExtendedFlag;
    else if (stf::readExact(item, stf::VID_CAN_TX_STANDARD_ID, standard))
        identifier = standard >> 5;
    option = valueOr<std::uint8_t>(item, stf::VID_CAN_TX_OPTION, 0);
    period = valueOr<std::uint16_t>(item, stf::VID_CAN_TX_PERIOD, 0);
    bookmark.set(item);
    readList<CanTxSignal>(signals, item, stf::TID_CAN_TX_SIGNAL);
}

bool CanTxMessage::write(const Zephrin5::Item& item)
{
    // The stored name is made from the identifier and is not read back.
    bool ok = stf::writeUtf16(item, stf::VID_NAME, name());
    if (identifier & korr::CanId::kExtendedFlag) {
        // The shift drops the flag bit out of the 32 bits.
        ok = writeExact<std::uint32_t>(item, stf::VID_CAN_TX_EXTENDED_ID, identifier << 3) && ok;
        // The value of the other kind has to go. After a change from extended to standard, read
        // would otherwise still find the old extended value, which it tries first.
        stf::eraseValue(item, stf::VID_CAN_TX_STANDARD_ID);
    } else {
        // The cast to 16 bits keeps the low 11 bits of the identifier: 0x123 becomes 0x2460.
        ok = writeExact<std::uint16_t>(item, stf::VID_CAN_TX_STANDARD_ID,
                                       static_cast<std::uint16_t>(identifier << 5)) &&
             ok;
        stf::eraseValue(item, stf::VID_CAN_TX_EXTENDED_ID);
    }
    ok = writeExact<std::uint8_t>(item, stf::VID_CAN_TX_OPTION, option) && ok;
    ok = writeExact<std::uint16_t>(item, stf::VID_CAN_TX_PERIOD, period) && ok;
    return writeList(signals, item, stf::TID_CAN_TX_SIGNAL) && ok;
}

korr::String CanTxMessage::name() const
{
    return korr::String(wxT("Message: ")) + korr::CanId(identifier).text();
}

// ---- Channels ------------------------------------------------------------------

CanTxChannel::~CanTxChannel()
{
    bookmark.deleteItem();
}

void CanTxChannel::releaseBookmarks()
{
    // Starts the release of the whole subtree, since each message passes it on to its signals and
    // those to their sub-signals.
    for (const auto& message : messages.items())
        if (message)
            message->releaseBookmarks();
    bookmark.release();
}

void CanTxChannel::read(const Zephrin5::Item& item)
{
    emptyList(messages);
    bookmark.set(item);
    // Reduced to the low byte, as CanTxSetup::read does when it picks the slot, so that the
    // channel's number and its key agree: 0x0102 gives 2 in both places.
    number = valueOr<std::uint16_t>(item, stf::VID_CAN_TX_NUMBER, 0) & 0xFF;
    readList<CanTxMessage>(messages, item, stf::TID_CAN_TX_MESSAGE);
}

bool CanTxChannel::write(const Zephrin5::Item& item)
{
    bool ok = stf::writeUtf16(item, stf::VID_NAME, name());
    ok = writeExact<std::uint16_t>(item, stf::VID_CAN_TX_NUMBER,
                                   static_cast<std::uint16_t>(number)) &&
         ok;
    return writeList(messages, item, stf::TID_CAN_TX_MESSAGE) && ok;
}

korr::String CanTxChannel::name() const
{
    // Numbers count from 0 in the store and from 1 in the name: channel 0 is "CAN TX 1".
    return korr::String::Format(wxT("CAN TX %d"), number + 1);
}

// ---- The setup -----------------------------------------------------------------

const std::shared_ptr<CanTxChannel>& CanTxSetup::channel(std::uint8_t number)
{
    // Indexing with a new number inserts an empty slot, which is filled right away; a caller
    // therefore never gets a null pointer, and asking for a channel creates it.
    std::shared_ptr<CanTxChannel>& slot = channels_[number];
    if (!slot)
        slot = std::make_shared<CanTxChannel>(number);
    return slot;
}

void CanTxSetup::clear()
{
    // Must come before channels_.clear(), whose destructor calls would otherwise delete the
    // channels' items from the store.
    for (const auto& [number, channel] : channels_)
        if (channel)
            channel->releaseBookmarks();
    channels_.clear();
    enabled = false;
}

void CanTxSetup::read(const Zephrin5::Item& setupItem)
{
    // Done before the item is looked up, so a setup without one leaves no channels and enabled
    // false.
    clear();
    const Zephrin5::Item item = stf::attachedChild(setupItem, stf::TID_CAN_TX);
    if (item.isDetached())
        return;
    enabled = valueOr<std::uint8_t>(item, stf::VID_CAN_TX_ENABLE, 0) != 0;
    // Two items with the same number share one channel object, and the later one replaces the
    // content read from the earlier.
    for (const Zephrin5::Item child : Zephrin5::ItemChildren(item, stf::TID_CAN_TX_CHANNEL))
        channel(static_cast<std::uint8_t>(valueOr<std::uint16_t>(child, stf::VID_CAN_TX_NUMBER, 0)))
            ->read(child);
}

bool CanTxSetup::write(const Zephrin5::Item& setupItem)
{
    if (setupItem.isDetached())
        return false;
    const Zephrin5::Item item = stf::childOrAppend(setupItem, stf::TID_CAN_TX);
    if (item.isDetached())
        return false;
    bool ok = writeExact<std::uint8_t>(item, stf::VID_CAN_TX_ENABLE, enabled ? 1 : 0);
    // Unlike writeList this does not move items into position, because a channel is found by its
    // stored number and not by its place among its siblings.
    for (const auto& [number, channel] : channels_) {
        if (!channel)
            continue;
        Zephrin5::Item target = childOf(channel->bookmark, item);
        if (target.isDetached()) {
            // A new channel keeps a bookmark on its new item, so that the
            // next write finds it instead of appending another one.
            target = item.appendChild(stf::TID_CAN_TX_CHANNEL);
            if (target.isDetached() || !channel->bookmark.set(target)) {
                ok = false;
                continue;
            }
        }
        ok = channel->write(target) && ok;
    }
    return ok;
}

} // namespace lumo
