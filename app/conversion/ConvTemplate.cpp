#include "app/conversion/ConvTemplate.h"

#include "app/conversion/ConversionTemplate.h"
#include "app/conversion/TemplateItems.h"
#include "core/foundation/base/Exception.h"
#include "core/foundation/paths/Paths.h"
#include "ecu/definition/Vdf.h"
#include "ecu/objects/Map.h"
#include "ecu/objects/Option.h"
#include "ecu/objects/Table.h"
#include "platform/zephrin5/Zephrin5Item.h"
#include "platform/zephrin5/Zephrin5Session.h"

#include <cwctype>

namespace txcore {

namespace {

using Zephrin5::Item;

Item rootOf(const Zephrin5::LegacySession& session)
{
    return Item(ZP5_getRoot(session.handle()));
}

Item definitionItem(const Zephrin5::LegacySession* session, int k)
{
    if (!session || k < 0 || k > 1)
        return Item();
    return rootOf(*session).childAt(cvt::kDefinitionItem, std::uint32_t(k));
}

int objectCount(const vellora::Vdf& vdf, std::uint16_t tid)
{
    return tid == cvt::kOptionRecord  ? vdf.optionCount()
           : tid == cvt::kTableRecord ? vdf.tableCount()
                                      : vdf.mapCount();
}

vellora::MetaObject* objectAt(const vellora::Vdf& vdf, std::uint16_t tid, int index)
{
    return tid == cvt::kOptionRecord  ? static_cast<vellora::MetaObject*>(vdf.optionAt(index))
           : tid == cvt::kTableRecord ? static_cast<vellora::MetaObject*>(vdf.tableAt(index))
                                      : static_cast<vellora::MetaObject*>(vdf.mapAt(index));
}

// The name as pairing compares it: no spaces, lower case.
std::wstring matchKey(const korr::String& name)
{
    std::wstring key;
    for (wchar_t c : name.toStdWString())
        if (c != L' ')
            key.push_back(wchar_t(std::towlower(wint_t(c))));
    return key;
}

std::uint32_t axisCount(vellora::MetaObject& map, int axis)
{
    vellora::MetaObject* a = map.axis(axis, nullptr);
    return a ? std::uint32_t(std::max(a->siteCount(nullptr), 0)) : 0;
}

void setInt32(Item item, std::uint16_t vid, std::int32_t value)
{
    item.setBytes(vid, &value, 4);
}

std::optional<std::int32_t> int32Value(Item item, std::uint16_t vid)
{
    std::int32_t value = 0;
    if (!item.handle() || ZP5_getValue(item.handle(), vid, &value, 4) != 4)
        return std::nullopt;
    return value;
}

} // namespace

ConvTemplate::ConvTemplate(vellora::DefinitionLookup installed, vellora::DefinitionLookup search,
                           const korr::ISettings* settings)
    : installed_(std::move(installed)), search_(std::move(search)), settings_(settings)
{}

ConvTemplate::~ConvTemplate() = default;

void ConvTemplate::create(std::shared_ptr<vellora::Vdf> source,
                          std::shared_ptr<vellora::Vdf> destination)
{
    session_ = std::make_unique<Zephrin5::LegacySession>();
    rootOf(*session_).appendChildren(cvt::kDefinitionItem, 2);
    source_ = std::move(source);
    destination_ = std::move(destination);
    if (source_)
        writeDefinitionItem(*source_, 0);
    if (destination_)
        writeDefinitionItem(*destination_, 1);
    if (source_ && destination_)
        for (std::uint16_t tid : {cvt::kOptionRecord, cvt::kTableRecord, cvt::kMapRecord})
            matchByName(tid);
    path_.clear();
    loaded_ = true;
    modified_ = true;
}

void ConvTemplate::writeDefinitionItem(const vellora::Vdf& definition, int k)
{
    const Item item = definitionItem(session_.get(), k);
    setTemplateText(item, cvt::kName, definition.name());
    char version[5] = {};
    const std::string text = definition.version().toStdString();
    for (std::size_t i = 0; i < 5 && i < text.size(); ++i)
        version[i] = text[i];
    item.setBytes(cvt::kVersion, version, 5);
    item.setUtf8(cvt::kIdentity, definition.identity().toJson());
    if (!definition.isFromA2l) {
        const Item embedded = item.appendChild(cvt::kEmbeddedDefinition);
        std::vector<std::uint8_t> bytes;
        if (writeTemplateDefinition(definition, bytes, settings_) && !bytes.empty())
            embedded.insertData(bytes.data(), bytes.size());
    }
    for (int i = 0; i < definition.optionCount(); ++i) {
        const Item child = item.appendChild(cvt::kOptionRecord);
        if (const vellora::MetaObject* o = definition.optionAt(i))
            setTemplateText(child, cvt::kName, o->name());
    }
    for (int i = 0; i < definition.tableCount(); ++i) {
        const Item child = item.appendChild(cvt::kTableRecord);
        if (vellora::MetaObject* t = definition.tableAt(i)) {
            setTemplateText(child, cvt::kName, t->name());
            const std::uint32_t sites = std::uint32_t(std::max(t->siteCount(nullptr), 0));
            child.setBytes(1166, &sites, 4);
        }
    }
    for (int i = 0; i < definition.mapCount(); ++i) {
        const Item child = item.appendChild(cvt::kMapRecord);
        if (vellora::MetaObject* m = definition.mapAt(i)) {
            setTemplateText(child, cvt::kName, m->name());
            const std::uint32_t first = axisCount(*m, 0), second = axisCount(*m, 1);
            child.setBytes(1167, &first, 4);
            child.setBytes(1168, &second, 4);
        }
    }
}

void ConvTemplate::matchByName(std::uint16_t tid)
{
    const int sources = objectCount(*source_, tid);
    const int destinations = objectCount(*destination_, tid);
    std::vector<std::wstring> keys(std::size_t(std::max(destinations, 0)));
    for (int j = 0; j < destinations; ++j)
        if (const vellora::MetaObject* d = objectAt(*destination_, tid, j))
            keys[std::size_t(j)] = matchKey(d->name());
    std::vector<bool> matched(keys.size(), false);
    const Item destinationItem = definitionItem(session_.get(), 1);
    for (int i = 0; i < sources; ++i) {
        const vellora::MetaObject* s = objectAt(*source_, tid, i);
        if (!s)
            continue;
        const std::wstring key = matchKey(s->name());
        for (std::size_t j = 0; j < keys.size(); ++j) {
            if (matched[j] || keys[j] != key)
                continue;
            setInt32(destinationItem.childAt(tid, std::uint32_t(j)), cvt::kCopyRaw, i);
            matched[j] = true;
            break;
        }
    }
}

bool ConvTemplate::open(const korr::String& path)
{
    close();
    try {
        session_ = std::make_unique<Zephrin5::LegacySession>();
        if (session_->open(path.toUtf16()) != ZP5_OK) {
            session_.reset();
            return false;
        }
    } catch (const std::exception&) {
        session_.reset();
        return false;
    }
    loaded_ = true;
    path_ = path;
    folder_ = korr::folderOf(path);
    source_ = loadDefinition(0);
    destination_ = loadDefinition(1);
    return true;
}

bool ConvTemplate::saveAs(const korr::String& path)
{
    if (!session_ || session_->save(Zephrin5::Location::path(path.toUtf16())) != ZP5_OK)
        return false;
    modified_ = false;
    path_ = path;
    folder_ = korr::folderOf(path);
    return true;
}

void ConvTemplate::close()
{
    session_.reset();
    source_.reset();
    destination_.reset();
    loaded_ = false;
    modified_ = false;
    path_.clear();
}

korr::String ConvTemplate::description()
{
    if (!session_)
        return korr::String();
    const Item holder = rootOf(*session_).childAt(cvt::kDescriptionItem, 0);
    return templateText(holder, cvt::kDescription).value_or(korr::String());
}

void ConvTemplate::setDescription(const korr::String& text)
{
    if (!session_ || text.empty())
        return;
    const Item root = rootOf(*session_);
    Item holder = root.childAt(cvt::kDescriptionItem, 0);
    if (holder.isEmpty())
        holder = root.appendChild(cvt::kDescriptionItem);
    setTemplateText(holder, cvt::kDescription, text);
}

bool ConvTemplate::goToObject(std::uint16_t tid, int index)
{
    if (!session_ || index < 0)
        return false;
    session_->gotoRoot();
    if (!session_->enterItem(cvt::kDefinitionItem, 1))
        return false;
    if (!session_->enterItem(tid, std::uint32_t(index))) {
        session_->gotoRoot();
        return false;
    }
    return true;
}

std::optional<korr::String> ConvTemplate::readText(std::uint16_t vid)
{
    if (!session_)
        return std::nullopt;
    return templateText(Item(session_->currentItem()), vid);
}

void ConvTemplate::clearAssignment(std::uint16_t tid, int index)
{
    if (goToObject(tid, index)) {
        const Item item(session_->currentItem());
        for (std::uint16_t vid :
             {cvt::kFixedUInt16, cvt::kFixedValue, cvt::kCopyRaw, cvt::kCopyPhysical,
              cvt::kCopyThroughExpression, cvt::kExpression})
            ZP5_deleteValue(item.handle(), vid);
        item.deleteChildren(cvt::kElementItem);
    }
    modified_ = true;
}

bool ConvTemplate::beginAssignment(std::uint16_t tid, int index)
{
    clearAssignment(tid, index);
    return goToObject(tid, index);
}

void ConvTemplate::assignRawCopy(std::uint16_t tid, int index, int source)
{
    if (beginAssignment(tid, index))
        setInt32(Item(session_->currentItem()), cvt::kCopyRaw, source);
}

void ConvTemplate::assignScaledCopy(std::uint16_t tid, int index, int source)
{
    if (beginAssignment(tid, index))
        setInt32(Item(session_->currentItem()), cvt::kCopyPhysical, source);
}

void ConvTemplate::assignFunction(std::uint16_t tid, int index, int source,
                                  const korr::String& function)
{
    if (!beginAssignment(tid, index))
        return;
    const Item item(session_->currentItem());
    setInt32(item, cvt::kCopyThroughExpression, source);
    setTemplateText(item, cvt::kExpression, function);
}

void ConvTemplate::assignRawValue(std::uint16_t tid, int index, const vellora::Var& raw)
{
    if (beginAssignment(tid, index))
        setTemplateRawValue(Item(session_->currentItem()), raw);
}

void ConvTemplate::assignSiteValues(std::uint16_t tid, int index,
                                    const std::vector<vellora::Var>& values)
{
    if (!beginAssignment(tid, index))
        return;
    const Item item(session_->currentItem());
    for (const vellora::Var& value : values)
        setTemplateRawValue(item.appendChild(cvt::kElementItem), value);
}

ConvAssignment ConvTemplate::assignment(std::uint16_t tid, int index)
{
    ConvAssignment a;
    if (!goToObject(tid, index))
        return a;
    const Item item(session_->currentItem());
    const int sources = source_ ? objectCount(*source_, tid) : -1;
    // An index the source cannot hold counts as absent, as in a conversion;
    // without a source definition every index is taken as it stands.
    auto inRange = [&](std::int32_t s) { return s >= 0 && (sources < 0 || s < sources); };
    const std::pair<std::uint16_t, ConvAssignment::Kind> copies[] = {
        {cvt::kCopyRaw, ConvAssignment::Kind::RawCopy},
        {cvt::kCopyPhysical, ConvAssignment::Kind::ScaledCopy},
        {cvt::kCopyThroughExpression, ConvAssignment::Kind::Function},
    };
    for (const auto& [vid, kind] : copies) {
        const std::optional<std::int32_t> s = int32Value(item, vid);
        if (!s || !inRange(*s))
            continue;
        a.kind = kind;
        a.source = *s;
        if (kind == ConvAssignment::Kind::Function)
            a.function = templateText(item, cvt::kExpression);
        return a;
    }
    if (const std::optional<vellora::Var> raw = templateRawValue(item)) {
        a.kind = ConvAssignment::Kind::RawValue;
        a.value = *raw;
        return a;
    }
    if (tid != cvt::kOptionRecord) {
        for (Item site : Zephrin5::ItemChildren(item, cvt::kElementItem))
            a.sites.push_back(templateRawValue(site));
        if (!a.sites.empty())
            a.kind = ConvAssignment::Kind::SiteValues;
    }
    return a;
}

vellora::EcuIdentityList ConvTemplate::definitionIdentity(int k)
{
    const Item item = definitionItem(session_.get(), k);
    if (item.isEmpty())
        return {};
    return {templateItemIdentity(item)};
}

std::shared_ptr<vellora::Vdf> ConvTemplate::loadDefinition(int k)
{
    const Item item = definitionItem(session_.get(), k);
    if (item.isEmpty())
        return nullptr;
    if (std::unique_ptr<vellora::Vdf> vdf = templateItemDefinition(item, settings_))
        return std::shared_ptr<vellora::Vdf>(std::move(vdf));
    const vellora::EcuIdentityList identity = definitionIdentity(k);
    if (identity.empty() || identity.front().empty())
        return nullptr;
    auto ask = [&](const vellora::DefinitionLookup& lookup) -> std::shared_ptr<vellora::Vdf> {
        if (!lookup)
            return nullptr;
        try {
            return lookup(identity);
        } catch (const korr::Exception&) {
            return nullptr;
        }
    };
    if (std::shared_ptr<vellora::Vdf> installed = ask(installed_))
        return installed;
    if (std::shared_ptr<vellora::Vdf> found = ask(search_))
        return found;
    return ask(installed_);
}

} // namespace txcore
