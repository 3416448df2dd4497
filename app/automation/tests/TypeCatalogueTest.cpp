// The type catalogue against its golden listing, and the rules of its slots
// and ids.
#include "app/automation/TypeCatalogue.h"

#include "testing/TestSupport.h"

#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <sstream>
#include <string>

namespace korr::automation {

namespace {

// Spells a parameter's type as the golden listing does. Interfaces and enumerations are written
// with the row's own type name, the others with a fixed word. Each level of indirection adds a
// star, so a Dispatch of indirection 2 reads "IDispatch**".
std::string typeText(const ParamRow& p)
{
    std::string t;
    switch (p.type) {
    case ParamType::Long:
        t = "long";
        break;
    case ParamType::Int:
        t = "int";
        break;
    case ParamType::UInt:
        t = "unsigned int";
        break;
    case ParamType::UInt64:
        t = "unsigned __int64";
        break;
    case ParamType::Double:
        t = "double";
        break;
    case ParamType::Bool:
        t = "VARIANT_BOOL";
        break;
    case ParamType::Bstr:
        t = "BSTR";
        break;
    case ParamType::Variant:
        t = "VARIANT";
        break;
    case ParamType::Dispatch:
        t = "IDispatch";
        break;
    case ParamType::VariantArray:
        t = "SAFEARRAY(VARIANT)";
        break;
    case ParamType::Interface:
    case ParamType::Enumeration:
        t = p.typeName;
        break;
    }
    return t + std::string(p.indirection, '*');
}

// The names come out in the order of the table below, whatever the values of the bits, so Out with
// Retval gives "out,retval". No flag at all gives an empty text.
std::string flagsText(unsigned flags)
{
    std::string out;
    const std::pair<unsigned, const char*> names[] = {
        {In, "in"}, {Out, "out"}, {Retval, "retval"}, {Optional, "optional"}};
    for (const auto& [bit, name] : names)
        if (flags & bit)
            out += (out.empty() ? "" : ",") + std::string(name);
    return out;
}

const char* kindText(MemberKind kind)
{
    switch (kind) {
    case MemberKind::Method:
        return "Method";
    case MemberKind::PropertyGet:
        return "PropertyGet";
    case MemberKind::PropertyPut:
        return "PropertyPut";
    }
    // Reached only by a value outside the enumeration.
    return "?";
}

// The catalogue in the golden listing's form.
std::string listing()
{
    std::ostringstream out;
    const TypeLibraryRow& library = typeLibrary();
    char locale[16];
    std::snprintf(locale, sizeof locale, "0x%04X", library.locale);
    out << "library " << library.name << ' ' << library.majorVersion << '.' << library.minorVersion
        << " locale " << locale << '\n';
    // Descriptions, members and constants are written in catalogue order, so moving a row changes
    // the listing just as editing one does.
    for (const TypeDescription& d : library.descriptions) {
        switch (d.kind) {
        case DescriptionKind::Interface:
            out << "interface " << d.name << '\n';
            for (const MemberRow& m : d.members) {
                // The slot is computed from the member's place in its description, so the listing
                // also pins the order of the slots.
                out << "  " << slotOf(d, m) << ' ' << m.id << ' ' << kindText(m.kind) << ' '
                    << m.name << " (";
                for (std::size_t i = 0; i < m.params.size(); ++i) {
                    const ParamRow& p = m.params[i];
                    // The blank before a name is written only when there is a name. The parameter
                    // of a property put has none, and its text ends with the type.
                    out << (i ? "; " : "") << flagsText(p.flags) << ' ' << typeText(p)
                        << (*p.name ? " " : "") << p.name;
                }
                out << ") \"" << m.help << "\"\n";
            }
            break;
        case DescriptionKind::Enumeration:
            out << "enumeration " << d.name << '\n';
            for (const ConstantRow& c : d.constants)
                out << "  " << c.name << " = " << c.value << '\n';
            break;
        case DescriptionKind::CoClass:
            // The first interface is the default one and is read without a test, so a coclass row
            // must list at least one.
            out << "coclass " << d.name << ": " << d.interfaces[0] << " (default)";
            for (std::size_t i = 1; i < d.interfaces.size(); ++i)
                out << ", " << d.interfaces[i];
            out << '\n';
            break;
        }
    }
    return out.str();
}

std::string golden()
{
    const std::string path = korr::testing::dataPath("type-catalogue.txt").string();
    std::ifstream in(path);
    // An ASSERT cannot be used in a function that returns a value. A file that cannot be opened is
    // reported here, and the text returned is then empty.
    EXPECT_TRUE(in) << path;
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

} // namespace

TEST(TypeCatalogue, EveryMemberMatchesTheGoldenListing)
{
    std::istringstream expected(golden());
    std::istringstream actual(listing());
    std::string want;
    std::string got;
    int line = 0;
    // The golden text leads the comparison. A listing that ends early stops the test, since no
    // later line could match, whereas a differing line is only recorded, so one run shows all the
    // differences up to that point.
    while (std::getline(expected, want)) {
        ++line;
        ASSERT_TRUE(std::getline(actual, got)) << "missing from line " << line << ": " << want;
        EXPECT_EQ(got, want) << "line " << line;
    }
    // With the golden lines used up, the listing must be at its end too.
    EXPECT_FALSE(std::getline(actual, got)) << "extra line: " << got;
}

// Walks each interface in slot order with the last id seen. A method or get must have the next id,
// and a put must repeat the id of the get before it without moving the count: after a get and put
// of 23 comes 24.
TEST(TypeCatalogue, IdsRiseByOnePerNameAndAPropertysGetAndPutShareOne)
{
    for (const TypeDescription& d : typeLibrary().descriptions) {
        if (d.kind != DescriptionKind::Interface)
            continue;
        SCOPED_TRACE(d.name);
        EXPECT_EQ(d.typeFlags, unsigned(Dual | OleAutomation | Dispatchable));
        DISPID last = 0;
        // Puts never reach this set, so a property's name is entered once, by its get, and any
        // other repetition within the interface fails.
        std::set<std::string> names;
        for (std::size_t i = 0; i < d.members.size(); ++i) {
            const MemberRow& m = d.members[i];
            if (m.kind == MemberKind::PropertyPut) {
                // The put follows its get in the next slot, with its id.
                ASSERT_GT(i, 0u);
                EXPECT_EQ(d.members[i - 1].kind, MemberKind::PropertyGet) << m.name;
                EXPECT_EQ(d.members[i - 1].id, m.id) << m.name;
                EXPECT_STREQ(d.members[i - 1].name, m.name);
                ASSERT_EQ(m.params.size(), 1u);
                EXPECT_STREQ(m.params[0].name, "");
                continue;
            }
            EXPECT_EQ(m.id, last + 1) << m.name;
            last = m.id;
            EXPECT_TRUE(names.insert(m.name).second) << m.name;
        }
    }
}

// Pins a few fixed points of the interface. With one id per name, 51 members ending at id 47 mean
// that four of the rows are puts sharing the id of their get.
TEST(TypeCatalogue, TheApplicationInterfacesLandmarks)
{
    const TypeDescription* app = findInterface(IID_ITXv4Application);
    ASSERT_NE(app, nullptr);
    EXPECT_EQ(app->members.size(), 51u);
    EXPECT_EQ(app->members.back().id, 47);
    // A get and its put have the same name, so the kind is needed to tell them apart. The pointer
    // returned leads into the catalogue's own rows and is null when no row matches.
    const auto row = [&](const char* name, MemberKind kind) -> const MemberRow* {
        for (const MemberRow& m : app->members)
            if (std::string(m.name) == name && m.kind == kind)
                return &m;
        return nullptr;
    };
    const MemberRow* getBaud = row("CurrentBaudRate", MemberKind::PropertyGet);
    const MemberRow* putBaud = row("CurrentBaudRate", MemberKind::PropertyPut);
    ASSERT_TRUE(getBaud && putBaud);
    EXPECT_EQ(getBaud->id, 23);
    EXPECT_EQ(slotOf(*app, *putBaud), slotOf(*app, *getBaud) + 1);
    const MemberRow* active = row("HasActiveTransactions", MemberKind::PropertyGet);
    ASSERT_TRUE(active);
    EXPECT_EQ(active->id, 41);
    // The pointer lies within the member rows, so one less is the member declared just before.
    EXPECT_STREQ((active - 1)->name, "SetSimulationProperty");
    EXPECT_EQ((active - 1)->id, 40);
    for (const char* name : {"Ecu", "Session", "Tabs", "LogPlayback", "Telemetry"}) {
        const MemberRow* m = row(name, MemberKind::PropertyGet);
        ASSERT_TRUE(m) << name;
        ASSERT_EQ(m->params.size(), 1u);
        EXPECT_EQ(m->params[0].type, ParamType::Dispatch) << name;
        // Two levels, because the caller passes the address of an interface pointer to be filled
        // in.
        EXPECT_EQ(m->params[0].indirection, 2) << name;
    }
}

TEST(TypeCatalogue, LibraryDescriptionsAndIds)
{
    const TypeLibraryRow& library = typeLibrary();
    ASSERT_EQ(library.descriptions.size(), 13u);
    const TypeDescription& coclass = library.descriptions.back();
    EXPECT_EQ(coclass.kind, DescriptionKind::CoClass);
    EXPECT_EQ(coclass.guid, CLSID_Application);
    EXPECT_EQ(coclass.typeFlags, unsigned(AppObject | CanCreate | PredeclaredId));
    // Every id of the library is its own.
    std::vector<Guid> ids{library.libid};
    // Enumerations are left out, so their ids take no part in the comparison of pairs below.
    for (const TypeDescription& d : library.descriptions)
        if (d.kind != DescriptionKind::Enumeration) {
            ids.push_back(d.guid);
        }
    for (std::size_t i = 0; i < ids.size(); ++i)
        for (std::size_t j = i + 1; j < ids.size(); ++j)
            EXPECT_FALSE(ids[i] == ids[j]) << i << ' ' << j;
    for (const TypeDescription& d : library.descriptions)
        if (d.kind == DescriptionKind::Interface) {
            // Addresses are compared, so the lookup has to give the catalogue's own entry and not
            // an equal copy.
            EXPECT_EQ(findInterface(d.guid), &d);
        }
    // IDispatch is the base and not one of the library's own descriptions, so the lookup gives
    // null.
    EXPECT_EQ(findInterface(IID_IDispatch), nullptr);
    EXPECT_EQ(findDescription("TXv4StfChannelRate"), &library.descriptions[7]);
}

} // namespace korr::automation
