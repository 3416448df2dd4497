#pragma once
// vellora::ICalibration: what the objects of the ECU model need of a
// calibration (a calibration file image, or the connected ECU): its
// definition, a count of its changes, its bytes, the cells of its log maps,
// the data blocks of its regions and the hash of its data.
//
// The ECU model declares it; the calibrations of the layers above implement
// it. Objects read and write their elements through readBytes and
// writeBytes. What other libraries keep per calibration (the pin models,
// for one) hangs off it as an attachment keyed by its type, and the casts
// to a particular kind of calibration are free functions of the library
// that defines the kind (asCalibration, fileCalibration). Main thread only,
// like the objects.
#include "core/foundation/base/String.h"
#include "core/foundation/signals/Signal.h"
#include "core/runtime/settings/Settings.h"
#include "ecu/memory/ChangeDetail.h"
#include "ecu/memory/EcuDataRef.h"
#include "ecu/values/Var.h"
#include <vector>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <typeindex>
#include <typeinfo>

namespace vellora {

class EcuDefExtension;
class LogMap;
class MetaObject;
class Vdf;
struct AxisPositions;

// Told of every value read of a calibration that keeps snoopers, before the
// read: the range and whether it starts in a calibration region.
class IAddrSnoop
{
public:
    virtual ~IAddrSnoop() = default;
    virtual void snoop(const EcuDataRef& range, bool inRegion) = 0;
};

// The settings of a calibration are its file settings (setValueForKey and
// the like); korr::ISettings reaches them under its own names.
class ICalibration : public korr::ISettings
{
public:
    // The state a write stores with bytes written as a transfer: a write with
    // this state leaves the stored states as they are.
    static constexpr std::uint8_t kTransferState = 31;
    static constexpr std::uint8_t kKeepStates = kTransferState;
    // The state answered for a read that has no calibration, or fails.
    static constexpr std::uint8_t kNoDataState = 7;
    // The bits of a state byte (one per data byte and per log-map cell).
    static constexpr std::uint8_t kStateLocked = 0x80;
    static constexpr std::uint8_t kStateUninitialised = 0x40;
    // Cleared by every write that stores a state.
    static constexpr std::uint8_t kStateWriteCleared = 0x20;
    static constexpr std::uint8_t kStateCodeMask = 0x1F;

    // The stored callable a client leaves with the calibration; it travels
    // with copies and the calibration never calls it.
    using Callback = std::function<void()>;

    ICalibration() = default;
    // A copy gets its own signals, each starting with the source's
    // connections, and the source's stored callable; it starts without
    // attachments.
    ICalibration(const ICalibration& other) = default;
    ICalibration& operator=(const ICalibration&) = delete;
    virtual ~ICalibration() = default;

    // ---- File settings ----
    // Calibrations that keep settings override these three; the base
    // throws korr::Exception ("ICalibration::setValueForKey Not implemented"
    // and the like).
    virtual bool setValueForKey(const korr::String& key, const korr::Variant& value);
    virtual korr::Variant valueForKey(const korr::String& key) const;
    virtual void clearValueForKey(const korr::String& key);
    bool setValue(const korr::String& key, const korr::Variant& value) final
    {
        return setValueForKey(key, value);
    }
    korr::Variant value(const korr::String& key,
                        const korr::Variant& defaultValue = korr::Variant()) const final;
    void remove(const korr::String& key) final { clearValueForKey(key); }

    // The definition the calibration belongs to, or null.
    virtual Vdf* vdf() const = 0;
    // The definition extension the calibration built from the sources of
    // its definition and its own, or null when it has none.
    virtual std::shared_ptr<EcuDefExtension> ecuDefExtension() const { return nullptr; }
    // Grows with every change of the calibration's data; object caches
    // compare it.
    virtual std::uint32_t changeCount() const = 0;
    // Copies the bytes of the range into `data`, and their state bytes into
    // `states` when it is not null. False, with nothing copied, when the
    // range does not lie in the calibration.
    virtual bool readBytes(const EcuDataRef& ref, std::uint8_t* data,
                           std::uint8_t* states = nullptr) const = 0;
    // How many bytes from the start of the range on (at most its size) one
    // readBytes gives exactly as readBytes of any parts of them would, and
    // with the same side effects, so that a run of elements can be read at
    // once. 0, the base's answer, when the calibration does not say: runs
    // are then read element by element.
    virtual std::uint32_t wholeReadSize(const EcuDataRef& ref) const { return 0; }
    // Stores the bytes of the range with a state (31 for a transfer write)
    // and a write option. False when refused.
    virtual bool writeBytes(const EcuDataRef& ref, const std::uint8_t* data, std::uint8_t state,
                            std::uint8_t option) = 0;
    // A system constant's formula text by name, or none.
    virtual std::optional<korr::String> systemConstant(const korr::String& name) const
    {
        return std::nullopt;
    }

    // The cell of a log map at (row, column): its value, weight (a
    // fractional count of samples; files keep whole ones) and, when `state`
    // is given, its state byte. False when the calibration has no such cell.
    virtual bool logMapCell(const LogMap& logMap, int row, int column, float& value, float& weight,
                            std::uint8_t* state = nullptr) const
    {
        return false;
    }
    // Stores a cell's value and weight, and its state unless it is 31;
    // false when refused.
    virtual bool setLogMapCell(const LogMap& logMap, int row, int column, float value, float weight,
                               std::uint8_t state)
    {
        return false;
    }

    // The size of the data block kept for the definition's region `index`
    // (0 when none is kept).
    virtual std::size_t regionBlockSize(int index) const { return 0; }
    // Copies `size` bytes to the start of that block as loaded data; false,
    // copying nothing, when they do not fit or no block is kept.
    virtual bool writeRegionBlock(int index, const std::uint8_t* data, std::size_t size)
    {
        return false;
    }
    // ---- Values ----
    // Up to 8 bytes of the range as one unsigned value (the first byte the
    // lowest), and the state of the range in `state` when given. The base
    // reads through readBytes.
    virtual std::uint64_t readValue(const EcuDataRef& ref, std::uint8_t* state = nullptr);
    // The same bytes as last loaded; a range that lies in no region gives 0
    // and `inRegion` false.
    virtual std::uint64_t readBaselineValue(const EcuDataRef& ref, bool* inRegion = nullptr) const
    {
        if (inRegion)
            *inRegion = false;
        return 0;
    }
    // Writes `value` (the range's size, up to 8 bytes); with a mask only the
    // masked bits change: (current AND NOT mask) OR (value AND mask).
    virtual bool writeMasked(const EcuDataRef& ref, std::uint64_t value, std::uint64_t mask,
                             std::uint8_t state, std::uint8_t option);
    // One state per byte.
    virtual bool writeBytesWithStates(const EcuDataRef& ref, const std::uint8_t* data,
                                      const std::uint8_t* states)
    {
        return false;
    }
    // The write of one element of an object with its raw value: the site
    // writes of the objects (MetaObject::writeRaw, writeScaled, writeText)
    // end here, with the element the sites chose and the state the bytes
    // the write changes take (`writeFlags`). The base writes the ranges the
    // object encodes (MetaObject::encodeElement) through writeBytes with
    // that state, or has the object store a value that is no memory (a
    // log-map cell, which keeps its state) through setRaw; a holder that
    // stands for more than an image (the connected ECU) checks, records or
    // sends the encoded ranges around that. False when refused.
    virtual bool writeElement(MetaObject& object, const Var& raw, int element,
                              const AxisPositions& sites, std::uint8_t writeFlags);
    // A batch of writes: the changes are announced once, by the release that
    // ends the outermost batch.
    virtual void retain() {}
    virtual void release() {}
    // Announces a changed range (at once, or at the end of the batch).
    virtual void noteChange(const EcuDataRef& ref) {}
    // Announces every data region as changed.
    virtual void notifyAllChanged() {}
    // Every state byte of the regions and every log-map cell state.
    virtual void setAllStates(std::uint8_t state) {}
    // Observers of value reads; a snooper is added once.
    virtual void addAddrSnoop(IAddrSnoop* snoop) {}
    virtual void removeAddrSnoop(IAddrSnoop* snoop) {}

    // The element of a log map's target at (row, column) as a raw value of
    // the target's type, and its 32-bit mod-map entry; false when the
    // calibration has no such cell.
    virtual bool getLogMapTarget(const LogMap& logMap, int row, int column, Var& value)
    {
        return false;
    }
    virtual bool setLogMapTarget(const LogMap& logMap, int row, int column, const Var& value)
    {
        return false;
    }
    virtual bool logMapMod(const LogMap& logMap, int row, int column, std::int32_t& value)
    {
        return false;
    }
    virtual bool setLogMapMod(const LogMap& logMap, int row, int column, std::int32_t value)
    {
        return false;
    }

    // Empties the caller's list and hands it back.
    static std::vector<ChangeDetail>& clearRangeList(std::vector<ChangeDetail>& list)
    {
        list.clear();
        return list;
    }

    // The stored callable: empty in a new calibration; a new one replaces
    // (and releases) the one before.
    void setCallback(Callback callback) { callback_ = std::move(callback); }
    const Callback& callback() const { return callback_; }

    // Two words the implementing calibrations give their own meaning; a new
    // calibration starts with 0 and 1. Copies take the source's.
    std::int32_t firstWord() const { return firstWord_; }
    std::int32_t secondWord() const { return secondWord_; }

    // The hash text of the calibration data; empty when there is none.
    virtual korr::String getCalDataHash() const { return {}; }
    // The bytes of all region blocks together.
    virtual std::uint64_t dataSize() const { return 0; }

    // ---- Signals ----
    // First thing in the destructor of a calibration that announces it.
    korr::Signal<ICalibration*> destroyed;
    // Bytes of the calibration regions changed (the revision was raised).
    korr::Signal<const std::vector<ChangeDetail>&> calChanged;
    // Bytes outside the calibration regions changed.
    korr::Signal<const std::vector<ChangeDetail>&> volatileChanged;
    // Emitted after values of the calibration changed, with the changed
    // ranges (a calibration that does not know them sends an empty list):
    // after each calChanged and volatileChanged, with the same list.
    korr::Signal<const std::vector<ChangeDetail>&> changed;
    // One log-map cell changed; row and column -1 for the whole log map.
    korr::Signal<LogMap*, int, int> logMapChanged;
    // The notes or a file setting changed.
    korr::Signal<ICalibration*> detailsChanged;
    // Emitted after the definition or its extension was replaced (and the
    // system constants rebuilt).
    korr::Signal<> constantsChanged;

    // ---- Attachments ----
    // The object of type T that hangs off this calibration: made on first
    // use as T(*this), kept while the calibration lives and destroyed with
    // it, the latest made first (after the implementing class's destructor
    // has run, while the signals still work). A copy of a calibration starts
    // without any.
    template <class T>
    T& attachment()
    {
        if (void* found = attachments_.find(typeid(T)))
            return *static_cast<T*>(found);
        Attachments::Owned made(new T(*this), [](void* object) { delete static_cast<T*>(object); });
        T& object = *static_cast<T*>(made.get());
        attachments_.add(typeid(T), std::move(made));
        return object;
    }
    // The object of type T that hangs off this calibration, or null when
    // none was made.
    template <class T>
    T* findAttachment() const
    {
        return static_cast<T*>(attachments_.find(typeid(T)));
    }

private:
    // The attachments, one per type, in the order they were made.
    class Attachments
    {
    public:
        using Owned = std::unique_ptr<void, void (*)(void*)>;

        Attachments() = default;
        Attachments(const Attachments&) {}
        Attachments& operator=(const Attachments&) = delete;
        ~Attachments();

        void* find(std::type_index type) const;
        void add(std::type_index type, Owned object);

    private:
        struct Entry
        {
            std::type_index type;
            Owned object;
        };
        std::vector<Entry> entries_;
    };

    Attachments attachments_;
    Callback callback_;

protected:
    std::int32_t firstWord_ = 0;
    std::int32_t secondWord_ = 1;
};

} // namespace vellora
