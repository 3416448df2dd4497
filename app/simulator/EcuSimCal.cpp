/*
 * Keeps the simulated memory in lazily made pages and tells listeners what was written.
 * forEachPagePiece splits each access at page borders; the value forms build on the raw ones, and
 * the checksum update on both. Writes end in writeRaw, which copies under lock_, queues the range
 * and posts changeSignal_ if no notification is pending; notifyChanges then sorts the queue by
 * region and emits the signals. findPage, touchPage, copyIn and noteWritten take no lock
 * themselves and rely on the caller holding it.
 */
#include "app/simulator/EcuSimCal.h"

#include "core/runtime/threads/MainThreadQueue.h"
#include "ecu/calibration/RegionChecksumSequence.h"
#include "ecu/definition/Region.h"
#include "ecu/definition/Vdf.h"
#include "ecu/pins/PinModel.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

namespace txcore {

namespace ecu_sim_cal_detail {

// Calls `piece(bank, page number, offset in page, offset in the range,
// length)` for each part of the range that lies in one page. Positions are
// 64-bit so that a range near the top of the address space never wraps.
template <class F>
void forEachPagePiece(const vellora::EcuDataRef& ref, F&& piece)
{
    // Four bytes at 0x1FFE give two calls: page 1, offset 0xFFE, range offset 0, length 2, then
    // page 2, offset 0, range offset 2, length 2. An empty range gives no call.
    std::uint64_t position = ref.address;
    const std::uint64_t end = position + ref.size;
    std::uint32_t done = 0;
    while (position < end) {
        const auto offset = std::uint32_t(position % EcuSimCal::kPageSize);
        const auto length =
            std::uint32_t(std::min<std::uint64_t>(EcuSimCal::kPageSize - offset, end - position));
        piece(ref.page, std::uint32_t(position / EcuSimCal::kPageSize), offset, done, length);
        position += length;
        done += length;
    }
}

std::uint64_t widthMask(std::uint32_t size)
{
    // Shifting a 64-bit value by 64 is undefined, so eight bytes and more take the all-ones
    // branch. Two bytes give 0xFFFF, none gives 0.
    return size >= 8 ? ~std::uint64_t(0) : (std::uint64_t(1) << (8 * size)) - 1;
}

} // namespace ecu_sim_cal_detail

using namespace ecu_sim_cal_detail;

EcuSimCal::EcuSimCal()
{
    changeSignal_.connect([this] { notifyChanges(); });
    vellora::attachPinNames(*this);
}

EcuSimCal::~EcuSimCal()
{
    // Listeners hear of the end while the pages and the definition link still exist. The detach
    // below is skipped when the definition has died or now has another calibration.
    destroyed(this);
    if (vellora::Vdf* definition = definition_.get();
        definition && definition->calibration() == this)
        definition->attachCalibration(nullptr);
}

void EcuSimCal::setDefinition(vellora::Vdf* definition)
{
    std::lock_guard guard(lock_);
    vellora::Vdf* old = definition_.get();
    if (old == definition && definition)
        return;
    // The old definition must not keep pointing at memory laid out for
    // another.
    if (old && old->calibration() == this)
        old->attachCalibration(nullptr);
    definition_ = definition;
    pages_.clear();
    // Queued ranges belong to the old layout. A notification already posted still runs, but finds
    // only ranges written after this point.
    pendingRanges_.clear();
}

// Looks up without creating a page. The pointer is good only while the caller holds lock_, since
// clear or setDefinition frees the pages.
const EcuSimCal::Page* EcuSimCal::findPage(std::uint16_t bank, std::uint32_t number) const
{
    const auto found = pages_.find({bank, number});
    return found == pages_.end() ? nullptr : found->second.get();
}

EcuSimCal::Page& EcuSimCal::touchPage(std::uint16_t bank, std::uint32_t number)
{
    std::unique_ptr<Page>& slot = pages_[{bank, number}];
    if (!slot)
        slot = std::make_unique<Page>();
    return *slot;
}

bool EcuSimCal::readRaw(const vellora::EcuDataRef& ref, std::uint8_t* data, bool* allKnown) const
{
    std::lock_guard guard(lock_);
    bool known = true;
    forEachPagePiece(ref, [&](std::uint16_t bank, std::uint32_t number, std::uint32_t offset,
                              std::uint32_t at, std::uint32_t length) {
        const Page* page = findPage(bank, number);
        if (!page) {
            std::memset(data + at, 0, length);
            known = false;
            return;
        }
        std::memcpy(data + at, page->data.data() + offset, length);
        // States are scanned only when the caller asked and nothing unwritten has turned up yet.
        // An empty range counts as known.
        if (allKnown && known)
            for (std::uint32_t i = 0; i < length; ++i)
                if (page->states[offset + i] & kStateNew) {
                    known = false;
                    break;
                }
    });
    if (allKnown)
        *allKnown = known;
    return true;
}

void EcuSimCal::copyIn(const vellora::EcuDataRef& ref, const std::uint8_t* data)
{
    forEachPagePiece(ref, [&](std::uint16_t bank, std::uint32_t number, std::uint32_t offset,
                              std::uint32_t at, std::uint32_t length) {
        const std::uint8_t* bytes = data + at;
        // Bytes equal to what the page holds (zero for a page never made)
        // leave it untouched, so reads of unwritten memory allocate nothing.
        if (const Page* page = findPage(bank, number)) {
            if (std::memcmp(page->data.data() + offset, bytes, length) == 0)
                return;
        } else if (std::all_of(bytes, bytes + length, [](std::uint8_t b) { return b == 0; })) {
            return;
        }
        // One differing byte is enough to copy the whole piece and mark all of it written: 00 05
        // over two untouched zeros clears kStateNew on both. Other state bits are kept.
        Page& page = touchPage(bank, number);
        std::memcpy(page.data.data() + offset, bytes, length);
        for (std::uint32_t i = 0; i < length; ++i)
            page.states[offset + i] &= std::uint8_t(~kStateNew);
    });
}

void EcuSimCal::noteWritten(const vellora::EcuDataRef& ref)
{
    changed_.store(true);
    pendingRanges_.push_back({ref.address, ref.size, ref.page});
    if (!notifyPending_.exchange(true))
        korr::postSignalToMainThread(changeSignal_);
}

void EcuSimCal::writeRaw(const vellora::EcuDataRef& ref, const std::uint8_t* data)
{
    std::lock_guard guard(lock_);
    copyIn(ref, data);
    noteWritten(ref);
}

void EcuSimCal::clear()
{
    std::lock_guard guard(lock_);
    pages_.clear();
}

std::size_t EcuSimCal::pageCount() const
{
    std::lock_guard guard(lock_);
    return pages_.size();
}

void EcuSimCal::notifyChanges()
{
    vellora::Vdf* definition = definition_.get();
    // The flag is cleared before the queue is taken, so a write in between posts once more.
    // Clearing it afterwards would let a write queue its range without a post, and the range would
    // wait for a later write.
    notifyPending_.store(false);
    {
        std::lock_guard guard(lock_);
        regionRanges_.clear();
        otherRanges_.clear();
        if (definition) {
            for (const vellora::ChangeDetail& range : pendingRanges_) {
                bool inRegion = false;
                for (int i = 0; i < definition->regionCount() && !inRegion; ++i) {
                    const vellora::Region* region = definition->regionAt(i);
                    // The range must lie wholly in one region of the same address extension. For a
                    // region of 0x100 bytes at 0x1000, four bytes at 0x10FE end at 0x1102, past
                    // 0x1100, and count as outside. The 64-bit sums cannot wrap.
                    inRegion = region && region->addressExtension() == range.addressExtension &&
                               region->contains(range.address) &&
                               std::uint64_t(range.address) + range.size <=
                                   std::uint64_t(region->start()) + region->size();
                }
                (inRegion ? regionRanges_ : otherRanges_).push_back(range);
            }
        }
        // Without a definition nobody can place the ranges: they are dropped.
        pendingRanges_.clear();
    }
    if (!regionRanges_.empty()) {
        // Signals go out after the lock above is released, and from a local copy: a slot may call
        // notifyChanges again, which clears the member lists.
        const std::vector<vellora::ChangeDetail> ranges = regionRanges_;
        calChanged(ranges);
        changed(ranges);
    }
    if (!otherRanges_.empty()) {
        const std::vector<vellora::ChangeDetail> ranges = otherRanges_;
        volatileChanged(ranges);
        changed(ranges);
    }
}

// ---- ICalibration ----

bool EcuSimCal::readBytes(const vellora::EcuDataRef& ref, std::uint8_t* data,
                          std::uint8_t* states) const
{
    std::lock_guard guard(lock_);
    // lock_ is recursive, so readRaw can take it again; holding it here keeps data and states of
    // the same moment.
    readRaw(ref, data);
    if (states)
        forEachPagePiece(ref, [&](std::uint16_t bank, std::uint32_t number, std::uint32_t offset,
                                  std::uint32_t at, std::uint32_t length) {
            const Page* page = findPage(bank, number);
            if (page)
                std::memcpy(states + at, page->states.data() + offset, length);
            else
                std::memset(states + at, kStateNew, length);
        });
    return true;
}

bool EcuSimCal::writeBytes(const vellora::EcuDataRef& ref, const std::uint8_t* data,
                           std::uint8_t /*state*/, std::uint8_t /*option*/)
{
    writeRaw(ref, data);
    return true;
}

std::uint64_t EcuSimCal::readValue(const vellora::EcuDataRef& ref, std::uint8_t* state)
{
    const std::uint32_t size = std::min<std::uint32_t>(ref.size, 8);
    std::uint8_t bytes[8] = {};
    bool known = true;
    readRaw({ref.address, size, ref.page}, bytes, &known);
    std::uint64_t value = 0;
    // The byte at the highest address goes in first, so 34 12 in memory reads as 0x1234.
    for (std::uint32_t i = size; i-- > 0;)
        value = (value << 8) | bytes[i];
    if (state)
        *state = known ? 0 : kStateNew;
    return value;
}

bool EcuSimCal::writeMasked(const vellora::EcuDataRef& ref, std::uint64_t value, std::uint64_t mask,
                            std::uint8_t state, std::uint8_t option)
{
    const std::uint32_t size = std::min<std::uint32_t>(ref.size, 8);
    const vellora::EcuDataRef range{ref.address, size, ref.page};
    std::lock_guard guard(lock_);
    // A mask of 0 replaces the whole value. With old 0x1234, value 0xAB56 and mask 0x00FF the
    // result is 0x1256. The lock spans read and write, so another thread's change to the unmasked
    // bits is not lost.
    if (mask != 0) {
        const std::uint64_t old = readValue(range);
        value = (value & mask) | (old & ~mask);
    }
    value &= widthMask(size);
    std::uint8_t bytes[8] = {};
    for (std::uint32_t i = 0; i < size; ++i)
        bytes[i] = std::uint8_t(value >> (8 * i));
    writeRaw(range, bytes);
    return true;
}

std::size_t EcuSimCal::regionBlockSize(int index) const
{
    const vellora::Vdf* definition = definition_.get();
    const vellora::Region* region = definition ? definition->regionAt(index) : nullptr;
    return region ? region->size() : 0;
}

korr::String EcuSimCal::getCalDataHash() const
{
    throw std::runtime_error("EcuSimCal::getCalDataHash Not implemented");
}

// ---- Checksums ----

bool EcuSimCal::regionChecksum(int regionIndex, std::int64_t& value) const
{
    std::lock_guard guard(lock_);
    return vellora::computeRegionChecksum(*this, regionIndex, value);
}

void EcuSimCal::updateRegionChecksums()
{
    std::lock_guard guard(lock_);
    const vellora::Vdf* definition = definition_.get();
    if (!definition)
        return;
    for (int i = 0; i < definition->regionCount(); ++i) {
        const auto field = vellora::regionChecksumField(*definition, i);
        std::int64_t computed = -1;
        if (!field || !regionChecksum(i, computed))
            continue;
        const std::uint32_t size = field->ref.size;
        std::uint8_t stored[4] = {};
        readRaw(field->ref, stored);
        std::uint8_t wanted[4] = {};
        for (std::uint32_t b = 0; b < size; ++b) {
            // For 0x1234 in two bytes, msbFirst gives shifts 8 and 0 and so 12 34; otherwise the
            // bytes are 34 12.
            const std::uint32_t shift = 8 * (field->msbFirst ? size - 1 - b : b);
            wanted[b] = std::uint8_t(std::uint64_t(computed) >> shift);
        }
        // writeRaw reports a range even when the bytes are equal, so without this test an update
        // would announce unchanged checksums.
        if (std::memcmp(stored, wanted, size) == 0)
            continue;
        std::uint64_t value = 0;
        // writeMasked stores the low byte first, so the value is packed in reverse: 12 34 becomes
        // 0x3412 and lands in memory as 12 34 again.
        for (std::uint32_t b = size; b-- > 0;)
            value = (value << 8) | wanted[b];
        writeMasked(field->ref, value, widthMask(size), kKeepStates, 0);
    }
}

} // namespace txcore
