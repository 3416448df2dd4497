/*
 * Holds the working copy of an ECU's memory on top of a definition: one block per region with
 * data, baseline and state bytes, sparse pages for writable addresses outside the blocks, and a
 * cell store per log map. Reads and writes look for a block first and fall back to the pages. A
 * write that alters data queues a change through noteChange; the queue goes out at once, or when
 * the last holder calls release, and the runtime functions then get their turn to react. Extension
 * sources, constants and runtime functions are rebuilt together by rebuildExtension, because the
 * later ones are made from the earlier ones.
 */
#include "ecu/calibration/Calibration.h"

#include "core/foundation/archivexml/ArchiveXml.h"
#include "core/foundation/base/Exception.h"
#include "core/foundation/base/StringToNumber.h"
#include "core/runtime/crypto/Digest.h"
#include "core/runtime/files/ReplacingFile.h"
#include "ecu/calibration/CalibrationAspect.h"
#include "ecu/calibration/CalibrationFile.h"
#include "ecu/calibration/RegionChecksumSequence.h"
#include "ecu/definition/Region.h"
#include "ecu/definition/Vdf.h"
#include "ecu/formula/RuntimeFunction.h"
#include "ecu/objects/EcuObject.h"
#include "ecu/objects/LogMap.h"
#include "ecu/objects/LogMapTarget.h"
#include "ecu/objects/Map.h"
#include "ecu/objects/UserScalar.h"
#include "ecu/objects/extensions/EcuDefExtension.h"
#include "ecu/objects/extensions/ExtensionFileSource.h"
#include "ecu/pins/PinModel.h"
#include "platform/zephrin5/Zephrin5.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace vellora {

using namespace calfile;

// The definition is copied, so this calibration can attach itself to the copy without touching the
// caller's. Blocks are built first, because the later steps work on a calibration whose memory can
// already be read.
Calibration::Calibration(const Vdf& definition, EcuServicesPtr services)
    : services_(servicesOrDefaults(services)), vdf_(std::make_shared<Vdf>(definition))
{
    buildRegions();
    vdf_->attachCalibration(this);
    buildLogMapStores();
    buildUserScalarStates();
    rebuildExtension();
    attachPinNames(*this);
}

// Here the definition is shared, not copied, and the constructor does not attach this calibration
// to it. The destructor therefore asks whom the definition points to before it detaches.
Calibration::Calibration(std::shared_ptr<Vdf> definition, EcuServicesPtr services)
    : services_(servicesOrDefaults(services)), vdf_(std::move(definition))
{
    // Has to come before buildRegions, which dereferences the definition.
    if (!vdf_)
        throw korr::Exception(korr::String("Invalid ECU definition pointer"));
    buildRegions();
    buildLogMapStores();
    buildUserScalarStates();
    rebuildExtension();
    attachPinNames(*this);
}

Calibration::Calibration(const Calibration& other)
    : ICalibration(other), FormulaContext(other), services_(other.services_),
      vdf_(std::make_shared<Vdf>(*other.vdf_)), changeCount_(other.changeCount_),
      notes_(other.notes_), extensionSources_(other.extensionSources_), constants_(other.constants_)
{
    // Gives zero-filled blocks of the copied definition; the loop below then fills them by
    // position. A block whose size differs from its counterpart stays zeroed.
    buildRegions();
    for (std::size_t i = 0; i < blocks_.size() && i < other.blocks_.size(); ++i) {
        if (blocks_[i].data.size() != other.blocks_[i].data.size())
            continue;
        blocks_[i].data = other.blocks_[i].data;
        blocks_[i].baseline = other.blocks_[i].baseline;
        blocks_[i].states = other.blocks_[i].states;
    }
    // Pages are copied by content, so a later write to one calibration does not show up in the
    // other.
    for (const auto& [key, page] : other.pages_)
        pages_.emplace(key, std::make_unique<Page>(*page));
    // The stores are keyed by LogMap address, and those addresses belong to the other definition,
    // hence the lookup by name. A log map that the copied definition does not know, such as a user
    // log map, is passed over.
    for (const auto& [logMap, store] : other.logMaps_) {
        const LogMap* mine = vdf_->findLogMap(logMap->name());
        if (!mine)
            continue;
        LogMapStore& target = storeFor(*mine);
        // Cell count and target byte count must both agree. Equal cell counts alone would not do,
        // since the element size may differ: 10 cells take 20 target bytes at size 2 and 40 at
        // size 4.
        if (target.cells.size() == store.cells.size() &&
            target.target.size() == store.target.size()) {
            target.cells = store.cells;
            target.states = store.states;
            target.target = store.target;
            target.mod = store.mod;
        }
    }
    vdf_->attachCalibration(this);
    // storeFor returns an existing store as it is, so this only adds stores for log maps that the
    // loop above did not reach and keeps the copied cells.
    buildLogMapStores();
    buildUserScalarStates();
    rebuildExtension();
    attachPinNames(*this);
}

Calibration::~Calibration()
{
    // Listeners are told first, while the members are still intact. The runtime functions go next,
    // because on their way out they enable again what they had disabled, which needs the
    // definition and the extension alive.
    destroyed(this);
    runtimeFunctions_.reset();
    // With a shared definition another calibration may be the attached one; that link is left
    // alone.
    if (vdf_ && vdf_->calibration() == this)
        vdf_->attachCalibration(nullptr);
}

// Makes one block per region index, also for a null or absent region, so that a position in
// blocks_ equals the region index. regionIndexOf and blockAt index the table on that assumption.
// Only present regions get data, baseline and state bytes, and these three vectors have the same
// length.
void Calibration::buildRegions()
{
    blocks_.clear();
    for (int i = 0; i < vdf_->regionCount(); ++i) {
        const Region* region = vdf_->regionAt(i);
        Block block;
        block.region = i;
        if (region) {
            block.start = region->start();
            block.size = region->size();
            block.page = region->addressExtension();
            block.present = region->isPresent();
            block.dataRegion = block.present && isDataRegionType(region->kind());
        }
        if (block.present) {
            block.data.assign(block.size, 0);
            block.baseline.assign(block.size, 0);
            block.states.assign(block.size, 0);
        }
        blocks_.push_back(std::move(block));
    }
}

// Kinds 0 to 4, 6 and 7 count as data; 5 and anything outside 0 to 7 do not. The answer decides
// which blocks notifyAllChanged announces, copyFrom copies and sameData compares.
bool Calibration::isDataRegionType(std::int32_t kind)
{
    return kind >= 0 && kind <= 7 && kind != 5;
}

// Where regions overlap, the first block in table order wins. The end is computed in 64 bits so
// that a block reaching the top of the address space works: start 0xFFFF0000 with size 0x10000
// ends at 0x100000000, which would wrap to 0 in 32 bits. Gives -1 when no block holds the address.
int Calibration::regionIndexOf(std::uint32_t address) const
{
    for (const Block& block : blocks_)
        if (block.start <= address &&
            std::uint64_t(address) < std::uint64_t(block.start) + block.size)
            return block.region;
    return -1;
}

// Null means the address has no block bytes. An absent region that is first in the table to cover
// the address also gives null, even if a later, present one covers it too.
Calibration::Block* Calibration::blockAt(std::uint32_t address)
{
    const int index = regionIndexOf(address);
    if (index < 0 || !blocks_[std::size_t(index)].present)
        return nullptr;
    return &blocks_[std::size_t(index)];
}

const Calibration::Block* Calibration::blockAt(std::uint32_t address) const
{
    return const_cast<Calibration*>(this)->blockAt(address);
}

// Creates the page on first use, with its bytes marked uninitialised. Meant for writing; reads go
// through writtenPage, so that looking at an address does not allocate. Pages are keyed by address
// extension and page number, which keeps equal addresses of different extensions apart.
Calibration::Page& Calibration::pageFor(std::uint16_t extension, std::uint32_t address) const
{
    std::unique_ptr<Page>& page = pages_[{extension, address / kPageSize}];
    if (!page) {
        page = std::make_unique<Page>();
        page->states.fill(kStateUninitialised);
    }
    return *page;
}

const Calibration::Page* Calibration::writtenPage(std::uint16_t extension,
                                                  std::uint32_t address) const
{
    const auto found = pages_.find({extension, address / kPageSize});
    return found == pages_.end() ? nullptr : found->second.get();
}

// Reads up to 8 bytes as a little-endian number, whatever byte order the object itself has. Bytes
// past the end of the block read as zero. The state is that of the first byte inside a block;
// outside the blocks it only tells whether some byte was never written.
std::uint64_t Calibration::readValue(const EcuDataRef& ref, std::uint8_t* state)
{
    const Block* block = blockAt(ref.address);
    // Walks a copy of the list, so a snooper may remove itself or add another one during the call.
    for (IAddrSnoop* snoop : std::vector<IAddrSnoop*>(snoops_))
        snoop->snoop(ref, block != nullptr);
    const std::uint32_t size = std::min<std::uint32_t>(ref.size, 8);
    std::uint8_t bytes[8] = {};
    std::uint8_t first = 0;
    if (block) {
        const std::size_t offset = ref.address - block->start;
        // Cuts the read at the block's end. A 4-byte read that starts 2 bytes before the end takes
        // 2 bytes, and the upper half of the value stays zero.
        const std::size_t n = std::min<std::size_t>(size, block->data.size() - offset);
        std::memcpy(bytes, block->data.data() + offset, n);
        first = n ? block->states[offset] : 0;
    } else {
        bool uninitialised = false;
        for (std::uint32_t i = 0; i < size; ++i) {
            // The sum is 64 bits wide so that a read running past 0xFFFFFFFF stops there instead
            // of wrapping round to address 0.
            const std::uint64_t address = std::uint64_t(ref.address) + i;
            if (address > 0xFFFFFFFFu)
                break;
            // The page is looked up per byte, since the value may straddle a page border.
            const Page* page = writtenPage(ref.page, std::uint32_t(address));
            bytes[i] = page ? page->data[address % kPageSize] : 0;
            uninitialised |=
                !page || (page->states[address % kPageSize] & kStateUninitialised) != 0;
        }
        first = uninitialised ? kStateUninitialised : 0;
    }
    if (state)
        *state = first;
    std::uint64_t value = 0;
    // Goes from the highest byte down: bytes 34 12 give 0x12, then 0x1234.
    for (std::uint32_t i = size; i-- > 0;)
        value = (value << 8) | bytes[i];
    return value;
}

// Counterpart of readValue on the baseline bytes, without telling the snoopers. Pages have no
// baseline, so an address outside the blocks gives 0 with inRegion false; the flag is what tells
// that from a baseline of 0.
std::uint64_t Calibration::readBaselineValue(const EcuDataRef& ref, bool* inRegion) const
{
    const Block* block = blockAt(ref.address);
    if (inRegion)
        *inRegion = block != nullptr;
    if (!block)
        return 0;
    const std::size_t offset = ref.address - block->start;
    const std::size_t n = std::min<std::size_t>(std::min<std::uint32_t>(ref.size, 8),
                                                block->baseline.size() - offset);
    std::uint64_t value = 0;
    for (std::size_t i = n; i-- > 0;)
        value = (value << 8) | block->baseline[offset + i];
    return value;
}

// Copies raw bytes, with their states if wanted. At the end of a block only the bytes that exist
// are copied and the result is still true; the rest of the caller's buffer is left untouched,
// which is why storedChecksum starts from a zeroed one. False means that the range is neither in a
// block nor writable by the definition.
bool Calibration::readBytes(const EcuDataRef& ref, std::uint8_t* data, std::uint8_t* states) const
{
    // The objects read their elements here: the snoopers hear of these reads
    // as of readValue's.
    const Block* block = blockAt(ref.address);
    for (IAddrSnoop* snoop : std::vector<IAddrSnoop*>(snoops_))
        snoop->snoop(ref, block != nullptr);
    if (block) {
        const std::size_t offset = ref.address - block->start;
        const std::size_t n = std::min<std::size_t>(ref.size, block->data.size() - offset);
        std::memcpy(data, block->data.data() + offset, n);
        if (states)
            std::memcpy(states, block->states.data() + offset, n);
        return true;
    }
    if (!vdf_->isWritableRange(ref))
        return false;
    std::uint32_t done = 0;
    while (done < ref.size) {
        const std::uint32_t address = ref.address + done;
        const std::uint32_t offset = address % kPageSize;
        // One round per page: a 10-byte read that starts 3 bytes before a page border takes 3
        // bytes, then 7 from offset 0 of the next page.
        const std::uint32_t n = std::min(ref.size - done, kPageSize - offset);
        // Memory nobody wrote reads as uninitialised zeros.
        if (const Page* page = writtenPage(ref.page, address)) {
            std::memcpy(data + done, page->data.data() + offset, n);
            if (states)
                std::memcpy(states + done, page->states.data() + offset, n);
        } else {
            std::memset(data + done, 0, n);
            if (states)
                std::memset(states + done, kStateUninitialised, n);
        }
        done += n;
    }
    return true;
}

// Tells how many bytes from the reference's address on can be fetched by a single readBytes with
// the same result as reading them piece by piece. Zero means that the caller must read singly: a
// snooper wants to hear of the individual reads, or the start lies in no block.
std::uint32_t Calibration::wholeReadSize(const EcuDataRef& ref) const
{
    if (!snoops_.empty() || !ref.hasAddress())
        return 0;
    const Block* block = blockAt(ref.address);
    if (!block || block->start > ref.address)
        return 0;
    const std::uint64_t loaded =
        std::min<std::uint64_t>(block->size, std::min(block->data.size(), block->states.size()));
    std::uint64_t end = std::min<std::uint64_t>(std::uint64_t(ref.address) + ref.size,
                                                std::uint64_t(block->start) + loaded);
    // Every address of the span must find the same block as its start: the
    // first block of the table that holds the start holds it too, and no
    // block before that one begins inside it.
    for (const Block& other : blocks_) {
        // Example: the table holds 0x180 (size 0x40) before 0x100 (size 0x100), and 0x100 bytes
        // are asked for at 0x100. The first entry begins inside the span and cuts the end to
        // 0x180; the second holds the start and ends the loop. The result is 0x80, since from
        // 0x180 on the first entry would answer.
        const std::uint64_t otherEnd = std::uint64_t(other.start) + other.size;
        if (other.start <= ref.address && ref.address < otherEnd) {
            end = std::min(end, otherEnd);
            break;
        }
        if (other.start > ref.address && other.start < end)
            end = other.start;
    }
    return end > ref.address ? std::uint32_t(end - ref.address) : 0;
}

// Gives the written bytes one common state; kKeepStates leaves the states of block bytes as they
// are.
bool Calibration::writeBytes(const EcuDataRef& ref, const std::uint8_t* data, std::uint8_t state,
                             std::uint8_t option)
{
    return writeRoutine(ref, data, state, nullptr);
}

// Takes a state for each byte. Since states is given, writeRoutine does not look at the common
// state passed along with it; a single entry may still be kKeepStates.
bool Calibration::writeBytesWithStates(const EcuDataRef& ref, const std::uint8_t* data,
                                       const std::uint8_t* states)
{
    return writeRoutine(ref, data, kKeepStates, states);
}

// Common path of both write methods. Block bytes are written one by one so that locked ones can be
// stepped over; the rest goes to pages, if the definition allows it. True means that the range was
// accepted, not that something changed: locked bytes are skipped without notice, and what lies
// past the block's end is dropped.
bool Calibration::writeRoutine(const EcuDataRef& ref, const std::uint8_t* data, std::uint8_t state,
                               const std::uint8_t* states)
{
    if (Block* block = blockAt(ref.address)) {
        const std::size_t offset = ref.address - block->start;
        const std::size_t n = std::min<std::size_t>(ref.size, block->data.size() - offset);
        // With the switch on, a locked byte keeps both its data and its state, so a write cannot
        // lift the lock either.
        const bool locking = lockSwitch();
        bool dataChanged = false;
        bool stateChanged = false;
        for (std::size_t i = 0; i < n; ++i) {
            std::uint8_t& stored = block->data[offset + i];
            std::uint8_t& storedState = block->states[offset + i];
            if (locking && (storedState & kStateLocked))
                continue;
            if (stored != data[i]) {
                stored = data[i];
                dataChanged = true;
            }
            const std::uint8_t newState = states ? states[i] : state;
            if (newState != kKeepStates && newState != storedState) {
                // The kStateWriteCleared bit is taken out here and does not reach a block's stored
                // state through this path.
                storedState = std::uint8_t(newState & ~kStateWriteCleared);
                stateChanged = true;
            }
        }
        // The hash covers the data bytes only.
        if (dataChanged)
            dataHash_.clear();
        if (dataChanged || stateChanged)
            noteChange(ref);
        return true;
    }
    if (!vdf_->isWritableRange(ref))
        return false;
    // For pages only a difference in data counts as a change; new states are stored without a
    // notice.
    bool differed = false;
    std::uint32_t done = 0;
    while (done < ref.size) {
        const std::uint32_t address = ref.address + done;
        const std::uint32_t offset = address % kPageSize;
        const std::uint32_t n = std::min(ref.size - done, kPageSize - offset);
        Page& page = pageFor(ref.page, address);
        if (std::memcmp(page.data.data() + offset, data + done, n) != 0) {
            differed = true;
            std::memcpy(page.data.data() + offset, data + done, n);
        }
        // Under kKeepStates the uninitialised mark still has to go, because the byte has now been
        // written, even if the value is zero like before.
        for (std::uint32_t i = 0; i < n; ++i) {
            std::uint8_t& stored = page.states[offset + i];
            if (states)
                stored = states[done + i];
            else if (state != kKeepStates)
                stored = state;
            else
                stored = std::uint8_t(stored & ~kStateUninitialised);
        }
        done += n;
    }
    if (differed)
        noteChange(ref);
    return true;
}

// Files the change as calibration or volatile memory, which deliverPending announces through
// different signals. With no retain outstanding it goes out at once; otherwise it waits for the
// release that brings the count to zero.
void Calibration::noteChange(const EcuDataRef& ref)
{
    const ChangeDetail change{ref.address, ref.size, ref.page};
    if (vdf_->isCalibrationMemory(ref))
        pendingCal_.push_back(change);
    else
        pendingVolatile_.push_back(change);
    if (useCount_ == 0)
        flush();
}

// Only the step from 1 to 0 flushes, so nested retain and release pairs deliver one batch at the
// outermost release. A surplus release does nothing.
void Calibration::release()
{
    if (useCount_ > 0 && --useCount_ == 0)
        flush();
}

void Calibration::deliverPending()
{
    if (!pendingCal_.empty()) {
        // The list is moved out before the signals are sent. A listener that writes then queues
        // into an empty list and does not disturb the one being walked.
        const std::vector<ChangeDetail> changes = std::move(pendingCal_);
        pendingCal_.clear();
        // Counted once per batch and before the signals, so listeners already see the new count.
        // Volatile changes below do not raise it.
        ++changeCount_;
        calChanged(changes);
        changed(changes);
        // The enable conditions of the runtime functions hear of the
        // objects whose memory changed (nothing to look up without any).
        if (runtimeFunctions_ && !runtimeFunctions_->all().empty()) {
            // Remembers the objects already announced: one that overlaps several changes of the
            // batch is signalled once.
            std::vector<MetaObject*> seen;
            for (const ChangeDetail& change : changes)
                for (EcuObject* object : vdf_->objectsOverlapping(
                         {change.address, change.size, std::uint16_t(change.addressExtension)})) {
                    MetaObject* meta = object;
                    if (std::find(seen.begin(), seen.end(), meta) == seen.end()) {
                        seen.push_back(meta);
                        objectChanged(meta);
                    }
                }
        }
    }
    if (!pendingVolatile_.empty()) {
        const std::vector<ChangeDetail> changes = std::move(pendingVolatile_);
        pendingVolatile_.clear();
        volatileChanged(changes);
        changed(changes);
    }
}

// Delivers the batch, lets the runtime functions react, then delivers what they caused. The update
// runs once per flush and not again after the second batch, so this method itself does not loop.
// The pointer is null while rebuildExtension swaps the functions.
void Calibration::flush()
{
    deliverPending();
    // The runtime functions apply what the batch changed; the objects whose
    // enabled flag changed go out as one more batch.
    if (runtimeFunctions_) {
        std::vector<EcuDataRef> refs;
        runtimeFunctions_->update(&refs);
        for (const EcuDataRef& ref : refs)
            pendingCal_.push_back({ref.address, ref.size, ref.page});
    }
    if (!pendingCal_.empty())
        deliverPending();
}

// Announces the data regions in full without altering a byte, for listeners that have to read
// everything again. Obeys the same batching as a write.
void Calibration::notifyAllChanged()
{
    for (const Block& block : blocks_)
        if (block.dataRegion)
            pendingCal_.push_back({block.start, block.size, block.page});
    if (useCount_ == 0)
        flush();
}

// Overwrites the states of blocks and log map cells, lock bits included, without asking
// lockSwitch. Pages keep theirs. The signals go out directly, even between retain and release.
void Calibration::setAllStates(std::uint8_t state)
{
    std::vector<ChangeDetail> changes;
    for (Block& block : blocks_) {
        if (!block.present)
            continue;
        std::fill(block.states.begin(), block.states.end(), state);
        changes.push_back({block.start, block.size, block.page});
    }
    for (auto& [logMap, store] : logMaps_)
        std::fill(store.states.begin(), store.states.end(), state);
    ++changeCount_;
    calChanged(changes);
    changed(changes);
    // A second loop, so that the states of every log map are set before the first listener hears
    // of one. Row and column -1 stand for the whole map.
    for (auto& [logMap, store] : logMaps_)
        logMapChanged(const_cast<LogMap*>(logMap), -1, -1);
}

void Calibration::addAddrSnoop(IAddrSnoop* snoop)
{
    // Null and a snooper already in the list are ignored, so one removal undoes any number of
    // additions.
    if (snoop && std::find(snoops_.begin(), snoops_.end(), snoop) == snoops_.end())
        snoops_.push_back(snoop);
}

void Calibration::removeAddrSnoop(IAddrSnoop* snoop)
{
    snoops_.erase(std::remove(snoops_.begin(), snoops_.end(), snoop), snoops_.end());
}

// From here on readBaselineValue gives the present data. The vectors keep their equal lengths,
// which the reads rely on.
void Calibration::keepAsBaseline()
{
    for (Block& block : blocks_)
        block.baseline = block.data;
}

// Zero covers both an index out of range and a region that is not present.
std::size_t Calibration::regionBlockSize(int index) const
{
    if (index < 0 || std::size_t(index) >= blocks_.size())
        return 0;
    return blocks_[std::size_t(index)].data.size();
}

// Puts a whole image into a region: data and baseline become equal, so nothing in it counts as
// modified against the baseline. States stay and locks are not asked. A shorter image fills the
// block from its start and leaves the rest; a longer one is refused before anything is written.
bool Calibration::writeRegionBlock(int index, const std::uint8_t* data, std::size_t size)
{
    if (index < 0 || std::size_t(index) >= blocks_.size())
        return false;
    Block& block = blocks_[std::size_t(index)];
    if (block.data.empty() || size > block.data.size())
        return false;
    std::memcpy(block.data.data(), data, size);
    std::memcpy(block.baseline.data(), data, size);
    // The cached hash must be dropped by whatever writes block data, here as in writeRoutine, or
    // getCalDataHash would go on returning the old one.
    dataHash_.clear();
    noteChange({block.start, std::uint32_t(size), block.page});
    return true;
}

std::uint64_t Calibration::dataSize() const
{
    std::uint64_t total = 0;
    for (const Block& block : blocks_)
        total += block.data.size();
    return total;
}

// Computed on demand and kept until a write clears it. The blocks go in by table order as bare
// bytes, without addresses, sizes or states; pages are not part of it. An empty string serves as
// the mark for "not computed".
korr::String Calibration::getCalDataHash() const
{
    if (dataHash_.empty()) {
        korr::sha256::Context context;
        korr::sha256::init(context);
        for (const Block& block : blocks_)
            if (!block.data.empty())
                korr::sha256::update(context, block.data.data(), block.data.size());
        std::uint8_t digest[korr::sha256::kDigestSize];
        korr::sha256::final(context, digest);
        dataHash_ = korr::String(korr::bytesToHex(digest, sizeof digest).c_str());
    }
    return dataHash_;
}

// ---- Checksums ----

namespace calibration_checksums {

std::optional<RegionChecksumField> fieldOf(const Vdf& definition, std::int64_t regionIndex)
{
    return regionChecksumField(definition, regionIndex);
}

} // namespace calibration_checksums

bool Calibration::computeChecksum(std::int64_t regionIndex, std::int64_t& value) const
{
    return computeRegionChecksum(*this, regionIndex, value);
}

// Reads the checksum field from the calibration's own memory. The field may be at most 4 bytes
// long, the size of the buffer.
bool Calibration::storedChecksum(std::int64_t regionIndex, std::int64_t& value) const
{
    const auto field = calibration_checksums::fieldOf(*vdf_, regionIndex);
    std::uint8_t bytes[4] = {};
    if (!field || !readBytes(field->ref, bytes))
        return false;
    std::uint64_t number = 0;
    for (std::uint32_t i = 0; i < field->ref.size; ++i) {
        // Picks the bytes from the most significant down. Bytes 12 34 give 0x1234 when the field
        // is stored with its highest byte first, otherwise 0x3412.
        const std::uint32_t at = field->msbFirst ? i : field->ref.size - 1 - i;
        number = (number << 8) | bytes[at];
    }
    value = std::int64_t(number);
    return true;
}

// Goes through the regions in index order, so a checksum kept inside a higher-numbered region is
// in place before that region is computed. Regions without a field, or whose checksum cannot be
// computed, are left out.
void Calibration::updateChecksums()
{
    for (int i = 0; i < vdf_->regionCount(); ++i) {
        const auto field = calibration_checksums::fieldOf(*vdf_, i);
        std::int64_t computed = -1, stored = -1;
        if (!field || !computeChecksum(i, computed))
            continue;
        // A correct checksum is not written again.
        if (storedChecksum(i, stored) && stored == computed)
            continue;
        const auto number = std::uint32_t(computed);
        std::uint8_t bytes[4] = {};
        for (std::uint32_t b = 0; b < field->ref.size; ++b) {
            // Reverse of storedChecksum: 0x1234 in 2 bytes uses shifts 8 and 0 with the highest
            // byte first, giving 12 34, and shifts 0 and 8 otherwise, giving 34 12.
            const std::uint32_t shift = 8 * (field->msbFirst ? field->ref.size - 1 - b : b);
            bytes[b] = std::uint8_t(number >> shift);
        }
        // kKeepStates, so correcting a checksum does not mark its bytes as modified.
        writeBytes(field->ref, bytes, kKeepStates, 0);
    }
}

// Stops at the first region whose stored checksum is unreadable or different. Regions without a
// checksum do not count against the result.
bool Calibration::verifyChecksums() const
{
    for (int i = 0; i < vdf_->regionCount(); ++i) {
        const Region* region = vdf_->regionAt(i);
        if (!region || !region->hasChecksum())
            continue;
        // The start value -1 also covers a computation that yields nothing: a stored value comes
        // from at most 4 bytes and is never negative, so the comparison then fails.
        std::int64_t computed = -1, stored = -1;
        computeChecksum(i, computed);
        if (!storedChecksum(i, stored) || stored != computed)
            return false;
    }
    return true;
}

// Takes over data and states of the data regions from a calibration of the same definition. Name,
// version and the place of each region are compared before the first write, so a refusal leaves
// this calibration unchanged. The bytes go through writeBytesWithStates, so locks apply, and a
// region that the source cannot read keeps its content while the result is still true.
bool Calibration::copyFrom(ICalibration& source)
{
    const Vdf* theirs = source.vdf();
    if (!theirs || theirs->name() != vdf_->name() || theirs->version() != vdf_->version() ||
        theirs->regionCount() != vdf_->regionCount())
        return false;
    for (int i = 0; i < vdf_->regionCount(); ++i) {
        const Region* mine = vdf_->regionAt(i);
        const Region* other = theirs->regionAt(i);
        if (!mine || !other || mine->start() != other->start() || mine->size() != other->size() ||
            mine->addressExtension() != other->addressExtension())
            return false;
    }
    // Holds back the notices, so listeners get the copied regions as one batch at the release
    // below.
    retain();
    for (Block& block : blocks_) {
        if (!block.dataRegion || block.data.empty())
            continue;
        std::vector<std::uint8_t> data(block.size), states(block.size);
        if (!source.readBytes({block.start, block.size, block.page}, data.data(), states.data()))
            continue;
        writeBytesWithStates({block.start, block.size, block.page}, data.data(), states.data());
    }
    release();
    return true;
}

// Compares the bytes of the data regions only; states, baselines, pages and log maps play no part.
bool Calibration::sameData(const Calibration& other) const
{
    if (vdf_->regionCount() != other.vdf_->regionCount() || blocks_.size() != other.blocks_.size())
        return false;
    for (std::size_t i = 0; i < blocks_.size(); ++i)
        if (blocks_[i].dataRegion && blocks_[i].data != other.blocks_[i].data)
            return false;
    return true;
}

// ---- Log maps ----

namespace {

// A target value as its element keeps it: converted to the element's type.
// A floating value for an integer element is rounded to the nearest whole
// number and held to the type's range; cutting its bits would store some
// other number altogether.
Var asTargetElement(const Var& value, std::uint32_t type)
{
    // Only the low byte of the type describes the element: its size bits and the floating flag.
    const std::uint32_t code = type & 0xFF;
    // For an unsigned 2-byte element 12.6 becomes 13 and 70000.4 becomes 65535. Whole-number
    // values and floating elements skip this and take the plain conversion at the end.
    if (value.isFloating() && (code & VarType::FloatingBit) == 0 && (code & VarType::SizeMask)) {
        const Var lowest = Var::typeMinimum(code);
        const Var highest = Var::typeMaximum(code);
        const double rounded = korr::round(value.toDouble());
        // NaN would fail both range comparisons below and reach the conversion, so it is stored as
        // zero.
        if (std::isnan(rounded))
            return Var(0, code);
        if (rounded <= lowest.toDouble())
            return lowest;
        // Equality counts too, and the limit itself is returned. The largest signed 64-bit number
        // turns into 2^63 as a double, one past the range, and must not go through the conversion.
        if (rounded >= highest.toDouble())
            return highest;
        return Var::ofDouble(rounded).convertedTo(code);
    }
    return value.convertedTo(code);
}

} // namespace

// Finds the cell store of a log map or creates it on first use, which is why const methods may end
// up adding one. The key is the object's address, so the entry has to be erased before the LogMap
// is freed.
Calibration::LogMapStore& Calibration::storeFor(const LogMap& logMap) const
{
    auto found = logMaps_.find(&logMap);
    if (found != logMaps_.end())
        return found->second;
    LogMapStore& store = logMaps_[&logMap];
    auto* self = const_cast<Calibration*>(this);
    auto& map = const_cast<LogMap&>(logMap);
    if (map.baseMap()) {
        MetaObject* rows = map.axis(0, self);
        MetaObject* columns = map.axis(1, self);
        // A missing axis counts as one row or column, so a map without axes has a single cell. A
        // negative count becomes zero and gives a store without cells.
        store.rows = rows ? std::max(rows->siteCount(self), 0) : 1;
        store.columns = columns ? std::max(columns->siteCount(self), 0) : 1;
    }
    // Axis counts come from the definition: a log map far beyond any real
    // one (thousands of cells) keeps no cells rather than asking for memory
    // without bound.
    constexpr std::size_t kMaxLogMapCells = std::size_t(1) << 22;
    // The bound is 4194304 cells: 2048 by 2048 is still kept, 2049 by 2048 is not. With rows and
    // columns at zero, cellStore then refuses every cell of this log map.
    if (std::size_t(store.rows) * std::size_t(store.columns) > kMaxLogMapCells) {
        store.rows = 0;
        store.columns = 0;
    }
    const std::size_t cells = std::size_t(store.rows) * std::size_t(store.columns);
    LogMapTarget* target = logMap.existingTarget();
    MetaObject* mapped = target ? target->targetObject() : nullptr;
    // The target elements take the type of the mapped object if there is one, otherwise that of
    // the log map.
    std::uint32_t type = mapped ? mapped->rawType(self) : map.rawType(self);
    std::uint32_t size = type & 0x3F;
    // The low six bits of a type are its size in bytes. Anything below 2 is replaced by type 130,
    // whose low six bits give 2 again, so type and size still agree.
    if (size < 2) {
        type = 130;
        size = 2;
    }
    store.targetType = type;
    store.elementSize = size;
    // For a mapped log map the target values are not kept here, and getLogMapTarget and
    // setLogMapTarget throw on this flag.
    store.mapped = mapped != nullptr;
    store.mappedObject = mapped;
    store.cells.assign(cells, {0.0f, 0.0f});
    store.states.assign(cells, 0);
    store.target.assign(cells * size, 0);
    store.mod.assign(cells, 0);
    // Comes last, because it compares the finished store's axes and target size with those of the
    // user log map.
    takeOverUserLogMap(logMap, store);
    return store;
}

// When a log map of the same name exists as a user log map, its cells move into the new store. If
// the axes differ, the cells are dropped, as the user store is erased in either case.
void Calibration::takeOverUserLogMap(const LogMap& logMap, LogMapStore& store) const
{
    LogMap* user = findUserLogMap(logMap.name());
    if (!user || user == &logMap)
        return;
    // Searches directly instead of calling storeFor, which would create a store just to take it
    // over.
    const auto found = logMaps_.find(user);
    if (found == logMaps_.end())
        return;
    const LogMapStore& theirs = found->second;
    // Same axes (or none on both): the cells line up.
    const bool sameAxes = logMap.axisCount(const_cast<Calibration*>(this)) ==
                              user->axisCount(const_cast<Calibration*>(this)) &&
                          theirs.rows == store.rows && theirs.columns == store.columns;
    if (sameAxes) {
        store.cells = theirs.cells;
        store.states = theirs.states;
        store.mod = theirs.mod;
        // The element type may differ although the axes agree; the target bytes then stay zero,
        // since they could not be split into elements.
        if (theirs.target.size() == store.target.size())
            store.target = theirs.target;
    }
    // The definition's log map takes the user log map's place.
    logMaps_.erase(found);
}

LogMap* Calibration::findUserLogMap(const korr::String& name) const
{
    for (const auto& logMap : userLogMaps_)
        if (logMap->name() == name)
            return logMap.get();
    return nullptr;
}

// Reads one log map definition from XML and keeps it beside those of the definition. Unreadable
// text throws a korr::Exception; text that can be read but not used returns null and changes
// nothing. A user log map of the same name is replaced and its cells are lost. The result is owned
// by this calibration and valid until it is replaced in turn.
LogMap* Calibration::addUserLogMap(const korr::String& xmlText)
{
    auto logMap = std::make_unique<LogMap>(korr::String(), vdf_.get());
    try {
        korr::ArchiveXml archive(korr::ArchiveRead);
        archive.readFromString(xmlText);
        if (!archive.beginElement(L"logmap"))
            throw korr::Exception(korr::String("Log map definition: no \"logmap\" element"));
        logMap->serialize(static_cast<korr::Archive&>(archive));
    } catch (const korr::Exception&) {
        throw;
    } catch (const std::exception& error) {
        // Other standard exceptions are turned into korr::Exception, so the caller has one type to
        // catch.
        throw korr::Exception(korr::String("Log map definition: ") +
                              korr::String::fromUtf8(error.what()));
    }
    // Kept only when it has a name and a source in the definition and does
    // not shadow one of the definition's own log maps. (A file names a log
    // map without a name by its position among the definition's.)
    if (logMap->name().empty() || !logMap->baseMap() || vdf_->findLogMap(logMap->name()))
        return nullptr;
    if (LogMap* old = findUserLogMap(logMap->name())) {
        // The store goes before the object, because its key is the object's address; left behind,
        // it could be found by a later LogMap allocated at the same place.
        logMaps_.erase(old);
        std::erase_if(userLogMaps_, [old](const auto& held) { return held.get() == old; });
    }
    userLogMaps_.push_back(std::move(logMap));
    LogMap* added = userLogMaps_.back().get();
    // Creates the cells right away, so that they exist before the first access.
    storeFor(*added);
    return added;
}

void Calibration::buildLogMapStores()
{
    for (int i = 0; i < vdf_->logMapCount(); ++i)
        if (const LogMap* logMap = vdf_->logMapAt(i))
            storeFor(*logMap);
}

// ---- Constants and user scalars ----

void Calibration::setConstants(std::vector<CalibrationConstant> constants)
{
    // The constants become values of the extension, so new ones require a full rebuild.
    constants_ = std::move(constants);
    rebuildExtension();
}

// Keeps one state per user scalar index, also for a null scalar, because applyUserScalars pairs
// both lists by position.
void Calibration::buildUserScalarStates()
{
    userScalarStates_.clear();
    for (int i = 0; i < vdf_->userScalarCount(); ++i) {
        UserScalar::CalibrationState state;
        if (const UserScalar* scalar = vdf_->userScalarAt(i))
            state.valid = scalar->isValid();
        userScalarStates_.push_back(std::move(state));
    }
}

UserScalar::CalibrationState* Calibration::userScalarState(int index)
{
    if (index < 0 || std::size_t(index) >= userScalarStates_.size())
        return nullptr;
    return &userScalarStates_[std::size_t(index)];
}

// Carries the states held here into the definition's scalars. refresh comes after the other
// setters, so it sees the complete state.
void Calibration::applyUserScalars()
{
    for (std::size_t i = 0; i < userScalarStates_.size(); ++i) {
        UserScalar* scalar = vdf_->userScalarAt(std::int64_t(i));
        if (!scalar)
            continue;
        const UserScalar::CalibrationState& state = userScalarStates_[i];
        scalar->setStateText(state.text);
        scalar->setStateValid(state.valid);
        scalar->setStateFlag(state.flag);
        scalar->setStateNumbers(state.first, state.second);
        scalar->refresh();
    }
}

// Turns row and column into an index, row by row: with 3 columns, row 2 and column 1 give 2 * 3 +
// 1 = 7. Null means out of range, and index is then not to be used.
Calibration::LogMapStore* Calibration::cellStore(const LogMap& logMap, int row, int column,
                                                 std::size_t& index) const
{
    LogMapStore& store = storeFor(logMap);
    if (row < 0 || column < 0 || row >= store.rows || column >= store.columns)
        return nullptr;
    index = std::size_t(row) * std::size_t(store.columns) + std::size_t(column);
    if (index >= store.cells.size())
        return nullptr;
    return &store;
}

// May be the replacement type chosen by storeFor instead of the log map's own.
std::pair<std::uint32_t, std::uint32_t> Calibration::logMapTargetType(const LogMap& logMap) const
{
    const LogMapStore& store = storeFor(logMap);
    return {store.targetType, store.elementSize};
}

bool Calibration::logMapCell(const LogMap& logMap, int row, int column, float& value, float& weight,
                             std::uint8_t* state) const
{
    std::size_t index = 0;
    const LogMapStore* store = cellStore(logMap, row, column, index);
    if (!store)
        return false;
    value = store->cells[index].first;
    weight = store->cells[index].second;
    if (state)
        *state = store->states[index];
    return true;
}

// A locked cell refuses the write and returns false, unlike a locked byte in writeRoutine, which
// is passed over with true.
bool Calibration::setLogMapCell(const LogMap& logMap, int row, int column, float value,
                                float weight, std::uint8_t state)
{
    std::size_t index = 0;
    LogMapStore* store = cellStore(logMap, row, column, index);
    if (!store)
        return false;
    std::uint8_t& storedState = store->states[index];
    if (lockSwitch() && (storedState & kStateLocked))
        return false;
    // Both comparisons need the old content, so they come before the assignment. A new weight
    // alone is stored but not signalled.
    const bool valueDiffered = store->cells[index].first != value;
    const bool stateDiffered = state != kKeepStates && state != storedState;
    store->cells[index] = {value, weight};
    if (state != kKeepStates)
        storedState = state;
    if (valueDiffered || stateDiffered)
        logMapChanged(const_cast<LogMap*>(&logMap), row, column);
    return true;
}

// Rebuilds the element from its little-endian bytes: 10 27 gives 0x2710, which is 10000. An
// element size outside the listed ones gives a raw value of zero.
bool Calibration::getLogMapTarget(const LogMap& logMap, int row, int column, Var& value)
{
    if (storeFor(logMap).mapped)
        throw korr::Exception(korr::String("getLogMapTarget not supported for mapped logmaps"));
    std::size_t index = 0;
    LogMapStore* store = cellStore(logMap, row, column, index);
    if (!store || store->target.empty())
        return false;
    const std::uint32_t size = store->elementSize;
    std::uint64_t raw = 0;
    if (size == 1 || size == 2 || size == 3 || size == 4 || size == 8)
        for (std::uint32_t i = size; i-- > 0;)
            raw = (raw << 8) | store->target[index * size + i];
    value = Var(raw, store->targetType);
    return true;
}

// Converts the value to the element's type first, then stores its low bytes in the order
// getLogMapTarget reads them: 10000 in 2 bytes becomes 10 27. The change is signalled even if the
// value was the same.
bool Calibration::setLogMapTarget(const LogMap& logMap, int row, int column, const Var& value)
{
    if (storeFor(logMap).mapped)
        throw korr::Exception(korr::String("setLogMapTarget not supported for mapped logmaps"));
    std::size_t index = 0;
    LogMapStore* store = cellStore(logMap, row, column, index);
    if (!store || store->target.empty())
        return false;
    const std::uint32_t size = store->elementSize;
    const std::uint64_t raw = asTargetElement(value, store->targetType).payload();
    for (std::uint32_t i = 0; i < std::min<std::uint32_t>(size, 8); ++i)
        store->target[index * size + i] = std::uint8_t(raw >> (8 * i));
    logMapChanged(const_cast<LogMap*>(&logMap), row, column);
    return true;
}

bool Calibration::logMapMod(const LogMap& logMap, int row, int column, std::int32_t& value)
{
    std::size_t index = 0;
    LogMapStore* store = cellStore(logMap, row, column, index);
    if (!store || store->mod.empty())
        return false;
    value = store->mod[index];
    return true;
}

// Signals on each successful call, without comparing with the old value.
bool Calibration::setLogMapMod(const LogMap& logMap, int row, int column, std::int32_t value)
{
    std::size_t index = 0;
    LogMapStore* store = cellStore(logMap, row, column, index);
    if (!store || store->mod.empty())
        return false;
    store->mod[index] = value;
    logMapChanged(const_cast<LogMap*>(&logMap), row, column);
    return true;
}

// ---- File settings and texts ----

bool Calibration::setValueForKey(const korr::String& key, const korr::Variant& value)
{
    const auto found = settings_.find(key);
    // Nothing to do if the key already has this value, or if an empty value is to remove a key
    // that is not there. An empty value is not stored; it means removal.
    if (found != settings_.end() ? found->second == value : value.isEmpty())
        return false;
    if (value.isEmpty())
        settings_.erase(key);
    else
        settings_[key] = value;
    if (key == korr::String("SYSTEM_CONSTANTS"))
        rebuildSystemConstants();
    detailsChanged(this);
    return true;
}

std::vector<korr::String> Calibration::settingKeys() const
{
    std::vector<korr::String> keys;
    keys.reserve(settings_.size());
    for (const auto& [key, value] : settings_)
        keys.push_back(key);
    return keys;
}

korr::Variant Calibration::valueForKey(const korr::String& key) const
{
    const auto found = settings_.find(key);
    return found != settings_.end() ? found->second : korr::Variant();
}

// Removes the key without sending detailsChanged, unlike setValueForKey with an empty value.
void Calibration::clearValueForKey(const korr::String& key)
{
    settings_.erase(key);
    if (key == korr::String("SYSTEM_CONSTANTS"))
        rebuildSystemConstants();
}

bool Calibration::setNotes(const korr::String& text)
{
    if (text != notes_) {
        notes_ = text;
        detailsChanged(this);
    }
    return true;
}

// Counts as a change of the calibration: it raises the change count and sends the change signals
// with an empty list, as no memory is concerned. setNotes, in contrast, only sends detailsChanged.
void Calibration::setDescription(const korr::String& text)
{
    if (text == description_)
        return;
    description_ = text;
    ++changeCount_;
    const std::vector<ChangeDetail> none;
    calChanged(none);
    changed(none);
}

// A missing key and one with an empty value both give an empty string.
korr::String Calibration::targetFor(const korr::String& key) const
{
    for (const auto& [k, v] : targets_)
        if (k == key)
            return v;
    return {};
}

// Indices follow the order in which the targets were added; one out of range gives an empty
// string.
korr::String Calibration::targetKey(int index) const
{
    return index >= 0 && index < targetCount() ? targets_[std::size_t(index)].first
                                               : korr::String();
}

korr::String Calibration::targetValue(int index) const
{
    return index >= 0 && index < targetCount() ? targets_[std::size_t(index)].second
                                               : korr::String();
}

// Sent directly, also between retain and release, since there is no memory range to queue.
void Calibration::targetsChanged()
{
    ++changeCount_;
    const std::vector<ChangeDetail> none;
    calChanged(none);
    changed(none);
}

void Calibration::setTarget(const korr::String& key, const korr::String& value)
{
    // As targetFor gives an empty string for a missing key, setting an empty value for a new key
    // adds nothing.
    if (value == targetFor(key))
        return;
    bool found = false;
    for (auto& [k, v] : targets_)
        if (k == key) {
            v = value;
            found = true;
            break;
        }
    if (!found)
        targets_.emplace_back(key, value);
    targetsChanged();
}

void Calibration::removeTarget(const korr::String& key)
{
    const std::size_t before = targets_.size();
    std::erase_if(targets_, [&](const auto& pair) { return pair.first == key; });
    // Signals only if an entry really went.
    if (targets_.size() != before)
        targetsChanged();
}

void Calibration::clearTargets()
{
    if (targets_.empty())
        return;
    targets_.clear();
    targetsChanged();
}

namespace calibration_store {

// Passes the texts on with the code Warning. Without a reporter they are dropped.
void reportWarnings(korr::parsers::Reporter* reporter, const std::vector<korr::String>& warnings)
{
    if (!reporter)
        return;
    for (const korr::String& text : warnings) {
        korr::parsers::ParseError error;
        error.code = korr::parsers::ErrorCode::Warning;
        error.message = text.toUtf8();
        reporter->report(error);
    }
}

} // namespace calibration_store

// The other overload returns 0 for success. Warnings are not handed on here; save reports them.
std::vector<std::uint8_t> Calibration::saveToBuffer()
{
    std::vector<std::uint8_t> image;
    std::vector<korr::String> warnings;
    if (saveToBuffer(image, warnings) != 0)
        throw korr::Exception(korr::String(korr::translate("Failed to write the calibration")));
    return image;
}

void Calibration::save(const korr::String& path, korr::parsers::Reporter* reporter)
{
    std::vector<korr::String> warnings;
    const int result = saveToPath(path, warnings);
    // Reported before the check, so the warnings of a failed save reach the reporter ahead of the
    // exception.
    calibration_store::reportWarnings(reporter, warnings);
    if (result != 0)
        throw korr::Exception(
            korr::String(korr::translate("Failed to save the calibration to \"%1\"")).arg(path));
}

// Hands the warnings on whether or not loading succeeded, and leaves the failure to the caller as
// a return value.
bool Calibration::load(CalibrationFile& file, korr::parsers::Reporter* reporter)
{
    std::vector<korr::String> warnings;
    const bool loaded = load(file, warnings);
    calibration_store::reportWarnings(reporter, warnings);
    return loaded;
}

void Calibration::setExtensionSources(
    std::vector<std::shared_ptr<const ExtensionFileSource>> sources)
{
    extensionSources_ = std::move(sources);
    rebuildExtension();
}

// Builds a new extension beside the current one and swaps it in only when it is filled. A source
// that fails to parse leaves a message in the extension, and the remaining sources are still read.
void Calibration::rebuildExtension()
{
    auto extension = EcuDefExtension::create();
    const auto parse = [&](const std::vector<std::shared_ptr<const ExtensionFileSource>>& sources) {
        for (const auto& source : sources) {
            if (!source)
                continue;
            try {
                extension->parseText(source->sourceName(), source->content);
            } catch (const korr::Exception& error) {
                extension->messages().report({korr::parsers::ErrorCode::Internal,
                                              {source->sourceName().toUtf8()},
                                              korr::String(error.message()).toUtf8()});
            }
        }
    };
    // The definition's sources come first, then the calibration's own, then the constants as
    // additional values.
    parse(vdf_->extensionSources());
    parse(extensionSources_);
    for (const CalibrationConstant& constant : constants_)
        extension->addValue(constant.name().toUtf8(), constant.valueText().toUtf8());
    // The old functions go first: they enable again what they disabled,
    // before the new ones decide.
    runtimeFunctions_.reset();
    // The previous functions were made from the previous extension, so it may go only now that
    // they are gone.
    extension_ = std::move(extension);
    // Reads extension_, so it has to follow the swap; it runs before the new functions are created
    // on this calibration.
    rebuildSystemConstants();
    runtimeFunctions_ =
        std::make_unique<RuntimeFunctions>(*extension_, *this, extension_->messages());
    // The objects whose enabled flag changed go out with the pending
    // changes as one batch.
    std::vector<EcuDataRef> refs;
    runtimeFunctions_->update(&refs);
    for (const EcuDataRef& ref : refs)
        pendingCal_.push_back({ref.address, ref.size, ref.page});
    // deliverPending instead of flush, since the update has just run. Inside a retain the changes
    // wait for the release.
    if (useCount_ == 0 && !pendingCal_.empty())
        deliverPending();
    constantsChanged();
}

// Later sources overwrite earlier ones of the same name: the definition's rows, then its string
// list, then the extension. A row with a name only gets an empty value.
void Calibration::rebuildSystemConstants()
{
    systemConstants_.clear();
    for (const std::vector<korr::String>& row : vdf_->systemConstants())
        if (!row.empty())
            systemConstants_[row[0]] = row.size() > 1 ? row[1] : korr::String();
    // Entry 0 of the list is skipped and names and values alternate from 1 on: five entries, the
    // last four being A, 1, B, 2, give A = 1 and B = 2. A name at the end without a value is
    // ignored.
    if (const std::vector<korr::String>* list =
            vdf_->findStringList(korr::String("SYSTEM_CONSTANTS")))
        for (std::size_t i = 1; i + 1 < list->size(); i += 2)
            systemConstants_[(*list)[i]] = (*list)[i + 1];
    if (extension_)
        for (const auto& constant : extension_->systemConstants())
            systemConstants_[korr::String::fromUtf8(constant->id)] =
                korr::String::fromUtf8(constant->value);
}

// No value means an unknown name, which differs from a constant that is known but empty.
std::optional<korr::String> Calibration::systemConstant(const korr::String& name) const
{
    const auto found = systemConstants_.find(name);
    if (found == systemConstants_.end())
        return std::nullopt;
    return found->second;
}

// Null when the object is some other implementation of ICalibration, so callers have to check the
// result.
Calibration* asCalibration(ICalibration& calibration)
{
    return dynamic_cast<Calibration*>(&calibration);
}

const Calibration* asCalibration(const ICalibration& calibration)
{
    return dynamic_cast<const Calibration*>(&calibration);
}

Calibration* fileCalibration(ICalibration& calibration)
{
    return asCalibration(calibration);
}

} // namespace vellora
