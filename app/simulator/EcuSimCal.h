#pragma once
// txcore::EcuSimCal: the whole memory of a simulated ECU, a sparse image of
// 4096-byte pages, each made on first touch with data bytes 0x00 and state
// bytes 0x40 (never written). It is a calibration (vellora::ICalibration)
// attached to the simulated definition, so the definition's objects read and
// write the simulated memory directly, and the simulator's request handling
// reads and writes it by address.
//
// Reads never fail: bytes never written read as zero and allocate nothing.
// A raw write copies only bytes that differ (equal bytes leave the page
// untouched) yet always reports its range: the first write of a burst posts
// one notification to the main thread (korr::postSignalToMainThread), which
// announces every range written meanwhile, region ranges through calChanged
// and the others through volatileChanged (each followed by changed).
//
// Threads: every read and write takes the image's recursive lock, so the
// simulator thread, the host's comms thread (log playback), the main thread
// and snapshots may use it at once. The definition is set and the
// notification runs on the main thread only.
#include "core/foundation/base/GuardedObject.h"
#include "core/foundation/signals/Signal.h"
#include "ecu/memory/ChangeDetail.h"
#include "ecu/memory/EcuDataRef.h"
#include "ecu/objects/ICalibration.h"

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

namespace vellora {
class Vdf;
}

namespace txcore {

class EcuSimCal : public vellora::ICalibration, public korr::GuardedObject
{
public:
    static constexpr std::uint32_t kPageSize = 4096;
    // The state of a byte that was never written.
    static constexpr std::uint8_t kStateNew = 0x40;

    EcuSimCal();
    ~EcuSimCal() override;
    EcuSimCal(const EcuSimCal&) = delete;
    EcuSimCal& operator=(const EcuSimCal&) = delete;

    // ---- Definition ----
    // Takes another definition: every page is dropped and the old
    // definition, when the image is its calibration, is detached. The same
    // definition again keeps the pages. The caller attaches the image to
    // the new one; the image detaches itself when it dies.
    void setDefinition(vellora::Vdf* definition);
    // Null once the definition has died.
    vellora::Vdf* definition() const { return definition_.get(); }

    // ---- Raw memory ----
    // Copies the range's data bytes out (zero where never written); true
    // always. `allKnown`, when given, tells whether every byte was written.
    bool readRaw(const vellora::EcuDataRef& ref, std::uint8_t* data,
                 bool* allKnown = nullptr) const;
    // Copies the bytes in, page piece by page piece, only where they differ;
    // reports the range in every case.
    void writeRaw(const vellora::EcuDataRef& ref, const std::uint8_t* data);
    // Convenience forms on bank 0.
    bool read(std::uint32_t address, std::uint8_t* data, std::uint32_t size) const
    {
        return readRaw({address, size, 0}, data);
    }
    void write(std::uint32_t address, const std::uint8_t* data, std::uint32_t size)
    {
        writeRaw({address, size, 0}, data);
    }
    // Drops every page (the security wipe).
    void clear();
    // The number of pages allocated.
    std::size_t pageCount() const;

    // The recursive lock every read and write takes; hold it across several
    // accesses that must see one state.
    std::recursive_mutex& mutex() const { return lock_; }

    // The old value of the memory-changed flag, which is reset.
    bool takeChanged() { return changed_.exchange(false); }

    // ---- Checksums ----
    // For every region of the definition with a checksum: computes it from
    // the image and, when it differs from the stored one, writes it into the
    // checksum field (a masked write). A checksum that cannot be computed is
    // left alone.
    void updateRegionChecksums();
    // One region's checksum from the image; false, with -1, when it cannot
    // be computed.
    bool regionChecksum(int regionIndex, std::int64_t& value) const;

    // ---- Notification ----
    // The main-thread routine behind the posted signal: hands the ranges
    // written since the last call to the calibration's signals. Public so
    // that a caller on the main thread can flush at once.
    void notifyChanges();

    // ---- vellora::ICalibration ----
    vellora::Vdf* vdf() const override { return definition_.get(); }
    // The image has no revisions to count.
    std::uint32_t changeCount() const override { return 10; }
    bool readBytes(const vellora::EcuDataRef& ref, std::uint8_t* data,
                   std::uint8_t* states = nullptr) const override;
    // Any range: its pages read byte for byte as their parts do.
    std::uint32_t wholeReadSize(const vellora::EcuDataRef& ref) const override { return ref.size; }
    bool writeBytes(const vellora::EcuDataRef& ref, const std::uint8_t* data, std::uint8_t state,
                    std::uint8_t option) override;
    std::uint64_t readValue(const vellora::EcuDataRef& ref, std::uint8_t* state = nullptr) override;
    bool writeMasked(const vellora::EcuDataRef& ref, std::uint64_t value, std::uint64_t mask,
                     std::uint8_t state, std::uint8_t option) override;
    // Every region of the definition has its whole size in the image.
    std::size_t regionBlockSize(int index) const override;
    // Throws std::runtime_error "EcuSimCal::getCalDataHash Not implemented":
    // the simulator's memory has no calibration hash.
    korr::String getCalDataHash() const override;

private:
    struct Page
    {
        std::array<std::uint8_t, kPageSize> data{};
        std::array<std::uint8_t, kPageSize> states;
        Page() { states.fill(kStateNew); }
    };
    using PageKey = std::pair<std::uint16_t, std::uint32_t>; // (bank, address >> 12)

    const Page* findPage(std::uint16_t bank, std::uint32_t number) const;
    Page& touchPage(std::uint16_t bank, std::uint32_t number);
    void copyIn(const vellora::EcuDataRef& ref, const std::uint8_t* data);
    void noteWritten(const vellora::EcuDataRef& ref);

    korr::GuardedPtr<vellora::Vdf> definition_;

    mutable std::recursive_mutex lock_;
    std::map<PageKey, std::unique_ptr<Page>> pages_;
    std::vector<vellora::ChangeDetail> pendingRanges_;
    std::vector<vellora::ChangeDetail> regionRanges_;
    std::vector<vellora::ChangeDetail> otherRanges_;
    std::atomic<bool> notifyPending_{false};
    std::atomic<bool> changed_{false};
    // Posted to the main thread; connected to notifyChanges.
    korr::Signal0 changeSignal_;
};

} // namespace txcore
