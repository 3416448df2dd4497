#pragma once
// vellora::comms::DataListenerHandler: the engine's live data. It samples
// every ECU value some part of the workbench listens to (the data listener
// registry), each at its own rate: a value of rate power p is due every
// base period x 2^p ms. Values of at most 2 bytes below 0x2000 go into the
// ECU's data list when it has one: their short read codes are uploaded into
// the end of the ECU's table and one short command per rate group reads
// them all back; the others are read one by one.
//
// The data-list table is the definition's log buffer object: its address,
// its element size as the entry width (1 is taken as 2) and the
// definition's log buffer size as the capacity. An entry is the value's
// short read code (bit 13 set for two bytes, the address in bits 0-12) in
// the definition's byte order.
//
// More than 8 failed data-list reads or uploads in a row disable the data
// list (single reads go on) until the definition is configured again.
//
// A value longer than the protocol's longest read comes in several reads
// that continue one another: their bytes are gathered, and once every read
// of the run has answered the registry gets the run as one range, so that
// the long value is served (and the values inside the run once each).
//
// Threads: fillOp and onOpDone on the main thread (the registry is the
// main thread's), fillOpThread and threadNotify on the engine's thread; the
// lists and the schedule are guarded by the handler's lock.
#include "ecu/comms/DataListUploader.h"
#include "ecu/comms/KorrCommsRequest.h"
#include "ecu/memory/DataListenerRegistry.h"

#include <atomic>
#include <cstdint>
#include <mutex>
#include <vector>

namespace vellora {
class Vdf;
}

namespace vellora::comms {

class DataListenerHandler : public KorrCommsRequest
{
public:
    enum State
    {
        NeedsSetup = 0,
        Uploading = 1,
        Running = 2,
        Disabled = 3,
    };
    static constexpr int kFailureLimit = 8;

    enum class ReadKind : int
    {
        Single = 1,
        DataList = 2,
    };

    struct ScheduleEntry
    {
        ReadKind type = ReadKind::Single;
        std::size_t index = 0; // single: the index; data list: the entry count
        std::uint32_t ratePower = 0;
        std::uint32_t due = 0;
    };

    DataListenerHandler(KorrComms& engine, DataListenerRegistry& registry);

    // From the definition (null: no data list); a reset follows.
    void configure(const Vdf* definition);
    void reset();
    void setMergeSetting(int merge);
    // The period of rate power 0 in ms; 0 reads every value again as soon as
    // its last read answered. Negative or non-finite values are ignored.
    void setBasePeriod(double ms);

    bool hasWork() override;
    bool fillOp(Operation& operation) override;
    bool hasThreadWork() override;
    bool fillOpThread(Operation& operation) override;
    void threadNotify(Operation& operation, bool& retry, bool& dropRest) override;
    void onOpDone(Operation& operation, bool& again) override;
    bool isFinished() override { return false; }
    void cancel() override {}
    int queueClass() override { return 2; }

    // Diagnostics (tests).
    State state() const { return State(state_.load()); }
    std::vector<ScheduleEntry> schedule() const;
    std::vector<DataReadRequest> dataListEntries() const;
    std::vector<DataReadRequest> singleEntries() const;

private:
    struct Table
    {
        std::int64_t address = -1;
        std::uint32_t width = 1;
        std::uint32_t capacity = 0;
        std::uint32_t budget = 0;
        bool bigEndian = false;
    };

    bool dataListPossibleLocked() const;
    void buildScheduleLocked(std::uint32_t now);
    void resetLocked();
    std::uint32_t periodOf(std::uint32_t ratePower) const;
    std::vector<std::uint8_t> encodeEntriesLocked() const;
    void buildRunsLocked();
    // Hands a read's bytes to the registry, or gathers them into their run
    // and hands the run over once it is complete.
    void deliver(const EcuDataRef& range, const std::uint8_t* data, std::size_t length,
                 std::uint32_t generation, std::uint32_t timeLow, std::uint32_t timeHigh);

    DataListenerRegistry& registry_;
    mutable std::mutex lock_;
    Table table_;
    std::vector<DataReadRequest> current_;
    bool haveCurrent_ = false;
    std::uint32_t generation_ = 0;
    std::vector<DataReadRequest> fast_;
    std::vector<DataReadRequest> single_;
    std::vector<ScheduleEntry> schedule_;
    // Requests of one page and class that touch or overlap: gathered.
    struct Run
    {
        EcuDataRef range;
        std::vector<std::uint8_t> bytes;
        std::vector<bool> received;
        std::size_t have = 0;
    };
    struct Piece
    {
        std::size_t run = 0;
        std::size_t index = 0;
        std::uint32_t offset = 0;
        std::uint32_t size = 0;
    };
    std::vector<Run> runs_;
    // By page (bits 48 up), size (bits 32 to 47) and address.
    std::vector<std::pair<std::uint64_t, Piece>> pieces_;
    bool scheduleBuilt_ = false;
    std::size_t lastServed_ = 0;
    std::atomic<int> state_{NeedsSetup};
    DataListUploader uploader_;
    int listFailures_ = 0;
    // Counted on the engine's thread (threadNotify), when the upload fails.
    int uploadFailures_ = 0;
    // An upload operation is queued and has not gone out yet.
    bool uploadQueued_ = false;
    int merge_ = 1;
    double basePeriod_ = 10.0;
};

} // namespace vellora::comms
