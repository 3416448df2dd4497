/*
 * Presents the differences between a source and a destination as grid rows, sorts them, and copies
 * values from source to destination. The base model answers the grid's calls and leaves cell text,
 * row order and editors to the derived models: a row per object pair, a row per differing cell of
 * one pair, a row per region, or a single placeholder text. In each pair the first member is the
 * destination and the second the source. Copying first picks a site converter from the two
 * objects' kinds, then runs it over whole objects or single cells. A cell list is worked out at
 * first use and kept until the pair is set again or reset, so row numbers hold steady while values
 * are written.
 */
#include "app/file_operations/DifferencesModels.h"

#include "app/value_editors/ComTypeEditor.h"
#include "ecu/calibration/Calibration.h"
#include "ecu/calibration/CalibrationConverter.h"
#include "ecu/calibration/SiteConverters.h"
#include "ecu/calibration/VdfItemMatchers.h"
#include "ecu/definition/Region.h"
#include "ecu/definition/Vdf.h"
#include "ecu/objects/ComType.h"
#include "ecu/objects/ICalibration.h"
#include "ecu/objects/MetaObject.h"
#include "ecu/objects/Table.h"
#include "ecu/objects/VdfObjectId.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cwctype>

namespace txcore {

using vellora::ICalibration;
using vellora::MetaObject;
using vellora::SiteIndex;
using vellora::Var;

namespace {

// The titles of the name, source and current columns every list starts
// with; empty for the columns after them.
korr::String sideColumnTitle(int column)
{
    switch (column) {
    case 0:
        return korr::translate("Name");
    case 1:
        return korr::translate("Source");
    case 2:
        return korr::translate("Current ECU");
    default:
        return korr::String();
    }
}

// The size array in MultiDifferencesModel::cells() has this many slots; axesOf() clamps to it so
// that the walk stays inside.
constexpr int kMaxAxes = 3;

// The given calibration wins, else the one the object's definition belongs to. The result may be
// null, which UserScalarsOff takes as nothing to switch.
ICalibration* calibrationOf(MetaObject& object, ICalibration* given)
{
    if (given)
        return given;
    vellora::Vdf* vdf = object.vdf();
    return vdf ? vdf->calibration() : nullptr;
}

int axesOf(MetaObject& object, ICalibration* calibration)
{
    return std::clamp(object.axisCount(calibration), 0, kMaxAxes);
}

// A missing axis and a negative count both give 0, which cells() takes as an object without cells.
int axisSites(MetaObject& object, int axis, ICalibration* calibration)
{
    MetaObject* a = object.axis(axis, calibration);
    return a ? std::max(a->siteCount(calibration), 0) : 0;
}

// The full axis counts are compared, sizes just for the first kMaxAxes axes. A 16 by 12 object
// against a 16 by 10 one passes axis 0 and fails at axis 1.
bool sameShape(MetaObject& a, ICalibration* ca, MetaObject& b, ICalibration* cb)
{
    const int n = a.axisCount(ca);
    if (n != b.axisCount(cb))
        return false;
    for (int k = 0; k < std::min(n, kMaxAxes); ++k)
        if (axisSites(a, k, ca) != axisSites(b, k, cb))
            return false;
    return true;
}

// An object that is no definition item gets the name of the Undefined kind.
korr::String kindNameOf(MetaObject& object)
{
    const vellora::VdfItem* item = object.asVdfItem();
    return vellora::objectKindName(item ? std::int32_t(item->objectId())
                                        : std::int32_t(vellora::VdfObjectId::Undefined));
}

// The value text with a blank and the unit appended when there is one.
korr::String valueWithUnit(MetaObject& object, ICalibration* calibration, const SiteIndex& sites)
{
    korr::String text = object.valueText(sites, calibration);
    const korr::String unit = object.units(calibration);
    if (!unit.empty())
        text += korr::String(" ") + unit;
    return text;
}

// Such values are ordered by their text, not by a number, when single values are sorted.
bool isTextValued(MetaObject& object, ICalibration* calibration)
{
    return object.enumeration(calibration) || object.isCommCode(calibration);
}

// An undefined value counts as 0.0 and so sorts among the real zeros.
double realOf(MetaObject& object, ICalibration* calibration, const SiteIndex& sites)
{
    const Var real = object.readScaled(sites, calibration);
    return real.isDefined() ? real.toDouble() : 0.0;
}

int compareDoubles(double a, double b)
{
    // NaN sorts after every number, and equal to itself.
    const bool na = std::isnan(a);
    const bool nb = std::isnan(b);
    // For NaN against 5 this gives 1 - 0 = 1, for two NaNs 0. Without the branch NaN would tie
    // with every number while the numbers differ among themselves, which is no valid order for
    // stable_sort.
    if (na || nb)
        return int(na) - int(nb);
    return a < b ? -1 : (b < a ? 1 : 0);
}

// For comparing text without regard to letter case; the folded form is not shown anywhere.
std::wstring folded(const korr::String& text)
{
    std::wstring out = text.toStdWString();
    for (wchar_t& c : out)
        c = wchar_t(std::towlower(wint_t(c)));
    return out;
}

// The number must use up the text, trailing blanks aside: "12.5 " reads as 12.5, while "12.5 V" is
// not a number. strtod also accepts "nan" and "inf", which compareDoubles() can order.
bool readsAsNumber(const korr::String& text, double& value)
{
    const std::string utf8 = text.toStdString();
    if (utf8.empty())
        return false;
    char* end = nullptr;
    value = std::strtod(utf8.c_str(), &end);
    while (end && *end == ' ')
        ++end;
    return end && *end == '\0' && end != utf8.c_str();
}

// Copies just the indexes in use: a count of 2 gives two entries, a count of 0 an empty cell.
std::vector<std::uint32_t> cellOfSites(const SiteIndex& sites)
{
    return std::vector<std::uint32_t>(sites.index.begin(), sites.index.begin() + sites.count);
}

// The converters' one-site step, for converting single cells.
template <class Converter>
struct OneSite : Converter
{
    using Converter::Converter;
    void at(const SiteIndex& sites)
    {
        const std::vector<std::uint32_t> cell = cellOfSites(sites);
        // The same cell is passed for both sides, which is right only while both objects have one
        // shape. The base class depends on the template parameter, so the call needs this-> to be
        // found.
        this->convertSite(cell, cell);
    }
};

// This converter's constructor takes a second argument, so OneSite does not fit; fixing the
// argument here lets convertCell() build it from the context alone.
struct StaticOneSite : vellora::StaticRealSiteConverter
{
    explicit StaticOneSite(vellora::CompareContext& context)
        : vellora::StaticRealSiteConverter(context, korr::String())
    {}
    void at(const SiteIndex& sites)
    {
        const std::vector<std::uint32_t> cell = cellOfSites(sites);
        convertSite(cell, cell);
    }
};

// The converters receive nothing but the context, so currentPrimary and currentReference must name
// the pair before the call.
void convertWhole(vellora::CompareContext& context, SiteConverterKind kind)
{
    // There is no default branch: a kind added to the enumeration copies nothing until it gets a
    // case here and in convertCell().
    switch (kind) {
    case SiteConverterKind::Raw:
        vellora::RawSiteConverter(context).convert();
        break;
    case SiteConverterKind::Enumeration:
        vellora::EnumerationSiteConverter(context).convert();
        break;
    case SiteConverterKind::Interpolated:
        vellora::InterpolatedSiteConverter(context, korr::String()).convert();
        break;
    case SiteConverterKind::CommCode:
        vellora::CommCodeSiteConverter(context).convert();
        break;
    }
}

// One cell: interpolation at the cell's own index is the cell's scaled
// value, since both objects have the same shape.
void convertCell(vellora::CompareContext& context, SiteConverterKind kind, const SiteIndex& sites)
{
    switch (kind) {
    case SiteConverterKind::Raw:
        OneSite<vellora::RawSiteConverter>(context).at(sites);
        break;
    case SiteConverterKind::Enumeration:
        OneSite<vellora::EnumerationSiteConverter>(context).at(sites);
        break;
    case SiteConverterKind::Interpolated:
        StaticOneSite(context).at(sites);
        break;
    case SiteConverterKind::CommCode:
        OneSite<vellora::CommCodeSiteConverter>(context).at(sites);
        break;
    }
}

// A side without a definition counts as a different identity, so siteConverterFor() then picks the
// comm code converter instead of a raw copy.
bool sameIdentity(ICalibration& a, ICalibration& b)
{
    const vellora::Vdf* va = a.vdf();
    const vellora::Vdf* vb = b.vdf();
    return va && vb && vellora::EcuIdentity::matches(va->identity(), vb->identity());
}

// The text goes to the converter's messages, so a skipped object is reported and not silently
// passed over.
korr::String readOnlyMessage(MetaObject& destination)
{
    return korr::String(korr::translate("Cannot convert read only %1: \"%2\""))
        .arg(kindNameOf(destination))
        .arg(destination.name())
        .str();
}

} // namespace

// ---- The rules ----

bool equalElements(MetaObject& destination, ICalibration& destinationCalibration,
                   MetaObject& source, ICalibration& sourceCalibration, const SiteIndex& sites,
                   bool snapNearest)
{
    vellora::CalibrationComparer comparer;
    vellora::VdfNameMatcher matcher;
    vellora::CompareContext context(comparer, destinationCalibration, sourceCalibration, matcher);
    // compareSite() gets nothing but the context and the site, so the choice to snap travels in
    // actionOption; cells() passes false the same way.
    context.actionOption = snapNearest;
    context.currentPrimary = &destination;
    context.currentReference = &source;
    return vellora::compareSite(context, sites);
}

SiteConverterKind siteConverterFor(MetaObject& destination, ICalibration& destinationCalibration,
                                   MetaObject& source, ICalibration& sourceCalibration, bool raw)
{
    // The user's raw choice comes before any look at the objects' kinds.
    if (raw)
        return SiteConverterKind::Raw;
    // The destination decides between codes, enumerations and the rest. The enumeration test comes
    // before the number test, so an enumeration that also converts to a real is still handled as
    // an enumeration. Numbers need both sides: a numeric destination with a source that has no
    // real value falls back to a raw copy.
    if (!destination.isCommCode(&destinationCalibration)) {
        if (destination.enumeration(&destinationCalibration))
            return SiteConverterKind::Enumeration;
        if (destination.isConvertibleToReal(&destinationCalibration) &&
            source.isConvertibleToReal(&sourceCalibration))
            return SiteConverterKind::Interpolated;
        return SiteConverterKind::Raw;
    }
    // Comm codes are copied raw between definitions of matching identity, and go through their own
    // converter otherwise.
    return sameIdentity(destinationCalibration, sourceCalibration) ? SiteConverterKind::Raw
                                                                   : SiteConverterKind::CommCode;
}

korr::String checksumText(std::uint64_t value, int bytes)
{
    // The width is in bytes, two hex digits each. With 2 bytes the mask is 0xFFFF, so 0x12345 is
    // shown as "0x2345".
    bytes = std::clamp(bytes, 1, 8);
    // Eight bytes skip the mask, since shifting a 64-bit value by 64 is undefined.
    if (bytes < 8)
        value &= (std::uint64_t(1) << (bytes * 8)) - 1;
    // The longest text is "0x", 16 digits and the terminator, 19 characters.
    char text[24];
    std::snprintf(text, sizeof text, "0x%0*llX", bytes * 2, static_cast<unsigned long long>(value));
    return korr::String(text);
}

// Gives the checksum and its width in bytes, or nothing when the calibration has no definition,
// the region is not one of that definition's own, or its bytes cannot be read.
std::optional<std::pair<std::uint64_t, int>> regionChecksum(vellora::Region& region,
                                                            ICalibration& calibration)
{
    vellora::Vdf* vdf = calibration.vdf();
    if (!vdf)
        return std::nullopt;
    // The region is looked up by address, not by name, because computeChecksum() wants its index.
    // A region of another definition is therefore not found, even with equal bounds.
    int index = -1;
    for (int i = 0; i < vdf->regionCount(); ++i)
        if (vdf->regionAt(i) == &region)
            index = i;
    if (index < 0)
        return std::nullopt;
    const std::uint32_t declared = region.checksum().size;
    // A declared size outside 1 to 8 is shown as 4 bytes.
    const int width = declared >= 1 && declared <= 8 ? int(declared) : 4;
    // Only a Calibration can compute the definition's checksum; other kinds of calibration, and a
    // computation that fails, go on to the byte sum below.
    if (auto* file = dynamic_cast<vellora::Calibration*>(&calibration)) {
        std::int64_t value = 0;
        if (file->computeChecksum(index, value))
            return std::make_pair(std::uint64_t(value), width);
    }
    // Without the definition's checksum: the sum of the region's bytes.
    std::vector<std::uint8_t> bytes(region.size());
    vellora::EcuDataRef ref;
    ref.address = region.start();
    ref.size = region.size();
    if (!calibration.readBytes(ref, bytes.data()))
        return std::nullopt;
    std::uint64_t sum = 0;
    for (std::uint8_t b : bytes)
        sum += b;
    // The sum is returned whole: 0x12345 with width 2 stays so here and becomes 0x2345 only in the
    // shown text.
    return std::make_pair(sum, width);
}

// ---- DifferencesModel ----

DifferencesModel::DifferencesModel(korr::String title, DifferencesContext* context)
    : title_(std::move(title)), context_(context)
{}

DifferencesModel::~DifferencesModel() = default;

// A model with nothing to copy keeps these empty versions, so the panel can call them on any
// model.
void DifferencesModel::convertRows(const std::vector<int>&, vellora::CalibrationConverter&, bool) {}

void DifferencesModel::convertAll(vellora::CalibrationConverter&, bool) {}

void DifferencesModel::reset() {}

MetaObject* DifferencesModel::sourceObject(int) const
{
    return nullptr;
}

MetaObject* DifferencesModel::destinationObject(int) const
{
    return nullptr;
}

korr::String DifferencesModel::text(const korr::ModelIndex& index, int role) const
{
    // Row and column are checked here for the grid's calls. compareRows() reaches cellText()
    // without this check, so the overrides look at their rows themselves.
    if (role != korr::DisplayRole || index.row() < 0 || index.row() >= rowCount() ||
        index.column() < 0 || index.column() >= columnCount())
        return korr::String();
    return cellText(index.row(), index.column());
}

korr::Variant DifferencesModel::data(const korr::ModelIndex& index, int role) const
{
    if (role != korr::DisplayRole)
        return korr::Variant();
    return korr::Variant(text(index, role));
}

korr::Variant DifferencesModel::columnHeaderData(const korr::ModelIndex& index, int role) const
{
    if (role != korr::DisplayRole)
        return korr::Variant();
    return korr::Variant(columnTitle(index.column()));
}

// The rows belong to the requester, which may be a proxy with an order of its own. They are mapped
// to this model's rows for comparing and written back in the requester's numbering. Modes other
// than ascending and descending leave them as they are.
void DifferencesModel::sort(const korr::Model* requester, std::vector<int>& rows, int column,
                            korr::ModelSortMode mode) const
{
    if (mode != korr::ModelSortMode::Ascending && mode != korr::ModelSortMode::Descending)
        return;
    const korr::Model* from = requester ? requester : this;
    std::vector<std::pair<int, int>> keyed; // (own row, requester row)
    keyed.reserve(rows.size());
    // The mapping is done once per row before sorting, so that the comparisons need no further
    // lookups.
    for (int row : rows)
        keyed.emplace_back(from->mapIndexTo(korr::ModelIndex(row, column), this).row(), row);
    std::stable_sort(keyed.begin(), keyed.end(), [&](const auto& a, const auto& b) {
        const bool va = a.first >= 0 && a.first < rowCount();
        const bool vb = b.first >= 0 && b.first < rowCount();
        // A row that maps to nothing here sorts after the mapped ones, and two such rows tie,
        // which keeps the order consistent.
        if (!va || !vb)
            return va && !vb;
        return compareRows(a.first, b.first, column) < 0;
    });
    // The whole sorted list is turned round, so ties turn round too: 1, 2a, 2b becomes 2b, 2a, 1,
    // and unmapped rows come first.
    if (mode == korr::ModelSortMode::Descending)
        std::reverse(keyed.begin(), keyed.end());
    for (std::size_t i = 0; i < keyed.size(); ++i)
        rows[i] = keyed[i].second;
}

wxWindow* DifferencesModel::createEditor(wxWindow* parent, korr::Model& model,
                                         const korr::ModelIndex& index,
                                         const korr::ui::ModelEditorStyle&, korr::ModelEditorHost*)
{
    // The index is the asking model's and must be mapped before its row means anything here; a row
    // without a counterpart gets no editor.
    const korr::ModelIndex own = model.mapIndexTo(index, this);
    if (own.row() < 0 || own.row() >= rowCount())
        return nullptr;
    return editorFor(parent, own.row(), own.column());
}

int DifferencesModel::compareRows(int a, int b, int column) const
{
    return compareTexts(cellText(a, column), cellText(b, column));
}

// Returns a reference to one shared buffer that the next call overwrites, so a caller comparing
// two script cells must copy the first. cellText() does so by returning a value. The success flag
// of evaluate() is dropped because an error text is shown in the cell like any other.
const korr::String& DifferencesModel::scriptText(int entry, const ColumnScriptTarget& source,
                                                 const ColumnScriptTarget& destination) const
{
    scriptBuffer_.clear();
    if (context_)
        context_->evaluate(entry, source, destination, scriptBuffer_);
    return scriptBuffer_;
}

int DifferencesModel::compareTexts(const korr::String& a, const korr::String& b)
{
    const std::wstring x = folded(a);
    const std::wstring y = folded(b);
    return x < y ? -1 : (y < x ? 1 : 0);
}

// Text sorts before numbers, so "Compile Error" comes ahead of "3". Two numbers compare by value,
// which puts "9" before "10", where text order would do the reverse.
int DifferencesModel::compareScriptTexts(const korr::String& a, const korr::String& b)
{
    double x = 0.0;
    double y = 0.0;
    const bool nx = readsAsNumber(a, x);
    const bool ny = readsAsNumber(b, y);
    if (nx != ny)
        return nx ? 1 : -1;
    if (nx)
        return compareDoubles(x, y);
    return compareTexts(a, b);
}

// ---- SingleDifferencesModel ----

SingleDifferencesModel::SingleDifferencesModel(korr::String title, DifferencesContext* context)
    : DifferencesModel(std::move(title), context)
{}

void SingleDifferencesModel::addPair(const DifferencesPair& pair)
{
    pairs_.push_back(pair);
    const int row = int(pairs_.size()) - 1;
    // A listener may destroy this model while handling the first signal, so the second is sent
    // only if the model still exists.
    korr::GuardedPtr<korr::Model> alive(this);
    emitRowsInserted(korr::ModelIndex::root(), row, row);
    if (alive)
        emitReset();
}

void SingleDifferencesModel::reset()
{
    // The count is taken before clearing, since the signal must name the rows that went. Clearing
    // comes before the signal so that listeners already see an empty model. An empty model sends
    // nothing.
    const int before = int(pairs_.size());
    pairs_.clear();
    if (before > 0) {
        korr::GuardedPtr<korr::Model> alive(this);
        emitRowsRemoved(korr::ModelIndex::root(), 0, before - 1);
        if (alive)
            emitReset();
    }
}

// Out-of-range rows give null here and in destinationObject(), and the callers rely on that as
// their range check.
MetaObject* SingleDifferencesModel::sourceObject(int row) const
{
    return row >= 0 && row < int(pairs_.size()) ? pairs_[std::size_t(row)].second : nullptr;
}

MetaObject* SingleDifferencesModel::destinationObject(int row) const
{
    return row >= 0 && row < int(pairs_.size()) ? pairs_[std::size_t(row)].first : nullptr;
}

int SingleDifferencesModel::rowCount(const korr::ModelIndex&) const
{
    return int(pairs_.size());
}

int SingleDifferencesModel::columnCount(const korr::ModelIndex&) const
{
    // The script columns follow the three fixed ones, so column 5 is script entry 2.
    return 3 + (context_ ? context_->columnCount() : 0);
}

korr::String SingleDifferencesModel::columnTitle(int column, const korr::ModelIndex&) const
{
    if (column < 3)
        return sideColumnTitle(column);
    return context_ ? context_->columnName(column - 3) : korr::String();
}

korr::ModelFlags SingleDifferencesModel::flags(const korr::ModelIndex& index) const
{
    korr::ModelFlags flags = korr::ModelFlags::fromBits(1 | 4);
    // Only the current value can be edited, and only in a row that has a destination. editorFor()
    // may still refuse when that object is no ComType.
    if (index.column() == 2 && destinationObject(index.row()))
        flags |= korr::ModelFlag::Editable;
    return flags;
}

korr::String SingleDifferencesModel::cellText(int row, int column) const
{
    MetaObject* destination = destinationObject(row);
    MetaObject* source = sourceObject(row);
    ICalibration* scal = context_ ? context_->source : nullptr;
    ICalibration* dcal = context_ ? context_->destination : nullptr;
    // Without a context the scalars are switched off for the display.
    const bool keep = context_ && context_->displayUserScaled;
    switch (column) {
    case 0:
        return source ? source->name() : korr::String();
    case 1: {
        if (!source)
            return korr::String();
        // Only the definition of the value being shown is switched, and only until its text is
        // made.
        UserScalarsOff off(calibrationOf(*source, scal), nullptr, keep);
        return valueWithUnit(*source, scal, SiteIndex());
    }
    case 2: {
        if (!destination)
            return korr::String();
        UserScalarsOff off(calibrationOf(*destination, dcal), nullptr, keep);
        return valueWithUnit(*destination, dcal, SiteIndex());
    }
    default:
        if (!source || !destination)
            return korr::String();
        return scriptText(column - 3, {source, scal, SiteIndex()},
                          {destination, dcal, SiteIndex()});
    }
}

int SingleDifferencesModel::compareRows(int a, int b, int column) const
{
    if (column == 1 || column == 2) {
        const auto object = [&](int row) {
            return column == 1 ? sourceObject(row) : destinationObject(row);
        };
        ICalibration* cal = context_ ? (column == 1 ? context_->source : context_->destination)
                                     : nullptr;
        MetaObject* x = object(a);
        MetaObject* y = object(b);
        // A missing object sorts last: for a missing x and a present y this is 1 - 0 = 1.
        if (!x || !y)
            return int(!x) - int(!y);
        const bool tx = isTextValued(*x, cal);
        const bool ty = isTextValued(*y, cal);
        // Text values and numbers have no common measure, so all text rows come before the numeric
        // ones.
        if (tx != ty)
            return tx ? -1 : 1;
        if (tx)
            return compareTexts(x->valueText(SiteIndex(), cal), y->valueText(SiteIndex(), cal));
        return compareDoubles(realOf(*x, cal, SiteIndex()), realOf(*y, cal, SiteIndex()));
    }
    if (column >= 3)
        return compareScriptTexts(cellText(a, column), cellText(b, column));
    // What remains is the name column, which the base orders by its text without regard to letter
    // case.
    return DifferencesModel::compareRows(a, b, column);
}

wxWindow* SingleDifferencesModel::editorFor(wxWindow* parent, int row, int column)
{
    MetaObject* destination = destinationObject(row);
    // The editor is bound to the destination object and calibration, so no other column may open
    // one.
    if (column != 2 || !destination || !destination->asComType())
        return nullptr;
    return korr::CreateComTypeEditor(destination->asComType(), parent, SiteIndex(), nullptr, 0,
                                     korr::String(), 0, context_ ? context_->destination : nullptr);
}

void SingleDifferencesModel::convertRows(const std::vector<int>& rows,
                                         vellora::CalibrationConverter& converter, bool raw)
{
    if (!context_ || !context_->source || !context_->destination)
        return;
    ICalibration& dcal = *context_->destination;
    ICalibration& scal = *context_->source;
    // One switch covers the whole loop and ends after the last row. The converters are told the
    // same choice through suppressUserScalars below; the two must agree.
    UserScalarsOff off(&dcal, &scal, context_->compareUserScaled);
    vellora::VdfNameMatcher matcher;
    vellora::CompareContext context(converter, dcal, scal, matcher);
    context.suppressUserScalars = !context_->compareUserScaled;
    // Copied values are the user's changes.
    context.firstByte = vellora::MetaObject::ChangedValue;
    // The loop runs over a copy, so pairs_ may be changed or cleared while values are being
    // written.
    const std::vector<DifferencesPair> pairs = pairs_;
    for (int row : rows) {
        if (row < 0 || row >= int(pairs.size()))
            continue;
        auto [destination, source] = pairs[std::size_t(row)];
        if (!destination || !source)
            continue;
        // A read-only object costs only its own row: it is reported and the remaining rows are
        // still copied.
        if (destination->isReadOnly(&dcal)) {
            converter.message(readOnlyMessage(*destination));
            continue;
        }
        context.currentPrimary = destination;
        context.currentReference = source;
        // The converter is chosen anew for each row because each row is a different pair of
        // objects.
        convertWhole(context, siteConverterFor(*destination, dcal, *source, scal, raw));
    }
}

void SingleDifferencesModel::convertAll(vellora::CalibrationConverter& converter, bool raw)
{
    // Three pairs give the rows 0, 1, 2, so copying all keeps the same checks and messages as
    // copying a selection.
    std::vector<int> rows(pairs_.size());
    for (std::size_t i = 0; i < rows.size(); ++i)
        rows[i] = int(i);
    convertRows(rows, converter, raw);
}

// ---- MultiDifferencesModel ----

MultiDifferencesModel::MultiDifferencesModel(korr::String title, DifferencesContext* context,
                                             const DifferencesPair& pair)
    : DifferencesModel(std::move(title), context)
{
    setPair(pair);
}

void MultiDifferencesModel::setPair(const DifferencesPair& pair)
{
    pair_ = pair;
    // Drops the list of the former pair; cells() builds the new one when it is next asked for.
    computed_ = false;
    cells_.clear();
    dimensions_ = 0;
    axisTable_ = false;
    if (MetaObject* source = pair.second) {
        ICalibration* scal = context_ ? context_->source : nullptr;
        // The number of axis columns comes from the source. It is kept even when the destination
        // has another shape, where a single message row is shown.
        dimensions_ = axesOf(*source, scal);
        // For a table used as an axis table, breakpointText() leaves out the units.
        if (vellora::Table* table = source->asTable())
            axisTable_ = table->usedAsAxisTable();
    }
    // Sent last, so that a listener asking for rows or columns at once gets those of the new pair.
    emitReset();
}

void MultiDifferencesModel::reset()
{
    // Must come before the pair is dropped, or the count would be 0. Counting reads both objects,
    // so reset() has to be called while they still exist.
    const int before = pair_ ? rowCount() : 0;
    pair_.reset();
    cells_.clear();
    computed_ = false;
    dimensions_ = 0;
    korr::GuardedPtr<korr::Model> alive(this);
    if (before > 0)
        emitRowsRemoved(korr::ModelIndex::root(), 0, before - 1);
    if (alive)
        emitReset();
}

// An incomplete pair does not count as differing; it shows no rows instead of the message.
bool MultiDifferencesModel::dimensionsDiffer() const
{
    if (!pair_ || !pair_->first || !pair_->second)
        return false;
    return !sameShape(*pair_->first, context_ ? context_->destination : nullptr, *pair_->second,
                      context_ ? context_->source : nullptr);
}

const std::vector<SiteIndex>& MultiDifferencesModel::cells() const
{
    // The list stays as first walked until setPair() or reset(), so a cell that has since been
    // made equal keeps its row.
    if (computed_)
        return cells_;
    // Set before the checks below, so that an empty result is remembered as well and the checks
    // are not repeated.
    computed_ = true;
    cells_.clear();
    if (!pair_ || !pair_->first || !pair_->second || !context_ || !context_->source ||
        !context_->destination || dimensionsDiffer())
        return cells_;
    MetaObject& destination = *pair_->first;
    MetaObject& source = *pair_->second;
    ICalibration& dcal = *context_->destination;
    ICalibration& scal = *context_->source;
    // The cells are compared under the same user scalar setting as the copy uses.
    UserScalarsOff off(&dcal, &scal, context_->compareUserScaled);
    // The walk does not snap: cells that differ only by rounding are listed.
    vellora::CalibrationComparer comparer;
    comparer.snapNearest = false;
    comparer.aliasWarnings = true;
    vellora::VdfNameMatcher matcher;
    vellora::CompareContext context(comparer, dcal, scal, matcher);
    context.actionOption = false;
    context.currentPrimary = &destination;
    context.currentReference = &source;
    const int n = axesOf(destination, &dcal);
    std::array<std::uint32_t, kMaxAxes> sizes{};
    for (int k = 0; k < n; ++k) {
        const int sites = axisSites(destination, k, &dcal);
        // An axis without sites leaves nothing to walk, and the loop below compares a cell before
        // it tests any bound.
        if (sites <= 0)
            return cells_;
        sizes[std::size_t(k)] = std::uint32_t(sites);
    }
    SiteIndex at;
    at.count = n;
    // Counts like an odometer with the last axis fastest: sizes 2 and 3 give (0,0), (0,1), (0,2),
    // (1,0), (1,1), (1,2). When every axis has wrapped to 0, k reaches -1 and the walk ends. With
    // no axes the one value is compared once.
    for (;;) {
        if (!vellora::compareSite(context, at))
            cells_.push_back(at);
        int k = n - 1;
        for (; k >= 0; --k) {
            if (++at.index[std::size_t(k)] < sizes[std::size_t(k)])
                break;
            at.index[std::size_t(k)] = 0;
        }
        if (k < 0)
            break;
    }
    return cells_;
}

MetaObject* MultiDifferencesModel::sourceObject(int) const
{
    return pair_ ? pair_->second : nullptr;
}

MetaObject* MultiDifferencesModel::destinationObject(int) const
{
    return pair_ ? pair_->first : nullptr;
}

int MultiDifferencesModel::rowCount(const korr::ModelIndex&) const
{
    if (!pair_)
        return 0;
    // The single row carries the "Different Dimensions" message.
    if (dimensionsDiffer())
        return 1;
    return int(cells().size());
}

int MultiDifferencesModel::columnCount(const korr::ModelIndex&) const
{
    // For two axes, columns 0 and 1 are the breakpoints, 2 the source, 3 the current value, and 4
    // onwards the script entries from 0.
    return dimensions_ + 2 + (context_ ? context_->columnCount() : 0);
}

korr::String MultiDifferencesModel::axisName(MetaObject& object, ICalibration* calibration,
                                             int axis) const
{
    // An axis that is missing or has an empty name is called X, Y or Z by position; beyond those
    // it gets its number counted from 1.
    if (MetaObject* a = object.axis(axis, calibration)) {
        const korr::String name = a->name();
        if (!name.empty())
            return name;
    }
    static const char* const letters[] = {"X", "Y", "Z"};
    if (axis >= 0 && axis < 3)
        return korr::String(letters[axis]);
    return korr::String(std::to_string(axis + 1));
}

namespace {

korr::String eitherOr(const korr::String& source, const korr::String& destination)
{
    // Texts that differ only in letter case count as one and the source's spelling is shown: "RPM"
    // and "rpm" give "RPM", while "1000" and "1200" give "1000 vs 1200".
    if (folded(source) == folded(destination))
        return source;
    return korr::String(korr::translate("%1 vs %2")).arg(source).arg(destination).str();
}

} // namespace

korr::String MultiDifferencesModel::columnTitle(int column, const korr::ModelIndex&) const
{
    if (!pair_ || !pair_->first || !pair_->second)
        return korr::String("-");
    if (column < dimensions_)
        return eitherOr(axisName(*pair_->second, context_ ? context_->source : nullptr, column),
                        axisName(*pair_->first, context_ ? context_->destination : nullptr,
                                 column));
    if (column == dimensions_)
        return korr::translate("Source");
    if (column == dimensions_ + 1)
        return korr::translate("Current ECU");
    return context_ ? context_->columnName(column - dimensions_ - 2) : korr::String();
}

korr::ModelFlags MultiDifferencesModel::flags(const korr::ModelIndex& index) const
{
    korr::ModelFlags flags = korr::ModelFlags::fromBits(1 | 4);
    // With differing shapes no row stands for a cell, so there is nothing to edit.
    if (index.column() == dimensions_ + 1 && pair_ && pair_->first && !dimensionsDiffer())
        flags |= korr::ModelFlag::Editable;
    return flags;
}

int MultiDifferencesModel::columnSpan(const korr::ModelIndex& index) const
{
    // Stretches the message in the first cell across the whole row.
    if (index.row() == 0 && index.column() == 0 && dimensionsDiffer())
        return columnCount();
    return 1;
}

korr::String MultiDifferencesModel::breakpointText(MetaObject& object, ICalibration* calibration,
                                                   int axis, std::uint32_t index) const
{
    MetaObject* a = object.axis(axis, calibration);
    if (!a)
        return korr::String();
    // The axis is an object with one dimension of its own, so its breakpoint is read with a single
    // index.
    SiteIndex sites;
    sites.count = 1;
    sites.index[0] = index;
    if (axisTable_)
        return a->valueText(sites, calibration);
    return valueWithUnit(*a, calibration, sites);
}

korr::String MultiDifferencesModel::cellText(int row, int column) const
{
    if (!pair_ || !pair_->first || !pair_->second)
        return korr::String();
    if (dimensionsDiffer())
        return row == 0 && column == 0 ? korr::translate("Different Dimensions") : korr::String();
    const std::vector<SiteIndex>& list = cells();
    if (row < 0 || row >= int(list.size()))
        return korr::String();
    const SiteIndex& sites = list[std::size_t(row)];
    MetaObject& destination = *pair_->first;
    MetaObject& source = *pair_->second;
    ICalibration* scal = context_ ? context_->source : nullptr;
    ICalibration* dcal = context_ ? context_->destination : nullptr;
    const bool keep = context_ && context_->displayUserScaled;
    if (column < dimensions_) {
        const std::uint32_t at = sites.index[std::size_t(column)];
        // Both sides are read at the same index, but their breakpoints there may differ, in which
        // case the cell shows both.
        return eitherOr(breakpointText(source, scal, column, at),
                        breakpointText(destination, dcal, column, at));
    }
    if (column == dimensions_) {
        UserScalarsOff off(calibrationOf(source, scal), nullptr, keep);
        return valueWithUnit(source, scal, sites);
    }
    if (column == dimensions_ + 1) {
        UserScalarsOff off(calibrationOf(destination, dcal), nullptr, keep);
        return valueWithUnit(destination, dcal, sites);
    }
    return scriptText(column - dimensions_ - 2, {&source, scal, sites}, {&destination, dcal, sites});
}

int MultiDifferencesModel::compareRows(int a, int b, int column) const
{
    const std::vector<SiteIndex>& list = cells();
    // Without a pair the list is empty and this returns too, so pair_ and its two objects can be
    // used below without further checks.
    if (dimensionsDiffer() || a >= int(list.size()) || b >= int(list.size()))
        return 0;
    const SiteIndex& x = list[std::size_t(a)];
    const SiteIndex& y = list[std::size_t(b)];
    if (column < dimensions_) {
        // Axis columns are ordered by index, not by breakpoint value or text, so sorting follows
        // the table's own layout.
        const std::uint32_t i = x.index[std::size_t(column)];
        const std::uint32_t j = y.index[std::size_t(column)];
        return i < j ? -1 : (j < i ? 1 : 0);
    }
    if (column == dimensions_ || column == dimensions_ + 1) {
        MetaObject& object = column == dimensions_ ? *pair_->second : *pair_->first;
        ICalibration* cal = context_ ? (column == dimensions_ ? context_->source
                                                              : context_->destination)
                                     : nullptr;
        // Values are compared as numbers, not as their shown text, so units and formatting do not
        // affect the order.
        return compareDoubles(realOf(object, cal, x), realOf(object, cal, y));
    }
    return compareScriptTexts(cellText(a, column), cellText(b, column));
}

wxWindow* MultiDifferencesModel::editorFor(wxWindow* parent, int row, int column)
{
    if (column != dimensions_ + 1 || !pair_ || !pair_->first || !pair_->first->asComType() ||
        dimensionsDiffer())
        return nullptr;
    const std::vector<SiteIndex>& list = cells();
    if (row < 0 || row >= int(list.size()))
        return nullptr;
    // The editor gets the cell's own site, because a row number says nothing about the position in
    // the table.
    return korr::CreateComTypeEditor(pair_->first->asComType(), parent, list[std::size_t(row)],
                                     nullptr, 0, korr::String(), 0,
                                     context_ ? context_->destination : nullptr);
}

void MultiDifferencesModel::convertRows(const std::vector<int>& rows,
                                        vellora::CalibrationConverter& converter, bool raw)
{
    if (!pair_ || !pair_->first || !pair_->second || !context_ || !context_->source ||
        !context_->destination || dimensionsDiffer())
        return;
    MetaObject& destination = *pair_->first;
    MetaObject& source = *pair_->second;
    ICalibration& dcal = *context_->destination;
    ICalibration& scal = *context_->source;
    // One object stands behind all rows, so a single message replaces one per row and nothing is
    // written.
    if (destination.isReadOnly(&dcal)) {
        converter.message(readOnlyMessage(destination));
        return;
    }
    // The rows' cells first: writing changes what differs.
    const std::vector<SiteIndex> list = cells();
    UserScalarsOff off(&dcal, &scal, context_->compareUserScaled);
    vellora::VdfNameMatcher matcher;
    vellora::CompareContext context(converter, dcal, scal, matcher);
    context.suppressUserScalars = !context_->compareUserScaled;
    // Copied values are the user's changes.
    context.firstByte = vellora::MetaObject::ChangedValue;
    context.currentPrimary = &destination;
    context.currentReference = &source;
    // Chosen once, since every row belongs to the same pair.
    const SiteConverterKind kind = siteConverterFor(destination, dcal, source, scal, raw);
    // Rows outside the list, such as those of an outdated selection, are passed over.
    for (int row : rows)
        if (row >= 0 && row < int(list.size()))
            convertCell(context, kind, list[std::size_t(row)]);
}

void MultiDifferencesModel::convertAll(vellora::CalibrationConverter& converter, bool raw)
{
    // Differing shapes are left alone here as well, as in convertRows().
    if (!pair_ || !pair_->first || !pair_->second || !context_ || !context_->source ||
        !context_->destination || dimensionsDiffer())
        return;
    MetaObject& destination = *pair_->first;
    MetaObject& source = *pair_->second;
    ICalibration& dcal = *context_->destination;
    ICalibration& scal = *context_->source;
    if (destination.isReadOnly(&dcal)) {
        converter.message(readOnlyMessage(destination));
        return;
    }
    UserScalarsOff off(&dcal, &scal, context_->compareUserScaled);
    vellora::VdfNameMatcher matcher;
    vellora::CompareContext context(converter, dcal, scal, matcher);
    context.suppressUserScalars = !context_->compareUserScaled;
    // Copied values are the user's changes.
    context.firstByte = vellora::MetaObject::ChangedValue;
    context.currentPrimary = &destination;
    context.currentReference = &source;
    // Runs over the whole object without the cell list, so cells that already compare equal are
    // converted too.
    convertWhole(context, siteConverterFor(destination, dcal, source, scal, raw));
}

// ---- ChecksumDifferencesModel ----

ChecksumDifferencesModel::ChecksumDifferencesModel(korr::String title, DifferencesContext* context,
                                                   const std::vector<RegionPair>* regions)
    : DifferencesModel(std::move(title), context), regions_(regions)
{}

void ChecksumDifferencesModel::reset()
{
    // The model only points at a list kept elsewhere. Dropping the pointer leaves it with no rows,
    // so reset() has to run before that list is destroyed.
    regions_ = nullptr;
    emitReset();
}

int ChecksumDifferencesModel::rowCount(const korr::ModelIndex&) const
{
    return regions_ ? int(regions_->size()) : 0;
}

int ChecksumDifferencesModel::columnCount(const korr::ModelIndex&) const
{
    // Script columns work on objects and their sites; a region has neither, so the three fixed
    // columns are all there is.
    return 3;
}

korr::String ChecksumDifferencesModel::columnTitle(int column, const korr::ModelIndex&) const
{
    return sideColumnTitle(column);
}

korr::ModelFlags ChecksumDifferencesModel::flags(const korr::ModelIndex&) const
{
    return korr::ModelFlags::fromBits(1 | 4);
}

// Column 1 means the source side, any other the destination. The checksum is worked out anew on
// each call, so the order follows the present bytes.
std::optional<std::uint64_t> ChecksumDifferencesModel::sum(int row, int column) const
{
    if (!regions_ || row < 0 || row >= int(regions_->size()) || !context_)
        return std::nullopt;
    const RegionPair& pair = (*regions_)[std::size_t(row)];
    vellora::Region* region = column == 1 ? pair.second : pair.first;
    ICalibration* cal = column == 1 ? context_->source : context_->destination;
    if (!region || !cal)
        return std::nullopt;
    if (auto value = regionChecksum(*region, *cal))
        return value->first;
    return std::nullopt;
}

korr::String ChecksumDifferencesModel::cellText(int row, int column) const
{
    if (!regions_ || row < 0 || row >= int(regions_->size()))
        return korr::String();
    const RegionPair& pair = (*regions_)[std::size_t(row)];
    // The name is the source region's; without a source region it stays blank even if a
    // destination region is there.
    if (column == 0)
        return pair.second ? pair.second->name() : korr::String();
    vellora::Region* region = column == 1 ? pair.second : pair.first;
    ICalibration* cal = context_ ? (column == 1 ? context_->source : context_->destination)
                                 : nullptr;
    if (!region || !cal)
        return korr::String();
    // Each side is computed from its own region and calibration, so the two cells of a row may
    // have different widths.
    const auto value = regionChecksum(*region, *cal);
    return value ? checksumText(value->first, value->second) : korr::String();
}

int ChecksumDifferencesModel::compareRows(int a, int b, int column) const
{
    if (column == 1 || column == 2) {
        const std::optional<std::uint64_t> x = sum(a, column);
        const std::optional<std::uint64_t> y = sum(b, column);
        // A checksum that cannot be had sorts after those that can; two such rows tie.
        if (!x || !y)
            return int(!x) - int(!y);
        return *x < *y ? -1 : (*y < *x ? 1 : 0);
    }
    return DifferencesModel::compareRows(a, b, column);
}

// ---- EmptyDifferencesModel ----

EmptyDifferencesModel::EmptyDifferencesModel(korr::String text)
    : DifferencesModel(korr::String(), nullptr), text_(std::move(text))
{
    // The base is constructed before text_ holds the text, so the title starts empty and is filled
    // in here.
    title_ = text_;
}

int EmptyDifferencesModel::rowCount(const korr::ModelIndex&) const
{
    return 1;
}

int EmptyDifferencesModel::columnCount(const korr::ModelIndex&) const
{
    return columns_;
}

korr::ModelFlags EmptyDifferencesModel::flags(const korr::ModelIndex&) const
{
    return korr::ModelFlags::fromBits(1);
}

int EmptyDifferencesModel::columnSpan(const korr::ModelIndex& index) const
{
    // The one cell with text covers the row, however many columns the placeholder is set to have.
    return index.row() == 0 && index.column() == 0 ? columns_ : 1;
}

korr::Variant EmptyDifferencesModel::cellData(const korr::ModelIndex&, int) const
{
    return korr::Variant();
}

korr::String EmptyDifferencesModel::cellText(int row, int column) const
{
    return row == 0 && column == 0 ? text_ : korr::String();
}

} // namespace txcore
