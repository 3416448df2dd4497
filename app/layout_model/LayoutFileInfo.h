#pragma once
// txcore::LayoutFileInfo: what one tab layout file (".qxt") holds, read
// without loading it: the ECU it is for (its identity, else its file name),
// when and by which version it was written, its notes, whether it is an
// installed ("Factory") or a user layout, and the tree of its tabs, wizards,
// side bars and windows.
//
// Reading runs one streaming scan over the file's bytes (scanLayoutText)
// that picks out the few elements and attributes it needs; it builds no
// document. It takes a byte order mark, the XML declaration, processing
// instructions, comments, "<!" declarations, start, end and empty-element
// tags with quoted attributes, character data and CDATA sections. Names are
// ASCII. Before the root element only blanks and markup may stand. An end
// tag with no element open ends the scan quietly (what follows is not looked
// at). Text before the root, anything else where markup is expected (an
// attribute without a quoted value, a name with a byte above 0x7F), a file
// that ends inside markup, nesting deeper than kMaxDepth, a name longer than
// kMaxNameLength or more than kMaxItems content items is an error:
// LayoutScanError with the line (from 1) and column (from 1) where the scan
// stopped; read() raises it as korr::Exception "Failed to parse file: %0
// (%1:%2)". Blanks alone between the notes' or the identity's tags are no
// text of theirs.
//
// Most of a layout's bytes are the views' own settings (their windows and
// properties) and the docked windows' sizes. The body of an element that is
// neither an item nor one of the elements that hold items (tabs, work
// pages, components, windows lists, floating windows, wizards) is stepped
// over to its end tag looking only at the bytes after each '<', with
// comments, CDATA sections, processing instructions and quoted values in
// tags of the same name taken whole; so is the body of a component's info
// (the view). When such a body holds an item's start tag, or does not end,
// it is scanned as usual. Markup errors inside a stepped-over body are not
// reported; a '<' inside a quoted value there (which well-formed XML never
// has) may end the step early.
//
// Headless: the items carry the name of their icon, which the panels load.
// A plain value; read() touches only its object and the file, on any thread.
#include "core/foundation/base/String.h"
#include "ecu/definition/EcuIdentity.h"

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string_view>
#include <vector>

namespace txcore {

struct LayoutContentItem
{
    korr::String title;
    // "tab.png", "wizard.png", "view-sidebar.png" or "windows.png".
    const char* iconName = "windows.png";
    bool currentTab = false;
    bool wizard = false;
    bool tab = false;
    bool sideBar = false;
    // A window: it holds no entries of its own.
    bool leaf = false;
    // Left out of the previews, with everything it holds.
    bool hidden = false;
    std::vector<LayoutContentItem> children;
};

struct LayoutScanError : std::runtime_error
{
    LayoutScanError(const char* what, std::size_t line, std::size_t column)
        : std::runtime_error(what), line(line), column(column)
    {}
    std::size_t line;
    std::size_t column;
};

// What the scan of a layout text found.
struct LayoutScan
{
    korr::String version;
    std::uint64_t timestamp = 0;
    korr::String notes;
    // The identity element's JSON text; empty when absent.
    std::string identityJson;
    bool hasIdentity = false;
    std::vector<LayoutContentItem> contents;
};

inline constexpr std::size_t kMaxLayoutDepth = 256;
inline constexpr std::size_t kMaxLayoutNameLength = 1024;
inline constexpr std::size_t kMaxLayoutItems = 65536;

// Scans the UTF-8 bytes; throws LayoutScanError.
LayoutScan scanLayoutText(std::string_view bytes);

// Replaces the five named entity references and numeric ones (decimal and
// "x" hexadecimal) in UTF-8 text; others stay as they are.
std::string decodeEntities(std::string_view text);

// Whether the text is a version ("V1r05", "1.2"): non-digits, a run of
// digits, one non-digit, a run of digits and nothing else.
bool readsAsVersion(const korr::String& text);

class LayoutFileInfo
{
public:
    // The largest file read (layouts are a few megabytes at most).
    static constexpr std::uint64_t kMaxFileSize = 256u << 20;

    // The empty information: no selection.
    LayoutFileInfo() = default;
    // The information the path alone gives; the file is not opened.
    explicit LayoutFileInfo(const korr::String& path);

    // Reads the file and fills every field; korr::Exception when it cannot
    // be read or parsed ("Failed to parse file: %0 (%1:%2)").
    void read();
    // The same from bytes already read (the file's time is not looked at).
    void readText(std::string_view bytes);

    // The identity's display name ("Unknown" without one) when the identity
    // has members; else the ECU name, a blank and the ECU version.
    korr::String ecuDisplayName() const;

    korr::String displayName;
    korr::String path;
    korr::String notes;
    std::uint64_t timestamp = 0;
    korr::String timeText;
    korr::String version;
    std::vector<LayoutContentItem> contents;
    vellora::EcuIdentity identity;
    korr::String ecuName;
    korr::String ecuVersion;
    korr::String kind;
    bool inDataFolder = false;
    bool factory = false;
    bool current = false;

private:
    void parseFileName();
    void apply(LayoutScan scan);
};

// "%0 %1": the FILETIME as local date and time without seconds; empty for 0.
korr::String layoutTimeText(std::uint64_t fileTime);

} // namespace txcore
