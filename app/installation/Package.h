#pragma once
// txcore::Package: the ".txpkg" file that carries to another PC what is
// needed for one ECU, written and read back. The file is a zip archive:
//
//   "identity"   the ECU identity as JSON text          (identity not empty)
//   "name"       the identity's name                     (identity not empty)
//   "version"    the identity's version                  (identity not empty)
//   "properties" the property map as a JSON object       (map not empty)
//   <folder>\<file name>  one entry per listed file, the folders in the order
//                "vdf", "vdf_install", "fin", "cal", "conv", "default_tabs",
//                "qcm", "aspect" (a source file added twice is stored once,
//                under the first folder)
//   "control"    the ECU passwords, one sealed line each (any added)
//
// Entry names use "\" between folders inside the archive and are UTF-8; on
// disk they become "/"-separated relative paths (entryDiskPath). There are
// no folder entries. Every entry is deflated at the default level, dated
// with the zip epoch (1980-01-01 00:00), without attributes, extra field or
// comment.
//
// A password line is the password's bytes sealed with Blowfish under the
// package key (see packageKey) and base64-encoded, ended by a line feed.
// Passwords reach no log and no message.
//
// A package file is outside input. Reading never trusts an entry's name or
// size: entryDiskPath refuses names that could lead outside the folder they
// are extracted to, and every entry is capped (kMaxEntryBytes; the small
// texts at kMaxTextBytes), so is all that one package extracts
// (kMaxTotalBytes). Main thread, or one package per thread.
#include "app/installation/PackageEntryName.h"
#include "core/foundation/base/Exception.h"
#include "core/foundation/base/String.h"
#include "core/foundation/compression/Compression.h"
#include "core/foundation/json/JsonValue.h"
#include "ecu/definition/EcuIdentity.h"

#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace korr {
class ISettings;
}

namespace txcore {

class PackageException : public korr::Exception
{
public:
    explicit PackageException(const korr::String& message) : korr::Exception(message) {}
};

// "Failed to add %0 to the package." with the source file's path.
korr::String failedToAdd(const korr::String& source);

// The setting that holds the package key ("package/cipher_key"); programs
// that exchange packages must hold the same key. An empty or absent value
// keeps kDefaultPackageKey. The key is never logged.
extern const wchar_t* const kPackageKeySetting;
extern const char* const kDefaultPackageKey;
std::string packageKey(const korr::ISettings& settings);

// One entry of an opened package.
struct PackageEntry
{
    std::int64_t index = 0;
    korr::String name;      // as stored, "\"-separated
    std::uint64_t size = 0; // uncompressed, as the archive claims
};

// The relative "/"-separated path an entry name stands for, empty when it
// may not reach the disk (packageEntryDiskPath).
inline korr::String entryDiskPath(const korr::String& entryName)
{
    return packageEntryDiskPath(entryName);
}

// Whether the name matches the pattern: "*" any run of characters (the
// separator included), "?" one character, the rest compared without regard
// to letter case.
bool matchesEntryPattern(const korr::String& name, const korr::String& pattern);

class Package
{
public:
    // Per entry: definitions and firmware are far below this; user folders
    // of a backup may hold large logs.
    static constexpr std::uint64_t kMaxEntryBytes = 1024ull * 1024 * 1024;
    // All that one package extracts.
    static constexpr std::uint64_t kMaxTotalBytes = 4ull * 1024 * 1024 * 1024;
    // "identity", "name", "version", "properties", "control".
    static constexpr std::uint64_t kMaxTextBytes = 16ull * 1024 * 1024;
    // The most the next entry may hold once `extracted` bytes were written:
    // kMaxEntryBytes, less near the end of kMaxTotalBytes, 0 past it.
    static std::uint64_t extractionAllowance(std::uint64_t extracted);

    // An empty key means kDefaultPackageKey.
    explicit Package(std::string key = std::string());
    Package(const Package&) = delete;
    Package& operator=(const Package&) = delete;
    virtual ~Package();

    // ---- Writing ----
    void addFirmware(const korr::String& path) { fin_.push_back(path); }
    void addVdf(const korr::String& path) { vdf_.push_back(path); }
    void addVdfInstall(const korr::String& path) { vdfInstall_.push_back(path); }
    void addCalibration(const korr::String& path) { cal_.push_back(path); }
    void addConversionTemplate(const korr::String& path) { conv_.push_back(path); }
    void addDefaultTabs(const korr::String& path) { defaultTabs_.push_back(path); }
    void addTabButtons(const korr::String& path) { tabButtons_.push_back(path); }
    void addColourScheme(const korr::String& path) { qcm_.push_back(path); }
    void addAspect(const korr::String& path) { aspect_.push_back(path); }

    void setIdentity(const vellora::EcuIdentity& identity) { identity_ = identity; }
    const vellora::EcuIdentity& identity() const { return identity_; }

    void setEraseCal(bool on) { setFlag("EraseCal", on); }
    void setForceVerifyEcuInfo(bool on) { setFlag("ForceVerifyEcuInfo", on); }
    void setConvertCal(bool on) { setFlag("ConvertCal", on); }
    void setFlag(const std::string& name, bool on);
    bool flag(const std::string& name) const;

    // Appends one sealed line for the password's UTF-8 bytes.
    void addPassword(const korr::String& text);
    void addPasswordBytes(const std::string& bytes);

    // Writes a new package file. The archive is built beside the target and
    // replaces it only when complete. PackageException when the archive
    // cannot be made, an entry cannot be written, or a listed file cannot be
    // read ("Failed to add %0 to the package."): a package without its
    // firmware must not pass as made.
    virtual void create(const korr::String& path);
    // The same; the derived packages add their own folders.
    virtual void save(const korr::String& path) { create(path); }

    // ---- Reading ----
    // Opens the file and reads the properties and the identity; remembers
    // the path. PackageException "Package: Failed to open archive: " + path
    // when it is no readable zip archive.
    virtual void open(const korr::String& path);
    const korr::String& path() const { return path_; }

    bool eraseCal() const { return flag("EraseCal"); }
    bool forceVerifyEcuInfo() const { return flag("ForceVerifyEcuInfo"); }
    bool convertCal() const { return flag("ConvertCal"); }

    bool hasUserFiles() { return hasEntry("user_files\\*.*"); }
    bool isBackup() { return hasUserFiles(); }
    bool hasFirmware() { return hasEntry("fin\\*.*"); }
    bool hasVdf() { return hasEntry("vdf\\*.*") || hasEntry("vdf_install\\*.*"); }
    bool hasConversionTemplates() { return hasEntry("conv\\*.*"); }
    bool hasDefaultTabs() { return hasEntry("default_tabs\\*.*"); }
    bool hasTabButtons() { return hasEntry("tab_buttons\\*.*"); }
    bool hasColourSchemes() { return hasEntry("qcm\\*.*"); }
    bool hasEntry(const korr::String& pattern);

    // The entry's bytes as UTF-8 text; empty when it is missing, damaged or
    // larger than kMaxTextBytes.
    korr::String readText(const korr::String& name);
    std::string readBytes(const korr::String& name);
    // The passwords, each the bytes it was added with. Lines end at a line
    // feed; a line that does not decode is left out.
    std::vector<std::string> passwordBytes();
    std::vector<korr::String> passwords();

    // Every entry, in archive order (one pass).
    std::vector<PackageEntry> entries();
    // The entries whose names match the pattern, in archive order.
    std::vector<PackageEntry> entries(const korr::String& pattern);

    enum ExtractResult
    {
        Extracted = 0,
        NoSuchEntry,
        UnsafeName, // the entry's name may not be written to disk
        TooLarge,   // over kMaxEntryBytes, or past kMaxTotalBytes in all
        Damaged,
        WriteFailed,
    };
    // Writes the entry to the file path, creating its missing folders; the
    // file is written beside the path and renamed over it, so a link there is
    // replaced, never followed, and a failure leaves what was there.
    ExtractResult extract(std::int64_t index, const korr::String& path);
    // The same below a folder, at the entry's disk path.
    ExtractResult extractInto(const PackageEntry& entry, const korr::String& folder);
    std::uint64_t extractedBytes() const { return extracted_; }

    // The identity of the package file at the path, as text to show
    // ("Unknown" without one); the file is not kept open.
    static korr::String identityText(const korr::String& path, const std::string& key = {});

protected:
    // Adds one source file under the entry name. True without adding when
    // the source was added before; false when it cannot be read or added.
    bool addFile(const korr::String& source, const korr::String& entryName);
    // Adds an entry from memory; throws PackageException with the message on
    // failure.
    void addText(const std::string& bytes, const korr::String& entryName,
                 const korr::String& failure);
    // Creates the archive at the path; PackageException on failure.
    void beginArchive(const korr::String& path);
    // The identity, properties, listed files and passwords.
    void writeContents();
    // Finishes the archive and moves it over the target.
    void finishArchive();
    // Gives up the archive being written; the target stays as it was.
    void discardArchive() { writer_.discard(); }
    korr::ZipWriter& writer() { return writer_; }
    const std::vector<korr::String>& tabButtonFiles() const { return tabButtons_; }

private:
    void readIdentity();
    std::int64_t findEntry(const korr::String& name);

    korr::String path_;
    std::set<std::string> added_;
    korr::ZipWriter writer_;
    korr::ZipReader reader_;
    vellora::EcuIdentity identity_;
    std::vector<korr::String> fin_, vdf_, vdfInstall_, cal_, conv_, defaultTabs_, tabButtons_, qcm_,
        aspect_;
    std::string passwordText_;
    korr::JsonValue::Members properties_;
    std::string key_;
    std::uint64_t extracted_ = 0;
};

} // namespace txcore
