#include "app/installation/Package.h"

#include "core/foundation/base/Base64.h"
#include "core/foundation/paths/Paths.h"
#include "core/runtime/crypto/Blowfish.h"
#include "core/runtime/settings/Settings.h"
#include "platform/fileio/FileIo.h"
#include "platform/files/FileSystem.h"

#include <algorithm>
#include <fstream>
#include <sstream>

namespace txcore {

using korr::String;

const wchar_t* const kPackageKeySetting = L"package/cipher_key";
// 38 characters in the form of a braced GUID, used as 38 key bytes.
const char* const kDefaultPackageKey = "{6F1D3A52-9C4E-4B7A-8E21-D05B7C3F94A6}";

std::string packageKey(const korr::ISettings& settings)
{
    const std::string key = settings.value(kPackageKeySetting).toString().toUtf8();
    return key.empty() ? std::string(kDefaultPackageKey) : key;
}

String failedToAdd(const String& source)
{
    return String(korr::translate("Failed to add %0 to the package.")).arg(source);
}

namespace {

wchar_t lowerUnit(wchar_t c)
{
    return c >= L'A' && c <= L'Z' ? wchar_t(c - L'A' + L'a') : c;
}

bool matchFrom(const std::wstring& name, std::size_t n, const std::wstring& pattern, std::size_t p)
{
    // Iterative wildcard match with one back-tracking point for the last "*".
    std::size_t starP = std::wstring::npos, starN = 0;
    while (n < name.size()) {
        if (p < pattern.size() && pattern[p] == L'*') {
            starP = p++;
            starN = n;
        } else if (p < pattern.size() &&
                   (pattern[p] == L'?' || lowerUnit(pattern[p]) == lowerUnit(name[n]))) {
            ++p;
            ++n;
        } else if (starP != std::wstring::npos) {
            p = starP + 1;
            n = ++starN;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == L'*')
        ++p;
    return p == pattern.size();
}

korr::ZipFileTime entryTime()
{
    // The zip epoch: packages carry no dates.
    return korr::ZipFileTime();
}

// Writes a file beside the target and renames it over the target once it is
// complete and on the disk.
class BesideFile
{
public:
    bool open(const String& target)
    {
        target_ = target.toUtf8();
        const String folder = korr::parentPath(target);
        if (!korr::platform::createTemporaryFile(
                folder.empty() ? std::string(".") : folder.toUtf8(), "pkg", temp_)) {
            temp_.clear();
            return false;
        }
        out_.open(temp_, std::ios::binary | std::ios::trunc);
        return bool(out_);
    }
    std::ostream& stream() { return out_; }
    bool commit()
    {
        out_.close();
        if (out_.fail())
            return false;
        korr::platform::FileOpenOptions options;
        options.read = true;
        options.write = true;
        const int fd = korr::platform::openFile(temp_, options);
        bool ok = fd >= 0 && korr::platform::flushFile(fd);
        korr::platform::closeFile(fd);
        ok = ok && korr::platform::resetPermissionsToDefault(temp_) &&
             korr::platform::moveReplacing(temp_, target_);
        if (ok)
            temp_.clear();
        return ok;
    }
    ~BesideFile()
    {
        if (out_.is_open())
            out_.close();
        if (!temp_.empty())
            korr::platform::removeFile(temp_);
    }

private:
    std::string target_;
    std::string temp_;
    std::ofstream out_;
};

} // namespace

bool matchesEntryPattern(const String& name, const String& pattern)
{
    return matchFrom(name.ToStdWstring(), 0, pattern.ToStdWstring(), 0);
}

Package::Package(std::string key) : key_(key.empty() ? std::string(kDefaultPackageKey) : key) {}

Package::~Package() = default;

void Package::setFlag(const std::string& name, bool on)
{
    for (auto& member : properties_)
        if (member.key == name) {
            member.value = korr::JsonValue(on);
            return;
        }
    properties_.push_back(korr::JsonMember{name, korr::JsonValue(on)});
}

bool Package::flag(const std::string& name) const
{
    for (const auto& member : properties_)
        if (member.key == name)
            return member.value.isBool() && member.value.boolValue();
    return false;
}

void Package::addPassword(const String& text)
{
    addPasswordBytes(text.toUtf8());
}

void Package::addPasswordBytes(const std::string& bytes)
{
    korr::Blowfish cipher;
    cipher.setKey(key_.data(), key_.size());
    const korr::Blowfish::Bytes sealed =
        cipher.seal(korr::Blowfish::Bytes(bytes.begin(), bytes.end()));
    passwordText_ += korr::encodeBase64(sealed);
    passwordText_ += '\n';
}

// ---- Writing ----

void Package::beginArchive(const String& path)
{
    path_ = path;
    added_.clear();
    if (!writer_.open(path))
        throw PackageException(korr::translate("Package: Failed to create file: ") + path);
}

void Package::addText(const std::string& bytes, const String& entryName, const String& failure)
{
    if (!writer_.addBuffer(bytes.data(), bytes.size(), entryName, entryTime()))
        throw PackageException(failure);
}

bool Package::addFile(const String& source, const String& entryName)
{
    const std::string key = korr::absolutePath(source).toUtf8();
    if (added_.count(key))
        return true;
    if (!writer_.addFileAs(source, entryName, entryTime()))
        return false;
    added_.insert(key);
    return true;
}

void Package::writeContents()
{
    if (!identity_.empty()) {
        addText(identity_.toJson(), "identity",
                korr::translate("Failed to add ecu version to the package."));
        addText(identity_.name(), "name",
                korr::translate("Failed to add ecu name to the package."));
        addText(identity_.version(), "version",
                korr::translate("Failed to add ecu version to the package."));
    }
    if (!properties_.empty()) {
        std::string text;
        try {
            text = korr::toJsonText(properties_, false);
        } catch (const std::exception&) {
            throw PackageException(korr::translate("Failed to serialize properties."));
        }
        addText(text, "properties", korr::translate("Failed to add properties to the package."));
    }
    const std::pair<const char*, const std::vector<String>*> folders[] = {
        {"vdf", &vdf_},   {"vdf_install", &vdfInstall_},   {"fin", &fin_}, {"cal", &cal_},
        {"conv", &conv_}, {"default_tabs", &defaultTabs_}, {"qcm", &qcm_}, {"aspect", &aspect_}};
    for (const auto& [folder, files] : folders)
        for (const String& source : *files) {
            if (source.empty())
                continue;
            // A file left out would make a package that installs without it.
            if (!addFile(source, String(folder) + L"\\" + korr::fileName(source)))
                throw PackageException(failedToAdd(source));
        }
    if (!passwordText_.empty())
        addText(passwordText_, "control",
                korr::translate("Failed to add passwords to the package."));
}

void Package::finishArchive()
{
    if (!writer_.close())
        throw PackageException(korr::translate("Package: Failed to create file: ") + path_);
}

void Package::create(const String& path)
{
    beginArchive(path);
    try {
        writeContents();
    } catch (...) {
        discardArchive();
        throw;
    }
    finishArchive();
}

// ---- Reading ----

void Package::open(const String& path)
{
    path_ = path;
    properties_.clear();
    identity_ = vellora::EcuIdentity();
    extracted_ = 0;
    if (!reader_.open(path))
        throw PackageException(korr::translate("Package: Failed to open archive: ") + path);
    const std::string properties = readBytes("properties");
    if (!properties.empty()) {
        korr::JsonValue::Members members;
        if (korr::JsonValue::parseObject(properties, members).code ==
            korr::parsers::ErrorCode::None)
            properties_ = std::move(members);
    }
    readIdentity();
}

void Package::readIdentity()
{
    const std::string identity = readBytes("identity");
    if (!identity.empty()) {
        identity_ = vellora::EcuIdentity::fromJson(identity);
        return;
    }
    const std::string name = readBytes("name");
    const std::string version = readBytes("version");
    identity_ = vellora::EcuIdentity();
    if (name.empty() && version.empty())
        return;
    identity_.setString("Name", name);
    identity_.setString("Version", version);
    identity_.setString("DefinitionType", "vdf");
}

std::vector<PackageEntry> Package::entries(const String& pattern)
{
    std::vector<PackageEntry> out;
    if (!reader_.isOpen())
        return out;
    std::int64_t index = 0;
    korr::ZipEntryInfo info;
    (void)reader_.findEntry(
        [&](const korr::ZipEntryInfo& entry) {
            if (pattern.empty() || matchesEntryPattern(entry.name, pattern))
                out.push_back(PackageEntry{index, entry.name, entry.uncompressedSize});
            ++index;
            return false;
        },
        info);
    return out;
}

std::vector<PackageEntry> Package::entries()
{
    return entries(String());
}

bool Package::hasEntry(const String& pattern)
{
    if (!reader_.isOpen())
        return false;
    korr::ZipEntryInfo info;
    return reader_.findEntry(
               [&](const korr::ZipEntryInfo& entry) {
                   return matchesEntryPattern(entry.name, pattern);
               },
               info) >= 0;
}

std::int64_t Package::findEntry(const String& name)
{
    if (!reader_.isOpen())
        return -1;
    korr::ZipEntryInfo info;
    // Entry names are compared as the archive's writer made them: exactly.
    return reader_.findEntry([&](const korr::ZipEntryInfo& entry) { return entry.name == name; },
                             info);
}

std::string Package::readBytes(const String& name)
{
    const std::int64_t index = findEntry(name);
    if (index < 0)
        return std::string();
    std::ostringstream out;
    if (!reader_.extractTo(index, out, kMaxTextBytes))
        return std::string();
    return std::move(out).str();
}

String Package::readText(const String& name)
{
    return String::fromUtf8(readBytes(name));
}

std::vector<std::string> Package::passwordBytes()
{
    std::vector<std::string> out;
    const std::string text = readBytes("control");
    if (text.empty())
        return out;
    korr::Blowfish cipher;
    cipher.setKey(key_.data(), key_.size());
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        const std::string_view line(text.data() + start, end - start);
        start = end + 1;
        if (line.empty())
            continue;
        try {
            const std::vector<std::uint8_t> sealed = korr::decodeBase64(line);
            if (sealed.empty() || sealed.size() % korr::Blowfish::kBlockSize != 0)
                continue;
            const korr::Blowfish::Bytes bytes = cipher.open(sealed);
            out.emplace_back(bytes.begin(), bytes.end());
        } catch (const korr::Exception&) {
            // A damaged line: the others still count.
        }
    }
    return out;
}

std::vector<String> Package::passwords()
{
    std::vector<String> out;
    for (const std::string& bytes : passwordBytes())
        out.push_back(String::fromUtf8(bytes));
    return out;
}

std::uint64_t Package::extractionAllowance(std::uint64_t extracted)
{
    return std::min(kMaxEntryBytes, kMaxTotalBytes - std::min(extracted, kMaxTotalBytes));
}

Package::ExtractResult Package::extract(std::int64_t index, const String& path)
{
    if (!reader_.isOpen() || !reader_.goTo(index))
        return NoSuchEntry;
    korr::ZipEntryInfo info;
    if (!reader_.entryInfo(info))
        return Damaged;
    if (entryDiskPath(info.name).empty())
        return UnsafeName;
    // The size the archive claims, and again while inflating.
    const std::uint64_t cap = extractionAllowance(extracted_);
    if (info.uncompressedSize > cap)
        return TooLarge;
    const String folder = korr::parentPath(path);
    if (!folder.empty() && !korr::directoryExists(folder) && !korr::createDirectories(folder))
        return WriteFailed;
    BesideFile file;
    if (!file.open(path))
        return WriteFailed;
    const std::streampos before = file.stream().tellp();
    if (!reader_.extractTo(index, file.stream(), cap))
        return file.stream().fail() ? WriteFailed : Damaged;
    const auto written = static_cast<std::uint64_t>(file.stream().tellp() - before);
    if (!file.commit())
        return WriteFailed;
    extracted_ += written;
    return Extracted;
}

Package::ExtractResult Package::extractInto(const PackageEntry& entry, const String& folder)
{
    const String relative = entryDiskPath(entry.name);
    if (relative.empty())
        return UnsafeName;
    return extract(entry.index, korr::combinePath(folder, relative));
}

String Package::identityText(const String& path, const std::string& key)
{
    Package package(key);
    package.open(path);
    return package.identity().displayNameOrUnknown();
}

} // namespace txcore
