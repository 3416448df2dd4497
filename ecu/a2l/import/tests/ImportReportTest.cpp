// Golden import reports: each fixture is imported with a collecting reporter
// and described as text (identity, categories, the objects as sorted lines
// with whether their values have fractions, user scalars, enumerations,
// regions, XCP settings, string lists and the messages). The text is
// compared with the reviewed report beside the fixture ("<fixture>.report").
// Set KORR_UPDATE_GOLDEN=1 to write the reports anew (then review the
// difference before committing it).
#include "core/units/UnitSystem.h"
#include "ecu/a2l/Error.h"
#include "ecu/a2l/import/ImportA2l.h"
#include "ecu/a2l/import/tests/A2lImportTestSupport.h"
#include "ecu/definition/Region.h"
#include "ecu/definition/Vdf.h"
#include "ecu/definition/XcpTransportSettings.h"
#include "ecu/objects/Category.h"
#include "ecu/objects/ComType.h"
#include "ecu/objects/EcuString.h"
#include "ecu/objects/Enumeration.h"
#include "ecu/objects/UserScalar.h"
#include "ecu/values/Var.h"
#include "testing/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <sstream>

namespace importreporttest {

std::string u8(const korr::String& s)
{
    return s.toUtf8();
}

std::string hex(std::uint64_t value)
{
    // Room for the longest result: "0x", sixteen hex digits and the terminator make 19 characters.
    char text[24];
    std::snprintf(text, sizeof text, "0x%llX", static_cast<unsigned long long>(value));
    return text;
}

// Messages show just the file name, so the report does not carry folders there. A path without a
// slash is returned whole.
std::string baseName(const std::string& path)
{
    const auto slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// A missing value is "-", while a string that is present is quoted, so an empty one still differs
// from a missing one. Numbers come out in hex: a baud rate of 500000 reads 0x7A120.
template <class T>
std::string optionalText(const std::optional<T>& value)
{
    if (!value)
        return "-";
    // The branch has to be chosen at compile time: hex does not accept a std::string, so a plain
    // if would not compile for that type.
    if constexpr (std::is_same_v<T, std::string>)
        return "\"" + *value + "\"";
    else
        return hex(*value);
}

// Names in the order the item stores them, so a change of that order shows in the report. An index
// without a category is written as "?" and the number instead of being dropped.
std::string categoriesOf(const vellora::Vdf& vdf, const vellora::VdfItem& item)
{
    std::string text;
    for (std::int32_t index : item.categories()) {
        if (!text.empty())
            text += ",";
        const vellora::Category* category = vdf.categoryAt(index);
        text += category ? u8(category->name()) : "?" + std::to_string(index);
    }
    return text.empty() ? "-" : text;
}

// Joins what applies with "+", for example "scalar:A+table+enum:B", or gives "-" when nothing
// does. The enumeration is asked of every object, the scalar and the table just of those that are
// a ComType.
std::string conversionOf(const vellora::Vdf& vdf, vellora::EcuObject& object)
{
    std::string text;
    if (auto* value = dynamic_cast<vellora::ComType*>(&object)) {
        if (vellora::UserScalar* scalar = value->scalingSource())
            text += "scalar:" + u8(scalar->name());
        if (value->functionTable())
            text += std::string(text.empty() ? "" : "+") + "table";
    }
    if (vellora::Enumeration* enumeration = object.enumeration())
        text += std::string(text.empty() ? "" : "+") + "enum:" + u8(enumeration->name());
    return text.empty() ? "-" : text;
}

// Whether values are shown with their fractions ("real") or as whole
// numbers ("whole"); "-" for objects without values.
std::string numbersOf(vellora::EcuObject& object)
{
    if (!dynamic_cast<vellora::ComType*>(&object))
        return "-";
    return object.isFloatingPoint() ? "real" : "whole";
}

// One line per object with its columns split by " | ". The name comes first, so sorting the
// finished lines orders them by name. The address is hex behind its page, the size is decimal.
std::string objectLine(const vellora::Vdf& vdf, vellora::EcuObject& object)
{
    const vellora::EcuDataRef ref = object.address();
    std::ostringstream line;
    line << u8(object.name()) << " | " << object.className() << " | " << ref.page << ":"
         << hex(ref.address) << " | " << ref.size << " | "
         << vellora::Var::typeName(object.rawType()) << " | " << numbersOf(object) << " | "
         << conversionOf(vdf, object) << " | " << u8(object.unitsRecord().scriptId()) << " | "
         << categoriesOf(vdf, object) << " | " << u8(object.attribute(korr::String("_f")));
    return line.str();
}

// A null vdf selects the "failed" line with the failure text; the messages follow in both cases.
// The text is compared as a whole with the stored report, so any change of wording, spacing or
// order here means writing all reports anew.
std::string report(const vellora::Vdf* vdf, const std::vector<A2L::Report>& messages,
                   const std::string& failure)
{
    std::ostringstream out;
    if (vdf) {
        out << "identity " << vdf->identity().toJson() << "\n";
        out << "name " << u8(vdf->name()) << " version " << u8(vdf->version()) << " byte order "
            << int(vdf->endianMode()) << " calibration offset " << vdf->calibrationOffset() << "\n";
        out << "categories\n";
        // The index is printed because parentIndex on the same line refers to it.
        for (int i = 0; i < vdf->categoryCount(); ++i) {
            const vellora::Category* c = vdf->categoryAt(i);
            out << "  " << i << " " << u8(c->name()) << " \"" << u8(c->title()) << "\" parent "
                << c->parentIndex() << " " << categoriesOf(*vdf, *c) << "\n";
        }
        // The lines are gathered before they are written, since the count stands above them and
        // they are sorted first. Objects without a name or class name are left out, as are those
        // that have no "_f" attribute and are neither a ComType nor an EcuString.
        std::vector<std::string> lines;
        for (vellora::EcuObject* object : vdf->ecuObjects())
            if (!object->name().empty() && !u8(object->className()).empty() &&
                (object->attribute(korr::String("_f")).length() > 0 ||
                 dynamic_cast<vellora::ComType*>(object) ||
                 dynamic_cast<vellora::EcuString*>(object)))
                lines.push_back(objectLine(*vdf, *object));
        // Makes the list independent of the order in which the definition holds its objects.
        std::sort(lines.begin(), lines.end());
        out << "objects " << lines.size() << "\n";
        for (const std::string& line : lines)
            out << "  " << line << "\n";
        out << "user scalars\n";
        // Not sorted, unlike the objects: scalars, enumerations and regions keep the order of the
        // definition, so the report fixes that order too.
        for (int i = 0; i < vdf->userScalarCount(); ++i) {
            const vellora::UserScalar* s = vdf->userScalarAt(i);
            out << "  " << u8(s->name()) << " factor " << s->defaultScale().toDouble() << " offset "
                << s->defaultOffset().toDouble() << " unit " << u8(s->ownUnitsRecord().scriptId())
                << " source " << s->parent() << " active " << s->isActive() << " floating "
                << s->floatingPointFlag() << "\n";
        }
        out << "enumerations\n";
        for (int i = 0; i < vdf->enumerationCount(); ++i)
            out << "  " << u8(vdf->enumerationAt(i)->name()) << " "
                << u8(vdf->enumerationAt(i)->describe()) << "\n";
        out << "regions\n";
        for (int i = 0; i < vdf->regionCount(); ++i) {
            const vellora::Region* r = vdf->regionAt(i);
            // The casts below make narrow and enumerated fields print as numbers; a std::uint8_t
            // put into a stream directly would come out as a character.
            const vellora::XcpSegmentInfo& x = r->xcpSegment();
            out << "  " << u8(r->name()) << " \"" << u8(r->description()) << "\" kind " << r->kind()
                << " present " << r->isPresent() << " " << r->addressExtension() << ":"
                << hex(r->start()) << " size " << hex(r->size()) << " page " << r->page()
                << " layout " << r->layoutKind() << " segment " << int(x.segmentNumber) << "/"
                << int(x.pageCount) << "/" << int(x.addressExtension) << "/"
                << int(x.compressionMethod) << "/" << int(x.encryptionMethod) << " checksum "
                << std::uint32_t(x.checksumType) << " mapping " << hex(x.mappingSource) << ">"
                << hex(x.mappingDestination) << "+" << hex(x.mappingLength) << "\n";
            for (const vellora::XcpPageInfo& p : x.pages)
                out << "    page " << int(p.pageNumber) << " access " << std::uint32_t(p.ecuAccess)
                    << "/" << std::uint32_t(p.xcpReadAccess) << "/"
                    << std::uint32_t(p.xcpWriteAccess) << " init " << p.initSegment << "\n";
        }
        out << "xcp timeouts";
        for (std::uint32_t t : vdf->xcp.timeouts)
            out << " " << t;
        out << "\n";
        // Written just for a definition that has CAN settings; otherwise the whole section, with
        // its DAQ lists, is absent rather than filled with "-".
        if (const auto& can = vdf->xcpSettings.can) {
            out << "xcp can master " << optionalText(can->masterId) << " slave "
                << optionalText(can->slaveId) << " broadcast " << optionalText(can->broadcastId)
                << " baud " << optionalText(can->baudRate) << " sample point "
                << optionalText(can->samplePoint) << " btl " << optionalText(can->btlCycles)
                << " sjw " << optionalText(can->sjw) << " rate " << int(can->sampleRate) << " edge "
                << int(can->syncEdge) << " max dlc " << can->maxDlcRequired << "\n";
            for (const A2L::XcpDaqListCanId& d : can->daqListCanIds)
                out << "  daq list " << d.daqListNumber << " variable " << d.variable << " fixed "
                    << optionalText(d.fixedId) << "\n";
        }
        // TCP and UDP share one record type, so one loop writes both. The array holds addresses of
        // the members of vdf, which avoids copying the shared pointers; a null record writes no
        // line.
        const std::pair<const char*, const std::shared_ptr<const A2L::XcpEthernetSettings>*>
            ethernet[] = {{"tcp", &vdf->xcpSettings.tcp}, {"udp", &vdf->xcpSettings.udp}};
        for (const auto& [label, record] : ethernet)
            if (const auto& ip = *record)
                out << "xcp " << label << " version " << hex(ip->version) << " port " << ip->port
                    << " host " << optionalText(ip->hostName) << " address "
                    << optionalText(ip->address) << " ipv6 " << optionalText(ip->ipv6)
                    << " bus load " << optionalText(ip->maxBusLoad) << " bit rate "
                    << optionalText(ip->maxBitRate) << " alignment " << int(ip->packetAlignment)
                    << "\n";
        if (!vdf->xcpSettings.seedAndKeyLibraries.empty()) {
            out << "seed and key";
            for (const korr::String& name : vdf->xcpSettings.seedAndKeyLibraries)
                out << " " << u8(name);
            out << "\n";
        }
        for (const auto& list : vdf->stringLists()) {
            out << "list";
            for (const korr::String& entry : list)
                out << " \"" << u8(entry) << "\"";
            out << "\n";
        }
    } else {
        // Reached when the import gave no definition. The messages below still tell what was
        // reported before it failed.
        out << "failed " << failure << "\n";
    }
    // In the order they were reported, so a report also fixes the order of the messages.
    out << "messages " << messages.size() << "\n";
    for (const A2L::Report& m : messages)
        out << "  " << m.code << " " << baseName(m.file) << ":" << m.line << ":" << m.column << " "
            << m.text << "\n";
    return out.str();
}

// The report of one fixture, with the folder of the fixtures written as
// "<data>" so reports do not depend on where the checkout lies.
std::string reportOf(const std::filesystem::path& fixture)
{
    // Options keeps a plain pointer to this reporter, so it is declared first and lives through
    // the import. Its messages are read afterwards.
    a2limporttest::CollectingReporter collect;
    vellora::LoaderA2L::Options options;
    options.reporter = &collect;
    // As the application imports: with the default units, which name the
    // unit user scalars.
    options.units = korr::units::UnitSystem::createDefault();
    // A fixed literal, so this setting is the same on every machine.
    options.seedAndKeyFolder = korr::String("/seedkey");
    const std::string name = fixture.filename().string();
    // The file name of the fixture switches the options. A name with "empty_regions" also contains
    // "regions", so it gets both.
    if (name.find("regions") != std::string::npos)
        options.createRegions = true;
    if (name.find("empty_regions") != std::string::npos)
        options.excludeEmptyRegions = true;
    std::shared_ptr<vellora::Vdf> vdf;
    std::string failure;
    // An import that throws is a result to record, not an error of the test: vdf stays null and
    // the text of the exception goes into the report. Anything not derived from std::exception
    // still escapes.
    try {
        vdf = vellora::importA2lFile(korr::String::fromUtf8(fixture.string()), options);
    } catch (const std::exception& e) {
        failure = e.what();
    }
    std::string text = report(vdf.get(), collect.messages, failure);
    const std::string folder = fixture.parent_path().string();
    const std::string placeholder = "<data>";
    // Searching goes on behind the inserted placeholder, so inserted text is not searched again.
    // The check for an empty folder is needed because an empty string is found at every position,
    // and the loop would go on inserting without end.
    for (std::size_t at = 0; !folder.empty() && (at = text.find(folder, at)) != std::string::npos;
         at += placeholder.size())
        text.replace(at, folder.size(), placeholder);
    return text;
}

} // namespace importreporttest

namespace {

using importreporttest::reportOf;

TEST(A2lImportReports, EveryFixtureMatchesItsReviewedReport)
{
    // Just the presence of the variable counts, whatever its value.
    const bool update = std::getenv("KORR_UPDATE_GOLDEN") != nullptr;
    std::vector<std::filesystem::path> fixtures;
    // Files whose names begin with "part_" are not imported on their own. Other .a2l files in the
    // folder are picked up without being listed here, and each then needs a report.
    for (const auto& entry : std::filesystem::directory_iterator(korr::testing::dataPath()))
        if (entry.path().extension() == ".a2l" &&
            entry.path().filename().string().find("part_") != 0)
            fixtures.push_back(entry.path());
    // The reader's own fixtures too.
    const std::filesystem::path reader = korr::testing::dataPath() / "../../../tests/data";
    for (const char* name : {"ecu_full.a2l", "xcp_can.a2l", "xcp_tcp.a2l", "xcp_udp.a2l",
                             "include_main.a2l", "crlf.a2l", "mismatch.a2l"})
        fixtures.push_back(std::filesystem::weakly_canonical(reader / name));
    // A directory iterator has no defined order; sorting makes the runs follow the same sequence.
    std::sort(fixtures.begin(), fixtures.end());
    // The seven names above are added whether or not the folder was read, so eight proves that the
    // scan found at least one fixture.
    ASSERT_GE(fixtures.size(), 8u);
    for (const std::filesystem::path& fixture : fixtures) {
        SCOPED_TRACE(fixture.filename().string());
        const std::string text = reportOf(fixture);
        // Named by the stem alone and kept in one folder, also for the reader's fixtures, so two
        // fixtures with the same stem would share a report.
        const std::filesystem::path golden =
            korr::testing::dataPath() / "reports" / (fixture.stem().string() + ".report");
        // Writes without comparing, so a run in this mode says nothing about whether the reports
        // were right before.
        if (update) {
            korr::testing::writeFile(golden, text);
            continue;
        }
        const std::string expected = korr::testing::readFile(golden);
        // EXPECT rather than ASSERT, so one missing or differing report does not keep the
        // remaining fixtures from being compared.
        EXPECT_FALSE(expected.empty()) << "no reviewed report; this import gives:\n" << text;
        EXPECT_EQ(text, expected);
    }
}

} // namespace
