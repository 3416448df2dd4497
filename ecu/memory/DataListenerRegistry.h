#pragma once
// vellora::DataListenerRegistry: who wants to see which ECU memory. Gauges,
// grids, scripts and loggers register a listener (a callback and an address
// range); the registry keeps them ordered by start address, answers whether
// a range is watched, turns the watched ranges into a compact list of read
// requests for the comms engine (DataRequestListBuilder), and hands each
// received block of ECU memory to the listeners whose range lies in it.
//
// Entries group the listeners of one address and page and carry the largest
// end of all entries before them (the prefix maximum), so isCovered is one
// binary search and one comparison. Dispatch tolerates callbacks that add or
// remove listeners: after such a change the remaining calls skip callbacks
// that are gone.
//
// Errors: adding an equal listener twice throws DuplicateDataListenerException
// ("Duplicate Data Listener Entry"); a size limit that the alignment does not
// divide, or one of 0, throws korr::InternalException. No lock: main thread
// only.
#include "core/foundation/base/Exception.h"
#include "ecu/memory/EcuDataRef.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace vellora {

// What a listener's callback gets: its serial number and range, and the
// bytes of that range.
struct DataListenerRecord
{
    std::uint32_t serial = 0;
    std::uint32_t address = 0;
    std::uint32_t size = 0;
    std::uint16_t page = 0;
    const std::uint8_t* data = nullptr;
};

using DataListenerFunction = void (*)(void* object, const DataListenerRecord& record,
                                      std::uint32_t timeLow, std::uint32_t timeHigh);

// A two-word callback: an object and a function; equal when both are.
struct DataListenerCallback
{
    void* object = nullptr;
    DataListenerFunction function = nullptr;

    bool isSet() const { return function != nullptr; }
    bool operator==(const DataListenerCallback&) const = default;

    // A member function of T as a callback.
    template <class T, void (T::*Method)(const DataListenerRecord&, std::uint32_t, std::uint32_t)>
    static DataListenerCallback of(T* target)
    {
        return {target, [](void* o, const DataListenerRecord& r, std::uint32_t t0,
                           std::uint32_t t1) { (static_cast<T*>(o)->*Method)(r, t0, t1); }};
    }
};

struct DataListener
{
    DataListenerCallback callback;
    std::uint32_t address = EcuDataRef::kNoAddress;
    std::uint32_t size = 1;
    std::uint16_t page = 0;
    // The caller's number, handed back to the callback.
    std::uint32_t serial = 0;
    // Groups and orders the read requests (3, 5 and 12 are used).
    std::uint32_t requestClass = 3;
    // Listeners with the flag set are skipped while the registry suppresses.
    std::uint8_t flag = 1;

    bool operator==(const DataListener&) const = default;
};

struct DataReadRequest
{
    std::uint32_t address = 0;
    std::uint32_t size = 0;
    std::uint16_t page = 0;
    std::uint32_t requestClass = 0;

    bool operator==(const DataReadRequest&) const = default;
};

// The constraints of a request list.
struct DataRequestListBuilder
{
    enum class SizeMode : std::uint32_t
    {
        Any = 0,
        PowersOfTwo = 1,
    };

    std::uint16_t sizeLimit = 0;
    // Requests start at multiples of 2 to this power.
    std::uint8_t alignmentExponent = 0;
    SizeMode sizeMode = SizeMode::Any;
    // Join adjacent requests of one page and class within the limit.
    std::uint8_t merge = 0;
};

class DuplicateDataListenerException : public korr::Exception
{
public:
    DuplicateDataListenerException()
        : korr::Exception(korr::translate("Duplicate Data Listener Entry"))
    {}
    DuplicateDataListenerException(const DuplicateDataListenerException&) = default;
};

class DataListenerRegistry
{
public:
    DataListenerRegistry();
    ~DataListenerRegistry();
    DataListenerRegistry(const DataListenerRegistry&) = delete;
    DataListenerRegistry& operator=(const DataListenerRegistry&) = delete;

    // A listener without an address is ignored.
    void add(const DataListener& listener);
    // Removes every equal listener.
    void remove(const DataListener& listener);
    // Removes all entries; the global listeners stay.
    void clear();
    // A listener of every dispatched block, unless an equal callback is one.
    void addGlobal(const DataListenerCallback& callback, std::uint8_t flag);

    bool isCovered(std::uint32_t address, std::uint32_t size, std::uint16_t page) const;
    // Replaces `out` with the read requests, sorted by request class, size
    // and address.
    void buildRequests(std::vector<DataReadRequest>& out,
                       const DataRequestListBuilder& constraints) const;
    // Calls the listeners of a received block that starts where an entry
    // starts; nothing (not even the global listeners) otherwise.
    void dispatch(const EcuDataRef& range, const std::uint8_t* data, std::uint32_t timeLow,
                  std::uint32_t timeHigh);

    std::uint8_t suppressFlag() const { return suppress_; }
    void setSuppressFlag(std::uint8_t flag) { suppress_ = flag; }
    // Grows with every add, remove, clear and global add.
    std::uint32_t changeCount() const { return changes_; }
    std::size_t entryCount() const { return entries_.size(); }

private:
    struct Group;
    struct Entry
    {
        std::uint64_t key = 0;
        std::uint64_t prefixMax = 0;
        std::unique_ptr<Group> group;
    };
    struct GlobalListener
    {
        DataListenerCallback callback;
        std::uint8_t flag = 0;
    };
    struct DispatchItem
    {
        DataListenerCallback callback;
        DataListenerRecord record;
    };

    static std::uint64_t keyOf(std::uint32_t address, std::uint16_t page)
    {
        return (std::uint64_t(page) << 48) | address;
    }
    std::uint64_t endOf(const Entry& entry) const;
    std::uint64_t inclusiveEndOf(std::size_t index) const;
    std::size_t lowerBound(std::uint64_t key) const;
    void raiseFrom(std::size_t index);
    void repairFrom(std::size_t index, std::uint64_t oldEnd);
    bool isRegistered(const DataListenerCallback& callback) const;

    std::vector<Entry> entries_;
    std::vector<GlobalListener> globals_;
    std::uint8_t suppress_ = 0;
    std::uint32_t changes_ = 0;
    std::vector<DispatchItem> items_;
};

} // namespace vellora
