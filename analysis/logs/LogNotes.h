#pragma once
// The notes every log carries: a small XML document of fixed groups of named
// fields (dates, details of the run, weather, the logger, the log, the
// application that wrote it) and a free group for the user's own fields.
//
// The document's top-level element "notes" holds "main", which holds the
// groups; each group holds its fields. A field's text is its attribute
// "value"; every group and field has the attribute "name" with its display
// text (through the UI translation, rewritten whenever the schema is
// completed). A path names a field by its element names from the top, such
// as "notes/main/dates/logged". Values are only ever set on elements that
// exist: a path outside the schema is written only after a caller made it.
//
// Text is read with the program's XML reader, which neither reads document
// type definitions nor expands entities of its own: only the fixed character
// references are decoded.
//
// One thread at a time.
#include "analysis/logs/TimeValue.h"
#include "core/foundation/base/String.h"
#include "core/foundation/xml/Dom.h"
#include "core/runtime/time/DateTime.h"

#include <array>
#include <cstdint>
#include <functional>

namespace lumo {

// The name of a logger type code; the empty text for a code without one.
korr::String loggerTypeName(std::uint16_t code);

// What the application tells the notes of itself: its product name and its
// version as four numbers (major, minor, patch, build).
struct ApplicationInfo
{
    korr::String productName;
    std::array<std::uint32_t, 4> version{};
};

class LogNotes
{
public:
    struct EmptyTag
    {};
    static constexpr EmptyTag kEmpty{};

    // The current date and time as the notes write it.
    using NowText = std::function<korr::String()>;

    // A document with the full schema.
    LogNotes();
    // A document without the schema.
    explicit LogNotes(EmptyTag);
    LogNotes(const LogNotes& other);
    LogNotes& operator=(const LogNotes& other);

    // Replaces the clock the dates are taken from (korr::nowText by
    // default, korr::localNowText for setDates).
    void setClock(NowText clock)
    {
        clock_ = clock;
        localClock_ = std::move(clock);
    }

    // Discards the document, then parses the text: true, with the schema
    // completed, when it is XML holding "notes/main"; otherwise false and
    // the document stays empty (no schema).
    bool fromText(const korr::String& text);
    // The document as XML text, one element a line, indented.
    korr::String toText() const;

    // Finds or makes "notes" and "main", then every group and field of the
    // schema; existing elements and values stay, display texts are
    // rewritten.
    void ensureSchema();

    // The field's "value", or the empty text when no element has the path.
    korr::String value(const korr::String& path) const;
    // Sets the field's "value"; false, creating nothing, without an element.
    bool setValue(const korr::String& path, const korr::String& text);
    // The value read as a date by the day-month-year, month-day-year and ISO
    // parsers, in turn; the empty date when none reads it or the path is
    // missing.
    korr::DateTime dateAt(const korr::String& path) const;
    korr::DateTime loggedDate() const { return dateAt("notes/main/dates/logged"); }
    korr::DateTime createdDate() const { return dateAt("notes/main/dates/created"); }

    void setLoggerSerial(const korr::String& text);
    void setLoggerVersion(const korr::String& text);
    void setLoggerName(const korr::String& text);
    void setLoggerType(const korr::String& text);
    // The type's name through loggerTypeName.
    void setLoggerTypeCode(std::uint16_t code);
    void setTotalSamples(std::uint64_t count);
    // The clock text with at least 3 decimals.
    void setRunTime(TimeValue runTime);
    korr::String loggerVersion() const;
    korr::String loggerName() const;

    // "modified" to now.
    void touchModified();
    // Reads the clock once: "created", then "modified", to that text.
    void setCreatedNow();
    // The product name and "%1.%2.%3 build %4" of the version.
    void setApplication(const ApplicationInfo& application);
    // Reads the local clock once: "created" (titled "Downloaded"), then
    // "modified", to that text.
    void setDates();
    // The logger type of a log an ECU kept itself: "EMS".
    void setLoggerTypeEms() { setLoggerType(korr::String("EMS")); }
    // Replaces `out` with the document as XML: the declaration on a line of
    // its own, then one element a line, indented by one tab a level.
    void toXml(korr::String& out) const;

    // The child `key` of `parent`, made when missing, its "name" set to
    // `display`.
    korr::DomElement* addField(korr::DomElement* parent, const korr::String& key,
                               const korr::String& display);
    // addField, and "quantity" and "unit" when the element has no
    // "quantity" yet.
    korr::DomElement* addQuantityField(korr::DomElement* parent, const korr::String& key,
                                       const korr::String& display, const korr::String& quantity,
                                       const korr::String& unit);
    // A group at the top of the document, beside "notes".
    korr::DomElement* addTopGroup(const korr::String& key, const korr::String& display);

    korr::Dom& dom() { return *dom_; }
    const korr::Dom& dom() const { return *dom_; }
    // Null until the schema has been built.
    korr::DomElement* notesElement() const { return notes_; }
    korr::DomElement* mainElement() const { return main_; }
    korr::DomElement* userGroup() const { return user_; }
    korr::DomElement* detailsGroup() const { return details_; }

private:
    korr::DomElement* find(const korr::String& path) const;
    void forgetElements();

    korr::DomPtr dom_;
    korr::DomElement* notes_ = nullptr;
    korr::DomElement* main_ = nullptr;
    korr::DomElement* user_ = nullptr;
    korr::DomElement* details_ = nullptr;
    NowText clock_;
    NowText localClock_;
};

} // namespace lumo
