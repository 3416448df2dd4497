#pragma once
// korr::ConversionMemo: the raw-to-real and real-to-raw conversions of one
// value object remembered by their input, for a caller that converts the
// same few values on every live sample (the automapping handler: the cell
// average in the logged channel's raw type, the base map's value at the
// site and the proposal's limits).
//
// An answer is what the object answered for the identical input (type and
// payload, bit for bit) in the holder of the last refresh(). refresh()
// forgets every answer when what a conversion reads may have moved: the
// object's converters dropped (each scaling setter, resetCache), its raw
// type, element size or flags, the definition's scaling revision, the
// holder's change count or scaling count, or another holder; bind() and
// clear() forget them too. Objects that convert through another object (an axis
// parameter), a function table or a user scalar (whose sources are
// calibration values) are not remembered: every call goes to the object, so
// what is remembered follows from the object's own settings alone. Undefined
// inputs go to the object too. Main thread only.
#include "ecu/values/Var.h"

#include <array>
#include <cstdint>

namespace vellora {
class ComType;
class Ecu;
class ICalibration;
} // namespace vellora

namespace korr {

class ConversionMemo
{
public:
    // The object whose conversions are remembered (null: none); forgets
    // every answer.
    void bind(vellora::ComType* object);
    // Forgets every answer.
    void clear();
    // The holder's counts, read once for the memos of a run of conversions.
    struct Holder
    {
        vellora::Ecu* ecu = nullptr;
        std::uint32_t changeCount = 0;
        std::uint32_t scalingCount = 0;
        static Holder of(vellora::Ecu* ecu);
    };
    // The holder of the conversions that follow (null: none, nothing
    // remembered); forgets every answer when it is another one or when one
    // of the counts above moved. Called before a run of conversions in
    // which nothing writes the definition or the calibration.
    void refresh(const Holder& holder);

    // Grows whenever the answers are forgotten: a caller that keeps values
    // derived from them compares it.
    std::uint32_t generation() const { return generation_; }
    // Whether answers are remembered since the last refresh (false for the
    // objects that are not, and without a holder).
    bool remembers() const { return stamp_.remembers; }

    // realFromRaw and rawFromReal of the object in the bound holder.
    vellora::Var realFromRaw(const vellora::Var& raw);
    vellora::Var rawFromReal(const vellora::Var& real);

private:
    struct Entry
    {
        std::uint64_t payload = 0;
        std::uint32_t type = 0; // 0: empty
        vellora::Var value;
    };
    static constexpr std::size_t kSlots = 64;
    using Table = std::array<Entry, kSlots>;

    struct Stamp
    {
        std::uint32_t drops = 0;
        std::uint32_t rawType = 0;
        std::uint32_t elementSize = 0;
        std::uint32_t flags = 0;
        std::int64_t scalingRevision = -1;
        std::uint32_t changeCount = 0;
        std::uint32_t scalingCount = 0;
        bool remembers = false;
        bool operator==(const Stamp&) const = default;
    };
    // The stamp now; the conversion kind is asked again only when the
    // converters were dropped since `last` (every setter that changes it
    // drops them).
    Stamp currentStamp(const Holder& holder, const Stamp& last) const;
    static std::size_t slotOf(const vellora::Var& input);
    // The answer remembered in `table` for `input`, or `convert`'s (of the
    // object in the bound holder) remembered there.
    using Conversion = vellora::Var (vellora::ComType::*)(const vellora::Var&,
                                                          vellora::ICalibration*);
    vellora::Var remembered(Table& table, const vellora::Var& input, Conversion convert);

    vellora::ComType* object_ = nullptr;
    vellora::Ecu* ecu_ = nullptr;
    Stamp stamp_;
    std::uint32_t generation_ = 0;
    Table reads_{};
    Table writes_{};
};

} // namespace korr
