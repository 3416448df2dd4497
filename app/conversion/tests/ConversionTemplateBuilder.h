/*
 * Turns plain structs into a template store, in memory or on disk. A test fills the nested structs
 * and calls bytes() or save(), which both go through fill(). Fields are written as given, without
 * checks against each other, so damaged or contradictory templates can be made as well. Position
 * carries meaning: the source definition comes before the destination, and the nth record of a
 * kind belongs to the nth destination object of that kind.
 */
#pragma once
// Builds conversion template files for tests and fuzz seeds: two definition
// items (name, version, identity JSON, embedded definition bytes with their
// stated length), a description, and records for the destination's options,
// tables and maps.
#include "app/conversion/ConversionTemplate.h"
#include "platform/zephrin5/Zephrin5Item.h"
#include "platform/zephrin5/Zephrin5Session.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace txcore::test {

// An empty text or byte vector leaves its value out of the item altogether.
struct CvtDefinition
{
    std::string name;
    // The item's version value, padded with NULs to its five bytes when
    // shorter (a longer one is stored as it is).
    std::string version;
    std::string identityJson;
    std::vector<std::uint8_t> embedded;
    // Written into 1066 instead of the embedded bytes' length.
    std::optional<std::uint32_t> statedLength;
};

// Unset fields are not written, so copyRaw = 0 means source object 0 while nullopt means no raw
// copy. Several fields may be set at once. Designated initialisers must follow the declaration
// order, so moving a member can stop the tests from compiling.
struct CvtRecord
{
    std::optional<std::int32_t> copyRaw{};
    std::optional<std::int32_t> copyPhysical{};
    std::optional<std::int32_t> copyThroughExpression{};
    std::optional<std::string> expression{};
    // The field types decide the stored sizes, since put() writes sizeof bytes: eight here, one
    // for fixedType, two for fixed16.
    std::optional<std::uint64_t> fixed{};
    std::optional<std::uint8_t> fixedType{};
    std::optional<std::uint16_t> fixed16{};
    // Element items, each a 1089 value.
    std::vector<std::uint16_t> elements{};
};

struct CvtBuilder
{
    CvtDefinition source;
    CvtDefinition destination;
    std::optional<std::string> description;
    std::vector<CvtRecord> options;
    std::vector<CvtRecord> tables;
    std::vector<CvtRecord> maps;

    // Each call fills a session of its own, so the builder stays unchanged and can be varied and
    // written again.
    std::vector<std::uint8_t> bytes() const
    {
        Zephrin5::Session session;
        fill(session);
        std::vector<std::uint8_t> image;
        session.saveToMemory(image);
        return image;
    }
    bool save(const korr::String& path) const
    {
        Zephrin5::Session session;
        fill(session);
        return session.save(Zephrin5::Location::path(path.toUtf16())) == ZP5_OK;
    }

private:
    // Stores the object's own bytes, so T has to be a plain number. Texts go through
    // ZP5_setUtf8().
    template <class T>
    static void put(Zephrin5::Item item, std::uint16_t vid, T value)
    {
        ZP5_setValue(item.handle(), vid, &value, sizeof value);
    }
    static Zephrin5::Item putDefinition(Zephrin5::Item root, const CvtDefinition& d)
    {
        const Zephrin5::Item item = root.appendChild(cvt::kDefinitionItem);
        if (!d.name.empty())
            ZP5_setUtf8(item.handle(), cvt::kName, d.name.c_str());
        if (!d.version.empty()) {
            std::string bytes = d.version;
            // "1.00" gains one NUL; "1.2.30" keeps its six bytes, which gives a test a version of
            // the wrong length.
            if (bytes.size() < 5)
                bytes.resize(5, '\0');
            ZP5_setValue(item.handle(), cvt::kVersion, bytes.data(), bytes.size());
        }
        if (!d.identityJson.empty())
            ZP5_setUtf8(item.handle(), cvt::kIdentity, d.identityJson.c_str());
        if (!d.embedded.empty()) {
            const Zephrin5::Item embedded = item.appendChild(cvt::kEmbeddedDefinition);
            embedded.insertData(d.embedded.data(), d.embedded.size());
            // Has to follow insertData(), so that the chosen length is the one that remains.
            // Without embedded bytes statedLength has no effect.
            if (d.statedLength)
                put(embedded, cvt::kDataLength, *d.statedLength);
        }
        return item;
    }
    // Here root is the destination definition's item. A record with nothing set still adds an item
    // and so keeps later records at their indexes.
    static void putRecord(Zephrin5::Item root, std::uint16_t tid, const CvtRecord& r)
    {
        const Zephrin5::Item item = root.appendChild(tid);
        if (r.copyRaw)
            put(item, cvt::kCopyRaw, *r.copyRaw);
        if (r.copyPhysical)
            put(item, cvt::kCopyPhysical, *r.copyPhysical);
        if (r.copyThroughExpression)
            put(item, cvt::kCopyThroughExpression, *r.copyThroughExpression);
        if (r.expression)
            ZP5_setUtf8(item.handle(), cvt::kExpression, r.expression->c_str());
        if (r.fixed)
            put(item, cvt::kFixedValue, *r.fixed);
        if (r.fixedType)
            put(item, cvt::kFixedValueType, *r.fixedType);
        if (r.fixed16)
            put(item, cvt::kFixedUInt16, *r.fixed16);
        for (std::uint16_t e : r.elements)
            put(item.appendChild(cvt::kElementItem), cvt::kFixedUInt16, e);
    }
    void fill(Zephrin5::Session& session) const
    {
        const Zephrin5::Item root(ZP5_getRoot(session.handle()));
        putDefinition(root, source);
        // The records are the destination definition's object items.
        const Zephrin5::Item records = putDefinition(root, destination);
        // An empty description still creates the item; nullopt leaves it out.
        if (description) {
            const Zephrin5::Item item = root.appendChild(cvt::kDescriptionItem);
            ZP5_setUtf8(item.handle(), cvt::kDescription, description->c_str());
        }
        for (const CvtRecord& r : options)
            putRecord(records, cvt::kOptionRecord, r);
        for (const CvtRecord& r : tables)
            putRecord(records, cvt::kTableRecord, r);
        for (const CvtRecord& r : maps)
            putRecord(records, cvt::kMapRecord, r);
    }
};

} // namespace txcore::test
