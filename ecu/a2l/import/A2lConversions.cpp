/*
 * Applies the unit, display format and scaling of a COMPU_METHOD to a value object, in that order,
 * so an object whose scaling is refused still has its unit and format. Enumerations, unit texts,
 * format patterns and unit scalars are kept in maps, so later objects reuse what earlier ones
 * made. addUnits has to run before a conversion that uses REF_UNIT. createUnitScalar reads the
 * unit and the floating-point answer of the object, so it belongs after the calls that set them.
 */
#include "ecu/a2l/import/A2lConversions.h"

#include "core/foundation/base/FormatMessage.h"
#include "core/units/UnitSystem.h"
#include "ecu/a2l/Keywords.h"
#include "ecu/a2l/import/A2lMessage.h"
#include "ecu/definition/Vdf.h"
#include "ecu/objects/Axis.h"
#include "ecu/objects/ComType.h"
#include "ecu/objects/Enumeration.h"
#include "ecu/objects/UserScalar.h"
#include "ecu/values/FunctionTable.h"

#include <charconv>
#include <cmath>
#include <optional>

namespace vellora {

namespace a2l_conversions_detail {

// A decimal integer with an optional sign, the whole text; none otherwise.
std::optional<long long> decimalNumber(std::string_view text)
{
    // The sign is taken off by hand because from_chars accepts no '+', and for an unsigned target
    // no '-' either. "+7" gives 7, while "-" alone, "+-7", " 7" and "7f" give none. The magnitude
    // is capped at 2147483647, so the negation at the end cannot overflow.
    if (text.empty())
        return std::nullopt;
    std::size_t start = 0;
    bool negative = false;
    if (text[0] == '+' || text[0] == '-') {
        negative = text[0] == '-';
        start = 1;
    }
    if (start == text.size())
        return std::nullopt;
    unsigned long long magnitude = 0;
    const char* first = text.data() + start;
    const char* last = text.data() + text.size();
    const auto result = std::from_chars(first, last, magnitude);
    if (result.ec != std::errc() || result.ptr != last || magnitude > 0x7FFFFFFFull)
        return std::nullopt;
    return negative ? -static_cast<long long>(magnitude) : static_cast<long long>(magnitude);
}

bool hasFraction(double value)
{
    // The finite test matters for NaN, which is unequal to its own floor and would otherwise count
    // as a fraction.
    return std::isfinite(value) && value != std::floor(value);
}

} // namespace a2l_conversions_detail

using a2l_conversions_detail::hasFraction;

// The definition is held by reference and has to outlive this object. The unit system, the report
// function and each look-up may be empty: without units no unit scalars are made, without a report
// function messages are dropped, and an empty look-up counts as a table not found.
A2lConversions::A2lConversions(Vdf& definition, std::shared_ptr<korr::units::UnitSystem> units,
                               ReportFunction report, Lookups lookups)
    : definition_(definition), units_(std::move(units)), report_(std::move(report)),
      lookups_(std::move(lookups))
{}

A2lConversions::~A2lConversions() = default;

// The map keeps pointers into the list, so the UNITs must stay in place for as long as conversions
// are applied.
void A2lConversions::addUnits(const A2L::List<A2L::UNIT>& units)
{
    for (const A2L::UNIT& unit : units)
        unitsByName_[std::string(unit.Name.value())] = &unit; // a later UNIT replaces
}

void A2lConversions::report(int code, const std::string& text, const A2L::Object* at) const
{
    if (report_)
        report_(code, text, at);
}

void A2lConversions::applyConversion(ComType& object, const A2L::COMPU_METHOD& m,
                                     std::string_view objectName)
{
    // REF_UNIT takes precedence over the method's own Unit text, which is not used as a fallback
    // when the referenced UNIT is unknown. An empty Unit leaves the object's unit as it is.
    if (m.REF_UNIT)
        applyRefUnit(object, m, m.REF_UNIT->Unit.value());
    else if (!m.Unit.value().empty())
        setUnitFromUtf8(object, m.Unit.value());

    applyFormat(object, m.Format.value(), &m);

    // Only the messages name the method; names go into them as the file's
    // text (UTF-8), which the formatter reads as such.
    const auto methodName = [&m]() { return m.Name.value(); };
    const std::string_view type = m.ConversionType.name();
    // IDENTICAL ends here without touching factor or offset, so the object keeps the scaling it
    // came with.
    if (type == "IDENTICAL")
        return;
    if (type == "LINEAR") {
        if (!m.COEFFS_LINEAR)
            return;
        const double a = m.COEFFS_LINEAR->a.value;
        const double b = m.COEFFS_LINEAR->b.value;
        // A factor of 0 maps every raw value to one physical value and has
        // no inverse: the limits could not be converted to raw values.
        if (a == 0.0 || !std::isfinite(a) || !std::isfinite(b)) {
            report(4004, a2lMessage("%0 COMPU_METHOD %1", objectName, methodName()), &m);
            return;
        }
        object.setFactor(a);
        object.setOffsetValue(b);
        // A factor of 0.1 makes the object floating point, while factor 2 with offset -40 leaves
        // its flag alone.
        noteFractions(object, hasFraction(a) || hasFraction(b));
        return;
    }
    if (type == "RAT_FUNC") {
        const A2L::COEFFS* c = m.COEFFS.object();
        if (!c)
            return;
        // Only raw = (b x physical + c) / f has a linear inverse; b = 0 or
        // f = 0 would give an infinite, undefined or zero factor.
        const bool linear = c->a.value == 0.0 && c->d.value == 0.0 && c->e.value == 0.0;
        // With b = 0 the factor is set to 0 in place of a division, so the one test for factor 0
        // below catches both b = 0 and f = 0. For b = 4, c = -8, f = 2 the factor is 0.5 and the
        // offset 2: raw 10 gives physical 7, and (4 x 7 - 8) / 2 gives 10 again.
        const double factor = c->b.value != 0.0 ? c->f.value / c->b.value : 0.0;
        const double offset = c->b.value != 0.0 ? -c->c.value / c->b.value : 0.0;
        if (!linear || factor == 0.0 || !std::isfinite(factor) || !std::isfinite(offset)) {
            report(4004,
                   a2lMessage("%0 COMPU_METHOD Rational Function %1", objectName, methodName()),
                   &m);
            return;
        }
        object.setFactor(factor);
        object.setOffsetValue(offset);
        noteFractions(object, hasFraction(factor) || hasFraction(offset));
        return;
    }
    if (type == "TAB_INTP" || type == "TAB_NOINTP") {
        applyFunctionTable(object, m, objectName);
        return;
    }
    if (type == "TAB_VERB") {
        applyEnumeration(object, m, objectName);
        return;
    }
    report(4004, a2lMessage("%0 COMPU_METHOD %1", objectName, methodName()), &m);
}

// Unlike enumerations, the table is built anew for each object. The object is changed only after
// the COMPU_TAB has been found, so a failed look-up leaves its conversion settings as they were.
void A2lConversions::applyFunctionTable(ComType& object, const A2L::COMPU_METHOD& m,
                                        std::string_view objectName)
{
    const auto methodName = [&m]() { return m.Name.value(); };
    if (!m.COMPU_TAB_REF) {
        report(3010, a2lMessage("COMPU_METHOD %0 does not specify COMPU_TAB_REF", methodName()),
               &m);
        return;
    }
    const A2L::COMPU_TAB* tab =
        lookups_.compuTab ? lookups_.compuTab(m.COMPU_TAB_REF->ConversionTable.value()) : nullptr;
    if (!tab) {
        report(4004, a2lMessage("%0 COMPU_METHOD %1", objectName, methodName()), &m);
        return;
    }
    auto table = std::make_shared<FunctionTable>();
    const bool interpolates = m.ConversionType.name() == "TAB_INTP";
    table->setInterpolates(interpolates);
    // Between two points an interpolating table gives fractions; one that
    // does not gives its own values only.
    bool fractions = interpolates;
    // The numeric default decides whether a default is set at all; the DEFAULT_VALUE text only
    // accompanies it and is not used alone.
    if (tab->DEFAULT_VALUE_NUMERIC) {
        korr::String text;
        if (tab->DEFAULT_VALUE)
            text = a2lText(tab->DEFAULT_VALUE->DisplayString.value());
        const double value = tab->DEFAULT_VALUE_NUMERIC->DisplayValue.value;
        table->setDefault(Var::ofDouble(value), text);
        fractions = fractions || hasFraction(value);
    }
    for (const A2L::COMPU_TAB::VAL& pair : tab->Pair) {
        table->append(Var::ofDouble(pair.InVal.value), Var::ofDouble(pair.OutVal.value));
        // Only output values count here, as they are the physical side. A TAB_NOINTP table mapping
        // 0.5 to 1 and 1.5 to 2 adds no fraction, but one output of 2.5 does.
        fractions = fractions || hasFraction(pair.OutVal.value);
    }
    object.setFunctionTable(std::move(table));
    noteFractions(object, fractions);
}

// The flag is only ever raised: a conversion without fractions must not take floating point away
// from an object whose raw type already has it.
void A2lConversions::noteFractions(ComType& object, bool fractions)
{
    if (fractions && !object.floatingPointFlag())
        object.setFloatingPoint(true);
}

void A2lConversions::applyEnumeration(ComType& object, const A2L::COMPU_METHOD& m,
                                      std::string_view objectName)
{
    const auto methodName = [&m]() { return m.Name.value(); };
    if (!m.COMPU_TAB_REF) {
        report(3010, a2lMessage("COMPU_METHOD %0 does not specify COMPU_TAB_REF", methodName()),
               &m);
        return;
    }
    const std::string_view name = m.COMPU_TAB_REF->ConversionTable.value();
    const A2L::COMPU_VTAB* table = lookups_.compuVtab ? lookups_.compuVtab(name) : nullptr;
    // The range table is looked up only when no COMPU_VTAB has the name, so a COMPU_VTAB wins over
    // a COMPU_VTAB_RANGE of the same name.
    const A2L::COMPU_VTAB_RANGE* rangeTable =
        table || !lookups_.compuVtabRange ? nullptr : lookups_.compuVtabRange(name);
    if (!table && !rangeTable) {
        report(4004, a2lMessage("%0 COMPU_METHOD %1", objectName, methodName()), &m);
        return;
    }
    Enumeration* enumeration = enumerationFor(table, rangeTable);
    object.setEnumeration(enumeration->vdfIndex());
}

// Exactly one table is expected to be non-null; with both null the name could not be read. The
// first use of a name fills the enumeration, and later uses return it unchanged, so objects with
// the same table share one enumeration.
Enumeration* A2lConversions::enumerationFor(const A2L::COMPU_VTAB* table,
                                            const A2L::COMPU_VTAB_RANGE* rangeTable)
{
    const std::string_view name = table ? table->Name.value() : rangeTable->Name.value();
    if (auto it = enumerations_.find(name); it != enumerations_.end())
        return it->second;
    Enumeration* e = definition_.createEnumeration();
    e->setName(a2lText(name));
    enumerations_.emplace(std::string(name), e);
    if (table) {
        if (table->DEFAULT_VALUE)
            e->setDefaultText(a2lText(table->DEFAULT_VALUE->DisplayString.value()));
        for (const A2L::COMPU_VTAB::VAL& v : table->Pair)
            e->addEntry(Var::ofDouble(v.InVal.value), a2lText(v.OutVal.value()));
    } else {
        if (rangeTable->DEFAULT_VALUE)
            e->setDefaultText(a2lText(rangeTable->DEFAULT_VALUE->DisplayString.value()));
        // A description's range includes its maximum; an enumeration's range
        // ends before its upper bound. Whole-numbered bounds cover the raw
        // integers up to and including the maximum; others end at it.
        for (const A2L::COMPU_VTAB_RANGE::VAL& v : rangeTable->Triple) {
            // A triple from 1 to 3 becomes the range 1 up to but excluding 4, which covers 1, 2
            // and 3. A maximum of 2.5 stays 2.5, and an infinite one is kept as it is.
            const double maximum = v.InValMax.value;
            const double upper =
                std::floor(maximum) == maximum && std::isfinite(maximum) ? maximum + 1 : maximum;
            e->addRange(a2lText(v.OutVal.value()), Var::ofDouble(v.InValMin.value),
                        Var::ofDouble(upper));
        }
    }
    return e;
}

void A2lConversions::setUnitFromText(ComType& object, const korr::String& text)
{
    if (text == "NO_PHYSICAL_QTY")
        return;
    mergeUnit(object, korr::units::UnitRef::fromScriptId(text));
}

void A2lConversions::setUnitFromUtf8(ComType& object, std::string_view utf8)
{
    // Objects share few unit texts: each is converted and read once.
    auto found = unitsByText_.find(utf8);
    if (found == unitsByText_.end()) {
        const korr::String text = a2lText(utf8);
        std::optional<korr::units::UnitRef> unit;
        if (text != "NO_PHYSICAL_QTY")
            unit = korr::units::UnitRef::fromScriptId(text);
        // What is kept is the unit as read from the text, before any merging. The merge depends on
        // the object's present unit and so has to be done for each object; keeping a merged unit
        // would carry one object's quantity or group over to the next.
        found = unitsByText_.emplace(std::string(utf8), std::move(unit)).first;
    }
    if (found->second)
        mergeUnit(object, *found->second);
}

// Quantity and group are the parts filled in from the object. With "Speed" as the present
// quantity, a bare unit id that names no quantity keeps "Speed" and replaces the unit.
void A2lConversions::mergeUnit(ComType& object, korr::units::UnitRef unit)
{
    const korr::units::UnitRef& present = object.unitRef();
    if (unit.quantity.empty())
        unit.quantity = present.quantity;
    if (unit.group.empty())
        unit.group = present.group;
    object.setUnitRef(unit);
}

void A2lConversions::applyRefUnit(ComType& object, const A2L::COMPU_METHOD& m,
                                  std::string_view unitName)
{
    const auto it = unitsByName_.find(unitName);
    if (it == unitsByName_.end()) {
        report(2005, std::string(unitName), &m);
        return;
    }
    setUnitFromUtf8(object, it->second->Display.value());
}

// An annotation needs both origin and label to count, and of several with the same key the last
// one wins.
void A2lConversions::applyUnitAnnotations(ComType& object,
                                          const A2L::List<A2L::ANNOTATION>& annotations)
{
    std::optional<korr::String> group, quantity, unitId;
    for (const A2L::ANNOTATION& a : annotations) {
        if (!a.ANNOTATION_ORIGIN || !a.ANNOTATION_LABEL)
            continue;
        const std::string_view key = a.ANNOTATION_ORIGIN->Origin.value();
        const korr::String value = a2lText(a.ANNOTATION_LABEL->Label.value());
        if (key == "UnitGroup")
            group = value;
        else if (key == "UnitQuantity")
            quantity = value;
        else if (key == "UnitID")
            unitId = value;
    }
    korr::units::UnitRef unit = object.unitRef();
    // A UnitID settles the matter alone: group and quantity annotations are then ignored, even if
    // the id yields neither unit nor quantity. The parsed unit replaces the present one whole,
    // without the merge that unit texts get.
    if (unitId) {
        const korr::units::UnitRef parsed = korr::units::UnitRef::fromScriptId(*unitId);
        if ((!parsed.unit.empty() || !parsed.quantity.empty()) && parsed != unit)
            object.setUnitRef(parsed);
        return;
    }
    if (quantity)
        unit.quantity = *quantity;
    if (group)
        unit.group = *group;
    if (quantity || group)
        object.setUnitRef(unit);
}

void A2lConversions::createUnitScalar(ComType& object)
{
    // Resolving works on a copy. It serves the look-up and the naming, while the object and the
    // new scalars keep the unit reference as the object has it.
    korr::units::UnitRef unit = object.unitRef();
    if (unit.unit.empty() || !units_)
        return;
    units_->resolve(unit);
    if (unit.quantity.empty())
        return;
    const korr::units::UnitLookup found = units_->find(unit);
    if (!found.quantity || !found.unit)
        return;
    const korr::String& quantityName = found.quantity->shownName();
    korr::String unitName = found.unit->longName;
    if (unitName.empty())
        unitName = found.unit->id.unit;

    // The group names the scalar if there is one, otherwise quantity and unit do, as in "Speed
    // [km/h]".
    korr::String name =
        !unit.group.empty() ? unit.group : korr::formatMessage("%0 [%1]", quantityName, unitName);
    // A name is free for reuse by the same unit and quantity. If km/h holds the group name
    // "Velocity" and m/s of quantity "Speed" asks for it, m/s becomes "Speed2"; its next object
    // fails at "Velocity" again and arrives at the same "Speed2".
    const auto takenByAnother = [&](const korr::String& candidate) {
        const auto it = scalarNames_.find(candidate.toUtf8());
        return it != scalarNames_.end() &&
               (it->second.unit != unit.unit || it->second.quantity != unit.quantity);
    };
    for (int number = 2; takenByAnother(name); ++number)
        name = quantityName + korr::formatMessage("%0", number);
    const std::string key = name.toUtf8();
    scalarNames_.emplace(key, unit);

    // The definition is searched once per name; later objects of the unit
    // take the scalar found then.
    auto linked = linkedScalars_.find(key);
    if (linked == linkedScalars_.end()) {
        const korr::String scalarName = name + " Scalar";
        // A name already in the definition is never given to a second item. If it belongs to a
        // user scalar, that one is linked but marked as not made here, which keeps its
        // floating-point flag untouched; if to another kind of item, index -1 is kept and objects
        // of this unit stay unlinked.
        if (!definition_.findItem(scalarName)) {
            UserScalar* scalar = definition_.createUserScalar();
            scalar->setName(scalarName);
            scalar->setUnits(object.unitRef());
            scalar->setActive(true);
            UserScalar* source = definition_.createUserScalar();
            source->setName(name);
            source->setUnits(object.unitRef());
            source->setActive(true);
            // The object links to the "Scalar" item, and that item has the plainly named one as
            // its parent, which is where markFloatingPoint finds the source.
            scalar->setParent(source->vdfIndex());
            linked = linkedScalars_.emplace(key, LinkedScalar{scalar->vdfIndex(), true}).first;
        } else {
            const UserScalar* scalar = definition_.findUserScalar(scalarName);
            linked =
                linkedScalars_.emplace(key, LinkedScalar{scalar ? scalar->vdfIndex() : -1, false})
                    .first;
        }
    }
    if (linked->second.index < 0)
        return;
    // The object's own answer, before the scalar answers for it.
    const bool floating = object.isFloatingPoint();
    object.setUserScalarIndex(linked->second.index);
    if (floating && linked->second.made)
        markFloatingPoint(definition_.userScalarAt(linked->second.index));
}

void A2lConversions::markFloatingPoint(UserScalar* scalar)
{
    if (!scalar)
        return;
    // The pair answers through its source: both say the same.
    for (UserScalar* s : {scalar, definition_.userScalarAt(scalar->parent())})
        if (s && !s->floatingPointFlag())
            s->setFloatingPoint(true);
}

korr::String A2lConversions::convertFormat(std::string_view text, const A2L::Object* at)
{
    const ConvertedFormat* format = formatFor(text, at);
    return format ? format->pattern : korr::String();
}

const A2lConversions::ConvertedFormat* A2lConversions::formatFor(std::string_view text,
                                                                 const A2L::Object* at)
{
    // A text that converts gives its pattern without a message, so the
    // patterns are kept by text; a text that fails is converted (and
    // reported) at each use.
    if (const auto found = formats_.find(text); found != formats_.end())
        return &found->second;
    korr::String pattern = convertFormatText(text, at);
    // A converted pattern has at least one '#', so an empty pattern can only mean failure.
    if (pattern.empty())
        return nullptr;
    // The pattern has to be read before it is moved into the map entry. Entries of a std::map stay
    // in place when others are added, so the returned pointer remains valid.
    NumberFormat parsed(pattern);
    return &formats_.emplace(std::string(text), ConvertedFormat{std::move(pattern), parsed})
                .first->second;
}

korr::String A2lConversions::convertFormatText(std::string_view text, const A2L::Object* at)
{
    const korr::String formatText = a2lText(text);
    const auto fail = [&]() {
        report(4007, "Could not convert format", at);
        return korr::String();
    };
    if (text.empty() || text[0] != '%')
        return fail();
    const std::size_t dot = text.find('.', 1);
    if (dot == std::string_view::npos)
        return fail();
    const std::string_view lengthText = text.substr(1, dot - 1);
    const std::optional<long long> layout =
        a2l_conversions_detail::decimalNumber(text.substr(dot + 1));
    // A missing length is allowed and a malformed one is not, though decimalNumber gives none for
    // both; hence the separate test of the text. "%.2" gives "#.99", while "%x.2" and "%8.3f" are
    // reported.
    std::optional<long long> length;
    if (!lengthText.empty())
        length = a2l_conversions_detail::decimalNumber(lengthText);
    if (!layout || (!lengthText.empty() && !length)) {
        report(4007, a2lMessage("An exception occurred when parsing format string %0", formatText),
               at);
        return korr::String();
    }
    // The range checks report the particular cause first, then fail() adds the general message, so
    // such a format gives two 4007 reports. The layout is checked before the length.
    if (*layout < 0) {
        report(4007,
               a2lMessage("Format layout field may not be a negative number (with "
                          "format string \"%0\")",
                          formatText),
               at);
        return fail();
    }
    if (*layout > 40) {
        report(4007,
               a2lMessage("Format layout field is excessively large (with format string \"%0\")",
                          formatText),
               at);
        return fail();
    }
    const korr::String decimals =
        *layout > 0 ? korr::String(".") + korr::String(std::size_t(*layout), L'9') : korr::String();
    if (!length)
        return korr::String("#") + decimals;
    if (*length < 0) {
        report(4007,
               a2lMessage("Format length field may not be a negative number (with "
                          "format string \"%0\")",
                          formatText),
               at);
        return fail();
    }
    if (*length > 80) {
        report(4007,
               a2lMessage("Format length field is excessively large (with format string \"%0\")",
                          formatText),
               at);
        return fail();
    }
    // At least one '#' stays in front of the decimals: "%3.5" gives "#.99999" and "%5.0" gives
    // "#####". The subtraction runs only when the length is greater, so it cannot wrap.
    const std::size_t hashes = *length > *layout ? std::size_t(*length - *layout) : 1;
    return korr::String(hashes, L'#') + decimals;
}

// An empty format text leaves the object's display format alone, but one that does not convert
// resets it to the empty pattern.
void A2lConversions::applyFormat(ComType& object, std::string_view formatText,
                                 const A2L::Object* at)
{
    if (formatText.empty())
        return;
    if (const ConvertedFormat* format = formatFor(formatText, at))
        object.setDisplayFormat(format->pattern, format->parsed);
    else
        object.setDisplayFormat(korr::String());
}

// A missing or empty FORMAT keeps the axis format. Failures are reported at the FORMAT itself, and
// the axis then gets the empty pattern.
void A2lConversions::applyAxisFormat(Axis& axis, const A2L::FORMAT* format)
{
    if (!format || format->FormatString.value().empty())
        return;
    axis.setDisplayFormat(convertFormat(format->FormatString.value(), format));
}

} // namespace vellora
