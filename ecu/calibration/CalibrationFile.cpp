#include "ecu/calibration/CalibrationFile.h"

#include "core/foundation/base/Exception.h"
#include "platform/fileio/FileIo.h"
#include "platform/zephrin5/Zephrin5.h"

#include <cstring>

namespace vellora {

using namespace calfile;

namespace {

// An open file, closed at the end of its scope.
struct ClosingDescriptor
{
    explicit ClosingDescriptor(int descriptor) : fd(descriptor) {}
    ClosingDescriptor(const ClosingDescriptor&) = delete;
    ClosingDescriptor& operator=(const ClosingDescriptor&) = delete;
    ~ClosingDescriptor()
    {
        if (fd >= 0)
            korr::platform::closeFile(fd);
    }

    const int fd;
};

} // namespace

CalibrationFile::CalibrationFile() = default;

CalibrationFile::~CalibrationFile()
{
    if (session_)
        ZP5_remRefCount(session_);
}

void CalibrationFile::open(const korr::String& path)
{
    path_ = path;
    // One descriptor serves the recognition and the store: both read the
    // same file, opened once. Regular files only: a pipe under a
    // calibration's name would hold the reader until someone writes to it.
    korr::platform::FileOpenOptions options;
    options.regularOnly = true;
    const ClosingDescriptor file(korr::platform::openFile(path.toStdString(), options));
    if (file.fd < 0)
        throw BadCalibration(
            korr::String(korr::translate("Failed to open file \"%1\"")).arg(path));
    std::uint8_t header[256];
    const long got = korr::platform::readFullyAt(file.fd, 0, header, sizeof header);
    if (got < 0)
        throw BadCalibration(
            korr::String(korr::translate("Failed to read file header from \"%1\"")).arg(path));
    recognise(header, std::size_t(got));
    if (!isXml()) {
        session_ = ZP5_newSession();
        if (!session_)
            throw korr::Exception(korr::String("Failed to create session"));
        ZP5_addRefCount(session_);
        // Streamed: large values (the region blocks) stay in the file until
        // they are read, straight into the calibration. The store holds a
        // descriptor of its own.
        ZP5_IoOptions store{};
        store.flags = ZP5_IO_FILE | ZP5_IO_STREAMED;
        store.fd = file.fd;
        if (ZP5_open(session_, &store) != ZP5_OK)
            throw BadCalibration(
                korr::String(korr::translate("Failed to load calibration: \"%1\"")).arg(path));
        readContainer();
    }
}

void CalibrationFile::openBuffer(const std::uint8_t* data, std::size_t size)
{
    path_ = korr::String("buffer");
    recognise(data, std::min<std::size_t>(size, 256));
    if (isXml())
        return;
    session_ = ZP5_newSession();
    if (!session_)
        throw korr::Exception(korr::String("Failed to create session"));
    ZP5_addRefCount(session_);
    ZP5_IoOptions options{};
    options.flags = ZP5_IO_MEMORY;
    options.buffer = const_cast<std::uint8_t*>(data); // only read when opening
    options.size = size;
    if (ZP5_open(session_, &options) != ZP5_OK)
        throw BadCalibration(
            korr::String(korr::translate("Failed to load calibration: \"%1\"")).arg(path_));
    readContainer();
}

void CalibrationFile::recognise(const std::uint8_t* header, std::size_t size)
{
    if (size < 9)
        throw BadCalibration(
            korr::String(
                korr::translate("Failed to read file - size is too small to be a valid calibration "
                                "file: %0"))
                .arg(path_));
    if (std::memcmp(header, "ZEPHRIN v", 9) == 0)
        return;
    const std::string text(reinterpret_cast<const char*>(header), size);
    const std::size_t lt = text.find('<');
    xml_ = lt != std::string::npos && text.compare(lt, 5, "<?xml") == 0;
    if (!xml_)
        throw BadCalibration(
            korr::String(korr::translate("This file does not appear to be a %0 calibration file"))
                .arg(korr::String("TXv4")));
}

void CalibrationFile::readContainer()
{
    root_ = ZP5_getRoot(session_);
    if (!root_)
        throw BadCalibration(
            korr::String(korr::translate("Failed to read ECU identity from \"%1\"")).arg(path_));
    ZP5_Item* identity = itemAt(root_, TID_IDENTITY, 0);
    if (!identity || ZP5_isItemDetached(identity))
        identity = itemAt(root_, TID_IDENTITY_ALT, 0);
    EcuIdentity id;
    if (identity && !ZP5_isItemDetached(identity)) {
        const std::string json = utf8Value(identity, VID_TEXT);
        if (!json.empty()) {
            id = EcuIdentity::fromJson(json);
        } else {
            const std::string name = utf8Value(identity, VID_NAME);
            std::vector<std::uint8_t> version = bytesValue(identity, VID_VERSION);
            if (version.size() > 5)
                version.resize(5);
            std::string versionText(version.begin(), version.end());
            if (const auto nul = versionText.find('\0'); nul != std::string::npos)
                versionText.resize(nul);
            if (!name.empty())
                id.setString("Name", name);
            if (!versionText.empty())
                id.setString("Version", versionText);
        }
    }
    if (id.empty())
        throw BadCalibration(
            korr::String(korr::translate("Failed to read ECU identity from \"%1\"")).arg(path_));
    identities_ = {id};
    kind_ = utf16Value(root_, VID_FILE_KIND);
    if (kind_.empty()) {
        if (itemCount(root_, TID_ASPECT) > 0)
            kind_ = korr::String("aspect");
        else if (itemCount(root_, TID_REGION) > 0)
            kind_ = korr::String("cal");
    }
}

std::uint32_t CalibrationFile::itemCount(ZP5_Item* parent, std::uint16_t group)
{
    return parent ? ZP5_getItemCount(parent, group) : 0;
}

ZP5_Item* CalibrationFile::itemAt(ZP5_Item* parent, std::uint16_t group, std::uint32_t index)
{
    return parent ? ZP5_getItem(parent, group, index) : nullptr;
}

korr::String CalibrationFile::utf16Value(ZP5_Item* item, std::uint16_t key)
{
    if (!item)
        return {};
    const std::uint64_t bytes = ZP5_getValueSize(item, key);
    if (bytes == 0)
        return {};
    std::u16string units(std::size_t(bytes / 2 + 1), u'\0');
    ZP5_getUtf16(item, key, units.data(), units.size());
    const std::size_t end = units.find(u'\0');
    return korr::String::fromUtf16(units.data(), end == std::u16string::npos ? units.size() : end);
}

std::string CalibrationFile::utf8Value(ZP5_Item* item, std::uint16_t key)
{
    if (!item)
        return {};
    const std::uint64_t bytes = ZP5_getValueSize(item, key);
    if (bytes == 0)
        return {};
    std::string text(std::size_t(bytes) * 3 + 1, '\0');
    const std::size_t needed = ZP5_getUtf8(item, key, text.data(), text.size());
    if (needed > text.size()) {
        text.resize(needed);
        ZP5_getUtf8(item, key, text.data(), text.size());
    }
    if (const auto nul = text.find('\0'); nul != std::string::npos)
        text.resize(nul);
    return text;
}

std::vector<std::uint8_t> CalibrationFile::bytesValue(ZP5_Item* item, std::uint16_t key)
{
    std::vector<std::uint8_t> bytes;
    if (!item)
        return bytes;
    bytes.resize(std::size_t(ZP5_getValueSize(item, key)));
    if (!bytes.empty())
        bytes.resize(std::size_t(ZP5_getValue(item, key, bytes.data(), bytes.size())));
    return bytes;
}

std::uint32_t CalibrationFile::uint32Value(ZP5_Item* item, std::uint16_t key,
                                           std::uint32_t fallback)
{
    const std::vector<std::uint8_t> bytes = bytesValue(item, key);
    if (bytes.size() < 4)
        return fallback;
    return std::uint32_t(bytes[0]) | std::uint32_t(bytes[1]) << 8 | std::uint32_t(bytes[2]) << 16 |
           std::uint32_t(bytes[3]) << 24;
}

std::vector<std::uint8_t> CalibrationFile::dataBlock(ZP5_Item* item)
{
    std::vector<std::uint8_t> data = bytesValue(item, VID_DATA);
    const std::uint32_t size = uint32Value(item, VID_DATA_SIZE, std::uint32_t(data.size()));
    if (size < data.size())
        data.resize(size);
    return data;
}

bool CalibrationFile::isValid(ZP5_Item* item)
{
    return item && !ZP5_isItemDetached(item);
}

std::int64_t CalibrationFile::declaredDataSize(ZP5_Item* item)
{
    if (!isValid(item))
        return -1;
    std::uint8_t bytes[8] = {};
    const std::uint64_t size = ZP5_getValue(item, VID_DATA_SIZE, bytes, sizeof bytes);
    if (size != 4 && size != 8)
        return -1;
    std::uint64_t value = 0;
    for (std::uint64_t i = 0; i < size; ++i)
        value |= std::uint64_t(bytes[i]) << (8 * i);
    return value > std::uint64_t(INT64_MAX) ? -1 : std::int64_t(value);
}

bool CalibrationFile::checkedDataBlock(ZP5_Item* item, std::vector<std::uint8_t>& bytes)
{
    bytes.clear();
    const std::int64_t declared = declaredDataSize(item);
    if (declared < 0 || std::uint64_t(declared) != ZP5_getValueSize(item, VID_DATA))
        return false;
    bytes = bytesValue(item, VID_DATA);
    return bytes.size() == std::uint64_t(declared);
}

} // namespace vellora
