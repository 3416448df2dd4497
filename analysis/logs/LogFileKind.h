#pragma once
// The kinds of log files and how a file's kind is found: the table of known
// log formats (extension, display name), the detection of a path's kind by
// its extension and else by its content, the classification of an open
// zephrin5 store, and the filter texts of the log file dialogs.
//
// Detection of a path: the extension, lower-cased, is looked up exactly in
// the table, first match in table order; a file whose extension is found is
// never opened. Otherwise the content decides: "ZEPHRIN" at bytes 0 to 6 is a
// zephrin5 store, opened on the file's own descriptor (a protected one with
// the store password of the STF format) and classified; "KORR
// COMPOUND FILE" at bytes 36 to 53 a PC log (kind 9 under the extension
// "nuvvlog", 11 under "jevpclog", else 4); "EL-L" or "L-LE" at bytes 0 to 3
// an ITLog; text whose lines mostly hold a comma is comma-separated text.
//
// The table's last two extensions carry capitals ("JevLog", "JevPcLog") and
// the lookup compares lower-cased extensions exactly, so those two rows are
// never found by extension: such files go to content detection, where a PC
// log under "jevpclog" still becomes kind 11. Their dialog filters show the
// extensions as the table has them.
//
// The table is built once on first use (thread-safe) and never changes, so
// detection may run on any thread.
#include "core/foundation/base/String.h"
#include "platform/zephrin5/Zephrin5Item.h"

#include <cstdint>
#include <string>
#include <vector>

namespace korr {
class TStream;
}
namespace Zephrin5 {
class Session;
}

namespace lumo {

using LogFileKind = std::int32_t;

namespace logkind {
inline constexpr LogFileKind Unknown = 0;
inline constexpr LogFileKind Stf = 2;        // a log in a zephrin5 store: data items
inline constexpr LogFileKind StfBranded = 3; // its branded flavour ("NUV DAQ Log")
inline constexpr LogFileKind Qlo = 4;        // a PC log in a KORR compound file
inline constexpr LogFileKind ItLog = 5;
inline constexpr LogFileKind KorrLog = 6;
inline constexpr LogFileKind MarquelQzt = 7;
inline constexpr LogFileKind NuvLog = 8;
inline constexpr LogFileKind NuvPcLog = 9;
inline constexpr LogFileKind JevLog = 10;
inline constexpr LogFileKind JevPcLog = 11;
inline constexpr LogFileKind CommaSeparated = 12;
inline constexpr LogFileKind StfSetup = 15;        // a zephrin5 store without data items
inline constexpr LogFileKind StfSetupBranded = 16; // its branded flavour
} // namespace logkind

// The store identity (header value 2005) of the branded stores.
inline constexpr char kBrandedStoreIdentity[] = "21C9DD287038401590AD853002161777";

// One entry of the format table.
struct LogFileFormat
{
    LogFileKind kind = logkind::Unknown;
    korr::String extension; // without the dot
    korr::String name;

    // The format's key in the table: its extension.
    const korr::String& key() const { return extension; }

    // "<name> Files (*.<extension>)|*.<extension>", the pattern through the
    // UI translation before its arguments are filled in.
    korr::String dialogFilter() const;
};

// The twelve known formats, in the order of the dialog filters. Kind 5 is the
// ITLog family's three extensions; no entry carries kind 0 or 1.
const std::vector<LogFileFormat>& logFileFormats();

// The kind of the first entry whose extension equals the path's, lower-cased;
// 0 without an extension or a match. Never touches the file.
LogFileKind kindByExtension(const korr::String& path);

// The kind by extension, else by content (LogFileSniffer). Throws the file
// stream's errors: a file that cannot be opened, or one shorter than 64
// bytes that the extension does not name.
LogFileKind detectLogFileKind(const korr::String& path);

// The comma test: from the start of the stream, at most 1 MiB read, more
// than 128 line feeds and more than half of the lines holding a comma (text
// after the last line feed is not counted). Moves the stream's position.
bool isCommaSeparatedText(korr::TStream& stream);

// The document-type code of a store: the last type id from 1 to 33 (9
// skipped) in the root's type list, the scan stopping at 33; 0 when none.
std::uint16_t storeTypeCode(const Zephrin5::Item& root);

// The content classifier: made from a path, it opens the file, decides and
// closes the file; made from an open store, it classifies the store and
// leaves the session open.
class LogFileSniffer
{
public:
    explicit LogFileSniffer(const korr::String& path);
    explicit LogFileSniffer(const Zephrin5::Session& session);

    // Classifies the open store: kind 2 (3 branded) when its type item has
    // data items, else 15 (16 branded); 0 without a usable type code.
    void classifyStore(const Zephrin5::Session& session);

    LogFileKind kind = logkind::Unknown;
    std::uint16_t typeCode = 0;
    std::uint16_t hasChannelList = 0;
    std::string brand; // value 2020 of the type item, at most kMaxBrandLength bytes

    static constexpr std::size_t kMaxBrandLength = 256;

private:
    void detect(const korr::String& path);
};

// A log file kind detected from a path.
class LogFileKindHolder
{
public:
    explicit LogFileKindHolder(const korr::String& path) : kind_(detectLogFileKind(path)) {}
    LogFileKind kind() const { return kind_; }

private:
    LogFileKind kind_;
};

// The filter text of an open-file dialog over the formats, with "All Files"
// last when asked.
korr::String logFileDialogFilter(const std::vector<LogFileFormat>& formats, bool withAllFiles);
// The same over the built-in table.
korr::String logFileDialogFilter(bool withAllFiles = true);

// A copy of the table's first entry of kind 2; kind 0 with empty texts when
// there is none.
LogFileFormat stfLogFormat();
// The dialog filter of that entry; empty when it has kind 0.
korr::String stfLogFileFilter();

} // namespace lumo
