/*
 * Builds, reads and edits the XML notes of a log. The static tables drive ensureSchema, which
 * finds or adds the groups and fields, both for a fresh document and for one that fromText has
 * just accepted. The named setters go through setValue and the reads through value or dateAt,
 * which resolve a slash path with find on each call. The cached element pointers refer to nodes of
 * the current document, so replacing the document means dropping them and looking them up again. A
 * setter has no effect while its element is missing, so the schema must be built or loaded first.
 */
#include "analysis/logs/LogNotes.h"

#include "analysis/logs/TimeValueText.h"
#include "core/foundation/xml/XmlText.h"

#include <string>

namespace lumo {
namespace {

// The key is the element name inside stored notes, so renaming one leaves values saved under the
// old name unreachable by the new path. The display text may change freely, because ensureSchema
// rewrites it.
struct Field
{
    const char* key;
    const char* display;
};

struct Quantity
{
    const char* key;
    const char* display;
    const char* quantity;
    const char* unit;
};

// ensureSchema picks the groups by index, from 0 for dates to 6 for user, so reordering or
// inserting a row here needs the matching change there.
constexpr Field kGroups[] = {
    {"dates", "Dates"},   {"details", "Details"}, {"weather", "Weather"},
    {"logger", "Logger"}, {"log", "Log"},         {"application", "Application"},
    {"user", "User"},
};

constexpr Field kLoggerFields[] = {
    {"type", "Type"},
    {"name", "Name"},
    {"serial", "Serial"},
    {"version", "Version"},
    {"life_timer", "Life Timer"},
    {"odometer_km", "Odometer [km]"},
    {"boot_version", "Boot Version"},
};
constexpr Field kLogFields[] = {{"run_time", "Run Time"}, {"total_samples", "Total Samples"}};
constexpr Field kDateFields[] = {
    {"logged", "Logged"}, {"created", "Downloaded"}, {"modified", "Modified"}};
constexpr Field kApplicationFields[] = {{"name", "Name"}, {"version", "Version"}};
constexpr Field kDetailFields[] = {
    {"team", "Team"},           {"driver", "Driver"}, {"car", "Car"},         {"track", "Track"},
    {"country", "Country"},     {"season", "Season"}, {"session", "Session"}, {"outing", "Outing"},
    {"tyre_type", "Tyre Type"}, {"engine", "Engine"}, {"lap", "Lap"},         {"type", "Type"},
    {"other", "Other"},
};
// The weather fields in order; those with a quantity carry it and its unit.
constexpr Quantity kWeatherFields[] = {
    {"conditions", "Conditions", nullptr, nullptr},
    {"air_temp", "Air Temperature", "temperature", "C"},
    {"track_temp", "Track Temperature", "temperature", "C"},
    {"baro", "Barometric Pressure", "pressure", "kPa"},
    {"humidity", "Relative Humidity", "fraction", "%"},
    {"wind_speed", "Wind Speed", "speed", "km/h"},
    {"wind_direction", "Wind Direction", "angle", "deg"},
    {"altitude", "Altitude", "distance", "m"},
    {"other", "Other", nullptr, nullptr},
};

// Indexed by type code, so positions must not shift: code 1 is "RQ50 logger" and code 33, the
// last, is "QLD logger". The empty texts at 0 and 27 hold the places of codes without a name.
// "WB10" stands at both 23 and 26, so a name does not always lead back to a single code.
const char* const kLoggerTypes[] = {
    "",
    "RQ50 logger",
    "RQ97 logger",
    "RQ99 logger",
    "RQ36 display",
    "LN99 display",
    "EMS",
    "RQ94 logger",
    "Kalvlogger",
    "External",
    "RQ39 logger",
    "RQ39 display",
    "RQ99-L2",
    "RQ38 display",
    "RQ98 logger",
    "RQ99-L1",
    "RQ99S",
    "RQ36 ZUCE",
    "PXV",
    "ZELK",
    "LN23 display",
    "RQ60",
    "RQ99P",
    "WB10",
    "RQ37 display",
    "RQ1",
    "WB10",
    "",
    "RQ2",
    "HB90",
    "RQ3",
    "BUNOX3",
    "ECU logger",
    "QLD logger",
};

// Looks at the direct children of the document only and passes over nodes that are not elements.
// The first match wins; null when there is none.
korr::DomElement* topElement(const korr::Dom& dom, const korr::String& name)
{
    for (korr::DomNode* node = dom.content().firstChild(); node; node = node->nextSibling())
        if (korr::DomElement* element = node->asElement(); element && element->name() == name)
            return element;
    return nullptr;
}

// Takes a DomComposite so that it serves the document's content as well as an element. Of several
// children with the key the first is used. A missing one is appended, so a loaded document keeps
// its own order and gains new fields after its existing children.
korr::DomElement* findOrAppend(korr::DomComposite& parent, const korr::String& key)
{
    for (korr::DomNode* node = parent.firstChild(); node; node = node->nextSibling())
        if (korr::DomElement* element = node->asElement(); element && element->name() == key)
            return element;
    return parent.append(std::make_unique<korr::DomElement>(key));
}

korr::String number(std::uint64_t value)
{
    return korr::String(std::to_string(value));
}

} // namespace

korr::String loggerTypeName(std::uint16_t code)
{
    // The table has 34 entries; code 34 and above must stop here or it would read past the end.
    if (code >= std::size(kLoggerTypes))
        return korr::String();
    return korr::String(kLoggerTypes[code]);
}

// Delegating first gives the object its document and clocks, which ensureSchema needs before it
// can add elements.
LogNotes::LogNotes() : LogNotes(kEmpty)
{
    ensureSchema();
}

LogNotes::LogNotes(EmptyTag)
    : dom_(new korr::Dom), clock_([] { return korr::nowText(); }),
      localClock_([] { return korr::localNowText(); })
{}

// Starts with an empty document of its own and lets the assignment fill it, so the copying is
// written once.
LogNotes::LogNotes(const LogNotes& other)
    : dom_(new korr::Dom), clock_(other.clock_), localClock_(other.localClock_)
{
    *this = other;
}

LogNotes& LogNotes::operator=(const LogNotes& other)
{
    if (this == &other)
        return *this;
    // The clones go into a separate document that replaces the current one only when complete, so
    // an exception while cloning leaves this object as it was. Cloning all top-level nodes also
    // carries over groups made by addTopGroup.
    korr::DomPtr copy(new korr::Dom);
    for (korr::DomNode* node = other.dom_->content().firstChild(); node; node = node->nextSibling())
        copy->content().appendChild(node->clone());
    dom_ = copy;
    clock_ = other.clock_;
    localClock_ = other.localClock_;
    forgetElements();
    // The pointers of the other object lead into its own tree and cannot be copied; the same
    // elements are looked up in the clone instead. Without a schema in the source they stay null.
    if (other.notes_) {
        notes_ = topElement(*dom_, "notes");
        main_ = find("notes/main");
        user_ = find("notes/main/user");
        details_ = find("notes/main/details");
    }
    return *this;
}

void LogNotes::forgetElements()
{
    notes_ = main_ = user_ = details_ = nullptr;
}

bool LogNotes::fromText(const korr::String& text)
{
    // The cached pointers are cleared before the reset, so that none is left pointing into the
    // discarded content on any of the failure returns below.
    forgetElements();
    dom_->reset();
    // Parsing into a second document keeps a half-read tree out of dom_ when the text is
    // malformed.
    korr::DomPtr parsed(new korr::Dom);
    try {
        if (!parsed->parse(text).ok)
            return false;
    } catch (const korr::Exception&) {
        return false;
    }
    // The parsed document must be in place before the check, since find searches dom_. XML that is
    // well formed but lacks "notes/main" is thrown away again.
    dom_ = parsed;
    if (!find("notes/main")) {
        dom_->reset();
        return false;
    }
    ensureSchema();
    return true;
}

korr::String LogNotes::toText() const
{
    korr::XmlWriterOptions options;
    options.setPretty(true);
    options.setIndentStep(2);
    return options.writeToString(*dom_);
}

// Can run repeatedly on the same document: elements are found before they are made, and no "value"
// is touched. Besides completing the tree it sets the four cached pointers, so it must run after
// each change of document that is meant to have a schema.
void LogNotes::ensureSchema()
{
    notes_ = findOrAppend(dom_->content(), "notes");
    main_ = findOrAppend(*notes_, "main");
    korr::DomElement* groups[std::size(kGroups)] = {};
    for (std::size_t i = 0; i < std::size(kGroups); ++i)
        groups[i] = addField(main_, kGroups[i].key, korr::translate(kGroups[i].display));
    // These indexes follow the row order of kGroups.
    korr::DomElement* dates = groups[0];
    korr::DomElement* details = groups[1];
    korr::DomElement* weather = groups[2];
    korr::DomElement* logger = groups[3];
    korr::DomElement* log = groups[4];
    korr::DomElement* application = groups[5];
    auto addAll = [this](korr::DomElement* group, const auto& fields) {
        for (const Field& field : fields)
            addField(group, field.key, korr::translate(field.display));
    };
    addAll(logger, kLoggerFields);
    addAll(log, kLogFields);
    addAll(dates, kDateFields);
    addAll(application, kApplicationFields);
    addAll(details, kDetailFields);
    for (const Quantity& field : kWeatherFields) {
        if (field.quantity)
            addQuantityField(weather, field.key, korr::translate(field.display), field.quantity,
                             field.unit);
        else
            addField(weather, field.key, korr::translate(field.display));
    }
    // Not null here, because the loop above has just found or made this field. An "enum" already
    // present in a loaded document is kept.
    korr::DomElement* conditions = weather->findChild("conditions");
    bool hasEnum = false;
    conditions->attribute("enum", &hasEnum);
    if (!hasEnum)
        conditions->setAttribute("enum", "WeatherConditions");
    user_ = groups[6];
    details_ = details;
}

// The part before the first slash selects a top-level element and the rest is resolved below it:
// "notes/main/log" looks up "notes", then "main/log" from there. A path without a slash yields the
// top-level element itself.
korr::DomElement* LogNotes::find(const korr::String& path) const
{
    const std::wstring text = path.ToStdWstring();
    const std::size_t slash = text.find(L'/');
    korr::DomElement* top = topElement(
        *dom_, korr::String(text.substr(0, slash == std::wstring::npos ? text.size() : slash)));
    if (!top || slash == std::wstring::npos)
        return top;
    return korr::DomElement::findPath(top, korr::String(text.substr(slash + 1)));
}

korr::String LogNotes::value(const korr::String& path) const
{
    if (korr::DomElement* element = find(path))
        return element->attribute("value");
    return korr::String();
}

bool LogNotes::setValue(const korr::String& path, const korr::String& text)
{
    korr::DomElement* element = find(path);
    if (!element)
        return false;
    element->setAttribute("value", text);
    return true;
}

korr::DateTime LogNotes::dateAt(const korr::String& path) const
{
    if (!find(path))
        return korr::DateTime();
    const korr::String text = value(path);
    bool ok = false;
    // The order decides ambiguous texts: one that both the first and the second parser can read is
    // taken as day before month.
    korr::DateTime date = korr::parseDayMonthYear(text, &ok);
    if (ok)
        return date;
    date = korr::parseMonthDayYear(text, &ok);
    if (ok)
        return date;
    date = korr::parseIsoDateTime(text, &ok);
    return ok ? date : korr::DateTime();
}

void LogNotes::setLoggerSerial(const korr::String& text)
{
    setValue("notes/main/logger/serial", text);
}

void LogNotes::setLoggerVersion(const korr::String& text)
{
    setValue("notes/main/logger/version", text);
}

void LogNotes::setLoggerName(const korr::String& text)
{
    setValue("notes/main/logger/name", text);
}

void LogNotes::setLoggerType(const korr::String& text)
{
    setValue("notes/main/logger/type", text);
}

void LogNotes::setLoggerTypeCode(std::uint16_t code)
{
    setLoggerType(loggerTypeName(code));
}

// The count is written as plain decimal digits, without grouping.
void LogNotes::setTotalSamples(std::uint64_t count)
{
    setValue("notes/main/log/total_samples", number(count));
}

void LogNotes::setRunTime(TimeValue runTime)
{
    setValue("notes/main/log/run_time", timeValueText(runTime, -1));
}

korr::String LogNotes::loggerVersion() const
{
    return value("notes/main/logger/version");
}

korr::String LogNotes::loggerName() const
{
    return value("notes/main/logger/name");
}

// Uses clock_, whereas setDates uses localClock_; the two differ until setClock replaces both with
// one function.
void LogNotes::touchModified()
{
    setValue("notes/main/dates/modified", clock_());
}

void LogNotes::setCreatedNow()
{
    // One reading serves both fields; two calls could straddle a tick and make a new log look
    // modified after its creation.
    const korr::String now = clock_();
    setValue("notes/main/dates/created", now);
    setValue("notes/main/dates/modified", now);
}

void LogNotes::setDates()
{
    const korr::String now = localClock_();
    setValue("notes/main/dates/created", now);
    setValue("notes/main/dates/modified", now);
}

// Unlike toText, this form has an XML declaration, names code page 65001 (UTF-8) and indents with
// tabs.
void LogNotes::toXml(korr::String& out) const
{
    korr::XmlWriterOptions options;
    options.setWriteDeclaration(true);
    options.setCodePage(65001);
    options.setPretty(true);
    options.setIndentWithTabs(true);
    options.setIndentStep(1);
    out = options.writeToString(*dom_);
}

// Version {4, 2, 7, 1130} becomes "4.2.7 build 1130". Both fields are skipped silently when the
// schema is absent.
void LogNotes::setApplication(const ApplicationInfo& application)
{
    setValue("notes/main/application/name", application.productName);
    setValue("notes/main/application/version", korr::String("%1.%2.%3 build %4")
                                                   .arg(number(application.version[0]))
                                                   .arg(number(application.version[1]))
                                                   .arg(number(application.version[2]))
                                                   .arg(number(application.version[3])));
}

// The display text is overwritten even on an existing element, so notes loaded under another UI
// language take on the current one.
korr::DomElement* LogNotes::addField(korr::DomElement* parent, const korr::String& key,
                                     const korr::String& display)
{
    korr::DomElement* element = findOrAppend(*parent, key);
    element->setAttribute("name", display);
    return element;
}

korr::DomElement* LogNotes::addQuantityField(korr::DomElement* parent, const korr::String& key,
                                             const korr::String& display,
                                             const korr::String& quantity, const korr::String& unit)
{
    korr::DomElement* element = addField(parent, key, display);
    bool hasQuantity = false;
    element->attribute("quantity", &hasQuantity);
    // Quantity and unit are written together or not at all. A loaded temperature field marked "F"
    // keeps that unit, since relabelling it "C" would change the meaning of its stored value.
    if (!hasQuantity) {
        element->setAttribute("quantity", quantity);
        element->setAttribute("unit", unit);
    }
    return element;
}

// The group lies outside "notes", so its paths start with its own key.
korr::DomElement* LogNotes::addTopGroup(const korr::String& key, const korr::String& display)
{
    korr::DomElement* group = findOrAppend(dom_->content(), key);
    group->setAttribute("name", display);
    return group;
}

} // namespace lumo
