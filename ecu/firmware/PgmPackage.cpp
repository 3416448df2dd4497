#include "ecu/firmware/PgmPackage.h"

#include "core/foundation/base/Exception.h"
#include "core/foundation/compression/Compression.h"
#include "core/foundation/json/JsonValue.h"
#include "ecu/firmware/PgmJsonReaders.h"

#include <sstream>

namespace vellora {
namespace {

using korr::JsonValue;

PgmSection readSection(const JsonValue& o)
{
    PgmSection s;
    s.name = pgmjson::readText(o, "name");
    s.file = pgmjson::readText(o, "file");
    s.ignore = pgmjson::readBool(o, "ignore");
    s.clearOnly = pgmjson::readBool(o, "clear_only");
    pgmjson::readOptional(o, "address", s.address);
    pgmjson::readOptional(o, "file_address_offset", s.fileAddressOffset);
    pgmjson::readOptional(o, "sector_number", s.sectorNumber);
    pgmjson::readOptional(o, "entry_point", s.entryPoint);
    pgmjson::readOptional(o, "clear_address", s.clearAddress);
    pgmjson::readOptional(o, "clear_size", s.clearSize);
    pgmjson::readOptional(o, "compression_method", s.compressionMethod);
    pgmjson::readOptional(o, "encryption_method", s.encryptionMethod);
    pgmjson::readOptional(o, "program_method", s.programMethod);
    pgmjson::readOptional(o, "clear_sequence", s.clearSequence);
    pgmjson::readOptional(o, "program_sequence", s.programSequence);
    return s;
}

// The entry's bytes, at most `limit`; false when missing, larger or damaged.
bool readEntry(korr::ZipReader& zip, const char* name, std::uint64_t limit, std::string& out,
               bool& found)
{
    korr::ZipEntryInfo info;
    const std::int64_t index = zip.findEntry(
        [&](const korr::ZipEntryInfo& e) { return e.name == korr::String(name); }, info);
    found = index >= 0;
    if (!found)
        return false;
    std::ostringstream bytes;
    if (!zip.extractTo(index, bytes, limit))
        return false;
    out = bytes.str();
    return true;
}

} // namespace

PgmPackage::PgmPackage() = default;
PgmPackage::~PgmPackage() = default;

void PgmPackage::open(const korr::String& path)
{
    identity_ = EcuIdentity();
    firmware_.clear();
    loader_.clear();
    verify_.clear();
    archive_.reset();

    auto zip = std::make_unique<korr::ZipReader>();
    if (!zip->open(path))
        throw korr::Exception(korr::String(korr::translate("Failed to open PGM file %0")).arg(path));
    std::string text;
    bool found = false;
    if (!readEntry(*zip, "firmware.json", kMaxJsonBytes, text, found))
        throw korr::Exception(
            korr::String(korr::translate("Failed to find firmware.json in PGM file %0")).arg(path));

    std::vector<PgmSection> firmware, loader;
    std::vector<PgmVerifyEntry> verify;
    try {
        JsonValue root;
        const auto error = root.parse(text);
        if (error.code != korr::parsers::ErrorCode::None)
            throw std::runtime_error(error.message);
        if (root.isObject()) {
            if (const auto* list = root.memberArray("firmware"))
                for (const JsonValue& e : *list)
                    if (e.isObject())
                        firmware.push_back(readSection(e));
            auto it = root.find("loader");
            if (it != root.members().end() && it->value.isObject())
                loader.push_back(readSection(it->value));
            if (const auto* list = root.memberArray("verify"))
                for (const JsonValue& e : *list)
                    if (e.isObject()) {
                        PgmVerifyEntry v;
                        v.name = pgmjson::readText(e, "name");
                        pgmjson::readOptional(e, "type", v.type);
                        pgmjson::readOptional(e, "verify_value", v.verifyValue);
                        verify.push_back(std::move(v));
                    }
        }
    } catch (const std::exception& e) {
        throw korr::Exception(
            korr::String(korr::translate("Failed to parse firmware.json in PGM file %0; %1"))
                .arg(path)
                .arg(std::string(e.what())));
    }

    for (std::vector<PgmSection>* list : {&firmware, &loader})
        for (PgmSection& s : *list) {
            korr::ZipEntryInfo info;
            const korr::String wanted = korr::String::fromUtf8(s.file);
            s.entryIndex = zip->findEntry(
                [&](const korr::ZipEntryInfo& e) { return e.name == wanted; }, info);
            if (s.entryIndex < 0)
                throw korr::Exception(
                    korr::String(korr::translate("Failed to find file %0 in PGM file")).arg(wanted));
            s.entrySize = info.uncompressedSize;
        }

    EcuIdentity identity;
    std::string identityText;
    if (readEntry(*zip, "identity.json", kMaxJsonBytes, identityText, found) &&
        !identityText.empty())
        identity.parseJson(identityText);

    identity_ = std::move(identity);
    firmware_ = std::move(firmware);
    loader_ = std::move(loader);
    verify_ = std::move(verify);
    archive_ = std::move(zip);
}

void PgmPackage::extract(const PgmSection& section, std::vector<std::uint8_t>& out)
{
    if (section.entrySize > kMaxSectionBytes)
        throw korr::Exception(
            korr::String(korr::translate("File %0 in PGM file is larger than %1 bytes"))
                .arg(korr::String::fromUtf8(section.file))
                .arg(static_cast<unsigned long long>(kMaxSectionBytes)));
    std::ostringstream bytes;
    if (!archive_ || section.entryIndex < 0 ||
        !archive_->extractTo(section.entryIndex, bytes, kMaxSectionBytes))
        throw korr::Exception(
            korr::String(korr::translate("Failed to extract file %0 from PGM file (unzip failed)"))
                .arg(korr::String::fromUtf8(section.file)));
    const std::string s = bytes.str();
    out.assign(s.begin(), s.end());
}

} // namespace vellora
