#include "app/conversion/ConversionTemplate.h"

#include "app/conversion/TemplateItems.h"

#include "core/foundation/base/Exception.h"
#include "core/foundation/base/Logger.h"
#include "core/foundation/parsers/FormulaEvaluator.h"
#include "core/foundation/paths/Paths.h"
#include "core/runtime/files/Files.h"
#include "core/runtime/settings/Settings.h"
#include "ecu/calibration/Calibration.h"
#include "ecu/definition/Region.h"
#include "ecu/definition/TemplateCopy.h"
#include "ecu/definition/Vdf.h"
#include "ecu/definition/VdfFile.h"
#include "ecu/objects/Map.h"
#include "ecu/objects/Option.h"
#include "ecu/objects/Table.h"
#include "ecu/objects/VdfArchive.h"
#include "ecu/values/DataTypes.h"
#include "ecu/values/Var.h"
#include "platform/zephrin5/Zephrin5Item.h"
#include "platform/zephrin5/Zephrin5Session.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <system_error>

namespace txcore {

const wchar_t* const kTemplateKeySetting = L"conv/definition_key";

namespace {

using vellora::Var;

// The built-in key of embedded definitions; the setting may replace it.
constexpr const char* kBuiltInKey = "{7D3B9E42-1AC6-4F08-B5E1-92C47A0D6E3F}";
const korr::String kFolderName("conversion templates");

bool isGuidText(const std::string& text)
{
    if (text.size() != 38 || text.front() != '{' || text.back() != '}')
        return false;
    for (std::size_t i = 1; i < 37; ++i) {
        const bool dash = i == 9 || i == 14 || i == 19 || i == 24;
        if (dash ? text[i] != '-' : !std::isxdigit(static_cast<unsigned char>(text[i])))
            return false;
    }
    return true;
}

std::vector<std::uint8_t> keyBytes(const korr::ISettings* settings)
{
    const std::string text = templateDefinitionKey(settings).toUtf8();
    return std::vector<std::uint8_t>(text.begin(), text.end());
}

std::uint64_t valueSize(Zephrin5::Item item, std::uint16_t vid)
{
    return item.handle() ? ZP5_getValueSize(item.handle(), vid) : 0;
}

// A little-endian integer of 1 to 8 bytes; none when absent or of another
// size.
std::optional<std::int64_t> integerValue(Zephrin5::Item item, std::uint16_t vid)
{
    const std::uint64_t size = valueSize(item, vid);
    if (size == 0 || size > 8)
        return std::nullopt;
    std::uint8_t bytes[8] = {};
    if (ZP5_getValue(item.handle(), vid, bytes, size) != size)
        return std::nullopt;
    std::uint64_t value = 0;
    for (std::uint64_t i = 0; i < size; ++i)
        value |= std::uint64_t(bytes[i]) << (8 * i);
    if (size < 8 && (bytes[size - 1] & 0x80))
        value |= ~std::uint64_t(0) << (8 * size); // sign-extended: -1 stays invalid
    return std::int64_t(value);
}

// The source object's physical value as a double, as the expression takes it.
double physicalValue(vellora::MetaObject& object, int element, vellora::Calibration& calibration)
{
    return object.getReal(element, &calibration).toDouble();
}

enum class RecordKind
{
    Option,
    Table,
    Map,
};

struct Sides
{
    vellora::Calibration& source;
    vellora::Calibration& destination;
};

vellora::MetaObject* sourceObject(RecordKind kind, const vellora::Vdf& vdf, std::int64_t index)
{
    switch (kind) {
    case RecordKind::Option:
        return vdf.optionAt(index);
    case RecordKind::Table:
        return vdf.tableAt(index);
    case RecordKind::Map:
        return vdf.mapAt(index);
    }
    return nullptr;
}

// No object holds more elements than its calibration holds data bytes: a
// larger count (a damaged definition, a count option's value) is clipped
// there. Elements beyond it lie outside the data regions, which the result
// does not carry, and walking them would only fill the calibration with
// extra memory pages.
int elementLimit(vellora::Calibration& calibration)
{
    const vellora::Vdf& vdf = *calibration.vdf();
    std::int64_t bytes = 0;
    for (int i = 0; i < vdf.regionCount(); ++i)
        if (const vellora::Region* region = vdf.regionAt(i))
            bytes += region->size();
    return int(std::min<std::int64_t>(bytes, 0x7FFFFFFF));
}

int elementCount(vellora::MetaObject& object, vellora::Calibration& calibration)
{
    return std::min(std::max(object.siteCount(&calibration), 0), elementLimit(calibration));
}

int axisLength(vellora::MetaObject& object, int axis, vellora::Calibration& calibration)
{
    vellora::MetaObject* a = object.axis(axis, &calibration);
    return a ? std::min(std::max(a->siteCount(&calibration), 0), elementLimit(calibration)) : 0;
}

// Calls copy(source element, destination element) for each pair a record
// copies: one for options, the shorter length for tables, the smaller rows
// and columns for maps, row by row.
template <class Copy>
void forElementPairs(RecordKind kind, vellora::MetaObject& from, vellora::MetaObject& to,
                     Sides sides, Copy copy)
{
    if (kind == RecordKind::Option) {
        copy(0, 0);
    } else if (kind == RecordKind::Table) {
        const int n =
            std::min(elementCount(from, sides.source), elementCount(to, sides.destination));
        for (int i = 0; i < n; ++i)
            copy(i, i);
    } else {
        const std::int64_t fromColumns = axisLength(from, 1, sides.source);
        const std::int64_t toColumns = axisLength(to, 1, sides.destination);
        const std::int64_t columns = std::min(fromColumns, toColumns);
        std::int64_t rows =
            std::min(axisLength(from, 0, sides.source), axisLength(to, 0, sides.destination));
        if (columns == 0)
            return;
        // Only the elements both maps can hold.
        const std::int64_t limit =
            std::min(elementLimit(sides.source), elementLimit(sides.destination));
        rows = std::min(rows, limit / std::max(fromColumns, toColumns));
        for (std::int64_t r = 0; r < rows; ++r)
            for (std::int64_t c = 0; c < columns; ++c)
                copy(int(r * fromColumns + c), int(r * toColumns + c));
    }
}

int destinationLength(RecordKind kind, vellora::MetaObject& to, vellora::Calibration& calibration)
{
    return kind == RecordKind::Option ? 1 : elementCount(to, calibration);
}

void applyRecord(RecordKind kind, Zephrin5::Item record, vellora::MetaObject& to, Sides sides)
{
    const vellora::Vdf& sourceVdf = *sides.source.vdf();
    for (std::uint16_t tag : {cvt::kCopyRaw, cvt::kCopyPhysical, cvt::kCopyThroughExpression}) {
        if (!record.hasValue(tag))
            continue;
        const std::optional<std::int64_t> index = integerValue(record, tag);
        vellora::MetaObject* from = index ? sourceObject(kind, sourceVdf, *index) : nullptr;
        if (!from)
            continue; // an index outside the source definition: the next rule
        const std::optional<korr::String> expression = templateText(record, cvt::kExpression);
        forElementPairs(kind, *from, to, sides, [&](int f, int t) {
            if (tag == cvt::kCopyRaw) {
                to.setRaw(from->getRaw(f, nullptr, &sides.source), t, &sides.destination);
            } else if (tag == cvt::kCopyPhysical) {
                to.setReal(from->getReal(f, &sides.source), t, &sides.destination);
            } else {
                double value = physicalValue(*from, f, sides.source);
                if (expression)
                    value = evaluateTemplateFunction(*expression, value).value_or(0.0);
                to.setReal(Var::ofDouble(value), t, &sides.destination);
            }
        });
        return;
    }
    const int length = destinationLength(kind, to, sides.destination);
    if (const std::optional<Var> fixed = templateRawValue(record)) {
        for (int i = 0; i < length; ++i)
            to.setRaw(*fixed, i, &sides.destination);
        return;
    }
    if (kind == RecordKind::Option)
        return;
    const std::uint32_t elements = record.childCount(cvt::kElementItem);
    const std::uint32_t n = std::min<std::uint32_t>(elements, std::uint32_t(length));
    for (std::uint32_t i = 0; i < n; ++i) {
        if (const std::optional<Var> fixed = templateRawValue(record.childAt(cvt::kElementItem, i)))
            to.setRaw(*fixed, int(i), &sides.destination);
    }
}

void applyRecords(Zephrin5::Item owner, RecordKind kind, Sides sides)
{
    const vellora::Vdf& destination = *sides.destination.vdf();
    const std::uint16_t tid = kind == RecordKind::Option  ? cvt::kOptionRecord
                              : kind == RecordKind::Table ? cvt::kTableRecord
                                                          : cvt::kMapRecord;
    const int objects = kind == RecordKind::Option  ? destination.optionCount()
                        : kind == RecordKind::Table ? destination.tableCount()
                                                    : destination.mapCount();
    const std::uint32_t records = owner.childCount(tid);
    for (std::uint32_t i = 0; i < records && int(i) < objects; ++i) {
        const Zephrin5::Item record = owner.childAt(tid, i);
        vellora::MetaObject* to = sourceObject(kind, destination, i);
        if (record.isDetached() || !to)
            break;
        applyRecord(kind, record, *to, sides);
    }
}

bool openSession(Zephrin5::Session& session, const korr::String& path)
{
    return session.open(Zephrin5::Location::path(path.toUtf16())) == ZP5_OK;
}

Zephrin5::Item rootOf(const Zephrin5::Session& session)
{
    return Zephrin5::Item(ZP5_getRoot(session.handle()));
}

bool usable(const std::shared_ptr<vellora::Vdf>& vdf)
{
    return vdf && !vdf->isPartial();
}

// Copies every data region's bytes that the source holds into the target,
// region by region.
void copyRegions(vellora::Calibration& from, vellora::Calibration& to)
{
    if (to.copyFrom(from))
        return;
    const vellora::Vdf& vdf = *to.vdf();
    for (int i = 0; i < vdf.regionCount(); ++i) {
        const vellora::Region* region = vdf.regionAt(i);
        if (!region || !region->isCalibrationData() || region->size() == 0)
            continue;
        const vellora::EcuDataRef ref{region->start(), region->size(), region->addressExtension()};
        std::vector<std::uint8_t> data(region->size()), states(region->size());
        if (from.readBytes(ref, data.data(), states.data()))
            to.writeBytesWithStates(ref, data.data(), states.data());
    }
}

} // namespace

const korr::String
    ConversionTemplate::kNotesSentence("Calibration automatically converted using template file '");

korr::String templateDefinitionKey(const korr::ISettings* settings)
{
    if (settings) {
        const std::string text = settings->value(kTemplateKeySetting).toString().toUtf8();
        if (isGuidText(text))
            return korr::String::fromUtf8(text);
        if (!text.empty())
            // The text is key material: only the setting's name is logged.
            korr::logging::logWarning("Conversion templates: the setting ",
                                      korr::String(kTemplateKeySetting),
                                      " is not a GUID in braces; the built-in key serves");
    }
    return korr::String(kBuiltInKey);
}

bool writeTemplateDefinition(const vellora::Vdf& definition, std::vector<std::uint8_t>& bytes,
                             const korr::ISettings* settings)
{
    if (definition.isFromA2l)
        return false;
    try {
        vellora::Vdf copy(definition);
        vellora::stripDefinitionForTemplate(copy);
        std::int32_t version = definition.fileVersion();
        if (version >= vellora::vdfversion::kCurrent || version < 0)
            version = vellora::vdfversion::kLatest;
        vellora::VdfArchive writer(version);
        if (!copy.save(writer)) {
            writer.resetForWriting(vellora::vdfversion::kLatest);
            if (!copy.save(writer))
                return false;
        }
        bytes = writer.encipheredImage(keyBytes(settings));
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

std::unique_ptr<vellora::Vdf> readTemplateDefinition(const std::vector<std::uint8_t>& bytes,
                                                     const korr::ISettings* settings)
{
    try {
        vellora::VdfArchive plain;
        plain.openEnciphered(bytes, keyBytes(settings));
        return vellora::loadVdfBytes(plain.data(), plain.size());
    } catch (const std::exception&) {
        return nullptr;
    }
}

std::optional<double> evaluateTemplateFunction(const korr::String& text, double x)
{
    const std::string utf8 = text.toUtf8();
    if (std::all_of(utf8.begin(), utf8.end(),
                    [](char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; }))
        return std::nullopt;
    double result = 0.0;
    if (!korr::evaluateFormula(utf8, x, result))
        return std::nullopt;
    return result;
}

// ---- ConversionTemplate ---------------------------------------------------

ConversionTemplate::ConversionTemplate(vellora::DefinitionLookup installed,
                                       const korr::ISettings* settings)
    : lookup_(std::move(installed)), settings_(settings)
{}

ConversionTemplate::~ConversionTemplate() = default;

bool ConversionTemplate::readEntry(const korr::String& path, ConversionTemplateList& list)
{
    try {
        Zephrin5::Session session;
        if (!openSession(session, path))
            return false;
        const Zephrin5::Item root = rootOf(session);
        const Zephrin5::Item source = root.childAt(cvt::kDefinitionItem, 0);
        const Zephrin5::Item target = root.childAt(cvt::kDefinitionItem, 1);
        if (source.isDetached() || target.isDetached())
            return false;
        ConversionTemplateEntry entry;
        entry.sourceIdentity = templateItemIdentity(source);
        entry.targetIdentity = templateItemIdentity(target);
        const Zephrin5::Item description = root.childAt(cvt::kDescriptionItem, 0);
        if (!description.isDetached())
            entry.name = templateText(description, cvt::kDescription).value_or(korr::String());
        if (entry.name.empty())
            entry.name = korr::String("'%0' to '%1'")
                             .arg(entry.sourceIdentity.displayNameOrUnknown())
                             .arg(entry.targetIdentity.displayNameOrUnknown());
        entry.path = path;
        list.push_back(std::move(entry));
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

std::shared_ptr<vellora::Vdf> ConversionTemplate::loadItemDefinition(std::uint16_t index,
                                                                     vellora::EcuIdentity& identity)
{
    const Zephrin5::Item item = rootOf(*session_).childAt(cvt::kDefinitionItem, index);
    identity = templateItemIdentity(item);
    if (std::unique_ptr<vellora::Vdf> vdf = templateItemDefinition(item, settings_))
        return std::shared_ptr<vellora::Vdf>(std::move(vdf));
    if (!lookup_ || identity.empty())
        return nullptr;
    try {
        return lookup_({identity});
    } catch (const korr::Exception&) {
        return nullptr;
    }
}

bool ConversionTemplate::loadTemplate(const korr::String& path)
{
    source_.reset();
    destination_.reset();
    installed_.reset();
    path_.clear();
    try {
        session_ = std::make_unique<Zephrin5::Session>();
        if (!openSession(*session_, path) ||
            rootOf(*session_).childCount(cvt::kDefinitionItem) < 2) {
            session_.reset();
            return false;
        }
        vellora::EcuIdentity sourceIdentity, destinationIdentity;
        source_ = loadItemDefinition(0, sourceIdentity);
        destination_ = loadItemDefinition(1, destinationIdentity);
        if (lookup_ && !destinationIdentity.empty()) {
            try {
                installed_ = lookup_({destinationIdentity});
            } catch (const korr::Exception&) {
                installed_.reset();
            }
        }
    } catch (const std::exception&) {
        session_.reset();
        source_.reset();
        destination_.reset();
        installed_.reset();
        return false;
    }
    if (!usable(source_))
        source_.reset();
    if (!usable(destination_))
        destination_.reset();
    if (!source_ || !destination_)
        return false;
    path_ = path;
    return true;
}

std::shared_ptr<vellora::Calibration>
ConversionTemplate::execute(vellora::Calibration& source,
                            std::shared_ptr<vellora::Calibration> destination)
{
    if (!session_ || !source_ || !destination_ || !installed_)
        return nullptr;

    // 1. The source values on a calibration of the template's source.
    vellora::Calibration from(*source_);
    copyRegions(source, from);
    // 2. The destination, made from the template's destination when not given.
    if (!destination)
        destination = std::make_shared<vellora::Calibration>(*destination_);
    // 3. Notes.
    destination->setNotes(source.notes());

    // The records are the object items of the destination definition item.
    const Zephrin5::Item records = rootOf(*session_).childAt(cvt::kDefinitionItem, 1);
    const Sides sides{from, *destination};
    applyRecords(records, RecordKind::Option, sides);
    applyRecords(records, RecordKind::Table, sides);
    applyRecords(records, RecordKind::Map, sides);

    destination->setNotes(destination->notes() + kNotesSentence + path_ + korr::String("'"));

    auto result = std::make_shared<vellora::Calibration>(*installed_);
    copyRegions(*destination, *result);
    result->setNotes(destination->notes());
    return result;
}

// ---- Finding and choosing ---------------------------------------------------

std::vector<korr::String> templateFolders(ConversionPrompts& prompts)
{
    std::vector<korr::String> folders;
    auto below = [](int kind) {
        const korr::String base = korr::specialFolderPath(kind, false);
        return base.empty() ? base : korr::combinePath(base, kFolderName);
    };
    folders.push_back(below(3));
    folders.push_back(below(1));
    folders.push_back(korr::specialFolderPath(4, false));
    folders.push_back(korr::programDataPath(kFolderName, true));
    const korr::String last = prompts.lastFolder(korr::String("conv"));
    if (!last.empty())
        folders.push_back(last);
    return folders;
}

ConversionTemplateList findTemplates(ConversionPrompts& prompts,
                                     const std::vector<korr::String>& folders)
{
    ConversionTemplateList list;
    std::vector<korr::String> failed;
    for (const korr::String& folder : folders) {
        if (folder.empty() || !korr::directoryExists(folder))
            continue;
        try {
            std::vector<korr::String> paths;
            std::error_code ec;
            std::filesystem::directory_iterator it(std::filesystem::path(folder.ToStdWstring()),
                                                   ec);
            if (ec)
                throw korr::Exception(korr::String::fromUtf8(ec.message()));
            for (; it != std::filesystem::directory_iterator(); it.increment(ec)) {
                const std::filesystem::path& p = it->path();
                if (p.extension() == ".cvt" && it->is_regular_file(ec))
                    paths.emplace_back(p.wstring());
            }
            if (ec)
                throw korr::Exception(korr::String::fromUtf8(ec.message()));
            std::sort(paths.begin(), paths.end());
            for (const korr::String& path : paths)
                if (!ConversionTemplate::readEntry(path, list))
                    failed.push_back(path);
        } catch (const korr::Exception& e) {
            prompts.showError(e.message());
        } catch (const std::exception& e) {
            prompts.showError(korr::String::fromUtf8(e.what()));
        }
    }
    if (!failed.empty()) {
        korr::String text("Failed to open/read the following conversion templates:");
        for (const korr::String& path : failed)
            text += korr::String("\n") + path;
        prompts.showMessage(text);
    }
    return list;
}

ConversionTemplateList findTemplates(ConversionPrompts& prompts)
{
    return findTemplates(prompts, templateFolders(prompts));
}

std::shared_ptr<vellora::Calibration>
convertAutomatically(vellora::Calibration& calibration, const vellora::EcuIdentity& target,
                     ConversionPrompts& prompts, const ConversionTemplateList& candidates,
                     vellora::DefinitionLookup installed, const korr::ISettings* settings)
{
    ConversionTemplateList list = candidates;
    removeSourceMismatches(list, calibration.vdf()->identity());
    removeTargetMismatches(list, target);
    if (list.empty())
        return nullptr;
    std::size_t chosen = 0;
    if (list.size() > 1) {
        const std::optional<std::size_t> picked = prompts.pickTemplate(list);
        if (!picked || *picked >= list.size())
            return nullptr;
        chosen = *picked;
    }
    ConversionTemplate conversion(std::move(installed), settings);
    if (!conversion.loadTemplate(list[chosen].path))
        return nullptr;
    return conversion.execute(calibration);
}

std::shared_ptr<vellora::Calibration> convertAutomatically(vellora::Calibration& calibration,
                                                           const vellora::EcuIdentity& target,
                                                           ConversionPrompts& prompts,
                                                           vellora::DefinitionLookup installed,
                                                           const korr::ISettings* settings)
{
    return convertAutomatically(calibration, target, prompts, findTemplates(prompts),
                                std::move(installed), settings);
}

} // namespace txcore
