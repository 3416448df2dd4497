/*
 * Answers conversions from two tables of 64 entries, one per direction, each entry keyed by the
 * input's type and payload. refresh() takes a stamp of what the conversions depend on and empties
 * both tables when it differs from the last one. It must therefore run after bind() and before a
 * run of conversions; until then remembers() is false and each call goes to the bound object.
 */
#include "app/calmodel/ConversionMemo.h"

#include "ecu/definition/Vdf.h"
#include "ecu/objects/ComType.h"
#include "ecu/transactions/Ecu.h"

namespace korr {

using vellora::Var;

void ConversionMemo::bind(vellora::ComType* object)
{
    object_ = object;
    clear();
}

void ConversionMemo::clear()
{
    reads_.fill(Entry());
    writes_.fill(Entry());
    stamp_ = Stamp();
    // This drop count makes the next stamp differ, so currentStamp() asks for the conversion kind
    // again instead of carrying over the old answer.
    stamp_.drops = ~std::uint32_t(0);
    ++generation_;
}

ConversionMemo::Holder ConversionMemo::Holder::of(vellora::Ecu* ecu)
{
    Holder holder;
    holder.ecu = ecu;
    if (ecu) {
        holder.changeCount = ecu->changeCount();
        holder.scalingCount = ecu->scalingCount();
    }
    return holder;
}

ConversionMemo::Stamp ConversionMemo::currentStamp(const Holder& holder, const Stamp& last) const
{
    Stamp s;
    if (!object_ || !holder.ecu)
        return s;
    s.drops = object_->converterDrops();
    if (s.drops == last.drops) {
        s.remembers = last.remembers;
    } else {
        using Kind = vellora::ComType::ConversionKind;
        const Kind kind = object_->conversionKind(holder.ecu);
        s.remembers = kind != Kind::Delegated && kind != Kind::Tabulated;
    }
    // A user scalar reads calibration values, which a batch of writes
    // changes before the change count moves.
    s.remembers = s.remembers && !object_->scalingSource(holder.ecu);
    s.rawType = object_->rawType(holder.ecu);
    s.elementSize = object_->elementSize();
    s.flags = object_->flags();
    const vellora::Vdf* vdf = object_->vdf();
    s.scalingRevision = vdf ? vdf->scalingRevision() : -1;
    s.changeCount = holder.changeCount;
    s.scalingCount = holder.scalingCount;
    return s;
}

void ConversionMemo::refresh(const Holder& holder)
{
    if (holder.ecu != ecu_) {
        ecu_ = holder.ecu;
        clear();
    }
    const Stamp now = currentStamp(holder, stamp_);
    if (now == stamp_)
        return;
    clear();
    stamp_ = now;
}

std::size_t ConversionMemo::slotOf(const Var& input)
{
    // Raw values differ in their low bits, reals anywhere: a multiplicative
    // mix of both halves.
    const std::uint64_t mixed =
        (input.payload() ^ (input.payload() >> 32) ^ input.type()) * 0x9E3779B97F4A7C15ull;
    // The top six of the 64 bits give a slot from 0 to 63, which matches kSlots; changing one
    // requires changing the other.
    return std::size_t(mixed >> 58);
}

Var ConversionMemo::remembered(Table& table, const Var& input, Conversion convert)
{
    if (!stamp_.remembers || input.isUndefined())
        return object_ ? (object_->*convert)(input, ecu_) : input;
    Entry& e = table[slotOf(input)];
    // Two inputs that share a slot replace each other. The key is written after the value, so a
    // conversion that throws leaves the old pair intact.
    if (e.type != input.type() || e.payload != input.payload()) {
        e.value = (object_->*convert)(input, ecu_);
        e.payload = input.payload();
        e.type = input.type();
    }
    return e.value;
}

Var ConversionMemo::realFromRaw(const Var& raw)
{
    return remembered(reads_, raw, &vellora::ComType::realFromRaw);
}

Var ConversionMemo::rawFromReal(const Var& real)
{
    return remembered(writes_, real, &vellora::ComType::rawFromReal);
}

} // namespace korr
