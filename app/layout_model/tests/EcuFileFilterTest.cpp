// The ECU filter of file lists: the two boxes and what their choices make
// of patterns and extensions.
#include "app/layout_model/EcuFileFilter.h"

#include "ecu/definition/IdentityFileNames.h"
#include "ecu/install/EcuInstallHandler.h"
#include "gui/graphics/AppGraphics.h"
#include "testing/TestSupport.h"

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/combobox.h>
#include <wx/frame.h>

#include <string>
#include <vector>

namespace ecufilefiltertest {

using korr::String;

// Gives each test a frame to hold its boxes. The graphics scope is declared first, so it exists
// before the frame is made.
struct Fixture : ::testing::Test
{
    korr::gui::wx::ProgramGraphicsScope graphics;
    wxFrame* frame = new wxFrame(nullptr, wxID_ANY, "files", wxPoint(10, 10), wxSize(400, 300));

    ~Fixture() override
    {
        // Destroy only queues a top-level window for deletion, and idle processing carries it out.
        // Both happen in the destructor's body, while the graphics scope is still alive; the boxes
        // go with their parent frame.
        frame->Destroy();
        wxTheApp->ProcessIdle();
    }
};

// A null version leaves the entry out of the identity, while "" stores an empty one. The tests
// need both forms.
vellora::InstalledEcu installed(const char* name, const char* version)
{
    vellora::InstalledEcu ecu;
    ecu.identity.setString("Name", name);
    if (version)
        ecu.identity.setString("Version", version);
    return ecu;
}

std::vector<std::string> entries(const wxComboBox& box)
{
    std::vector<std::string> out;
    for (unsigned i = 0; i < box.GetCount(); ++i)
        out.push_back(box.GetString(i).utf8_string());
    return out;
}

using EcuFileFilterTest = Fixture;
using Entries = std::vector<std::string>;

TEST_F(EcuFileFilterTest, TheBoxesOfferAllAndTheInstalledNamesAndVersions)
{
    auto* name = new wxComboBox(frame, wxID_ANY);
    auto* version = new wxComboBox(frame, wxID_ANY);
    txcore::fillEcuNameCombo(name, {});
    EXPECT_EQ(entries(*name), Entries{"(All)"});

    // Unsorted on purpose, with a repeated name and with versions that are missing, empty or both,
    // so that sorting and merging show in the results.
    const std::vector<vellora::InstalledEcu> list = {
        installed("M1", "V2r00"), installed("Alpha", nullptr), installed("M1", "V1r05"),
        installed("Blank", ""),   installed("Blank", nullptr), installed("Mixed", ""),
        installed("Mixed", "V3"),
    };
    // Filling the same box again replaces its entries. Each name appears once, in sorted order,
    // and the first entry is selected.
    txcore::fillEcuNameCombo(name, list);
    EXPECT_EQ(entries(*name), (Entries{"(All)", "Alpha", "Blank", "M1", "Mixed"}));
    EXPECT_EQ(name->GetSelection(), 0);

    // Versions keep the order of the list, so V2r00 stays before V1r05. Missing and empty versions
    // merge into one blank entry, and "(All)" is left out when that blank is the only choice, as
    // for Alpha and Blank.
    const std::pair<const char*, Entries> versions[] = {
        {"(All)", {"(All)"}}, {"M1", {"(All)", "V2r00", "V1r05"}}, {"Alpha", {""}},
        {"Blank", {""}},      {"Mixed", {"(All)", "", "V3"}},      {"Unknown", {"(All)"}},
    };
    for (const auto& [ecu, expected] : versions) {
        // The one box is reused for each name, so entries left over from the round before would
        // fail the comparison.
        txcore::fillEcuVersionCombo(version, String(ecu), list);
        EXPECT_EQ(entries(*version), expected) << ecu;
        EXPECT_EQ(version->GetSelection(), 0) << ecu;
    }
    // Null boxes are left alone.
    txcore::fillEcuNameCombo(nullptr, list);
    txcore::fillEcuVersionCombo(nullptr, String("M1"), list);
}

TEST_F(EcuFileFilterTest, TheChoicesMakePatternsAndExtensions)
{
    struct Case
    {
        const char* name;
        const char* version;
        bool trim;
        const char* patterns;
        const char* extension;
    };
    // A pattern puts "*" in place of an open name or version, except that two open ones shrink to
    // "*.qxt". The extension takes the dotted form only when both are chosen. Without trimming,
    // the blank in " M1" stays in both texts.
    const Case cases[] = {
        {"(All)", "(All)", false, "*.qxt", "qxt"},
        {"M1", "(All)", false, "*.M1.*.qxt", "qxt"},
        {"(All)", "V1", false, "*.*.V1.qxt", "qxt"},
        {"M1", "V1", false, "*.M1.V1.qxt", ".M1.V1.qxt"},
        {" M1 ", "V1 ", true, "*.M1.V1.qxt", ".M1.V1.qxt"},
        {" M1", "V1", false, "*. M1.V1.qxt", ". M1.V1.qxt"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + "/" + c.version);
        EXPECT_EQ(txcore::ecuFilePatternsFromText(String(c.name), String(c.version), String("qxt"),
                                                  c.trim),
                  c.patterns);
        EXPECT_EQ(txcore::ecuFileExtensionFromText(String(c.name), String(c.version), String("qxt"),
                                                   c.trim),
                  c.extension);
    }
    // Several extensions give one pattern each.
    EXPECT_EQ(txcore::ecuFilePatternsFromText(String("M1"), String("V1"), String("cal;bin"), false),
              "*.M1.V1.cal;*.M1.V1.bin");

    // The program-wide trimming trims extensions without being asked.
    vellora::setTrimsEcuFileNameParts(true);
    EXPECT_EQ(txcore::ecuFileExtensionFromText(String(" M1"), String("V1 "), String("qxt"), false),
              ".M1.V1.qxt");
    vellora::setTrimsEcuFileNameParts(false);

    // The boxes' forms: a missing box reads as empty for patterns and as
    // "(All)" for extensions.
    auto* name = new wxComboBox(frame, wxID_ANY);
    auto* version = new wxComboBox(frame, wxID_ANY);
    txcore::fillEcuNameCombo(name, {installed("M1", "V1")});
    txcore::fillEcuVersionCombo(version, String("M1"), {installed("M1", "V1")});
    // Filling selects entry 0, "(All)", in both boxes, which leaves the plain extension.
    EXPECT_EQ(txcore::ecuFileExtension(name, version, String("qxt"), false), "qxt");
    // Entry 0 is "(All)", so index 1 picks "M1" here and "V1" in the version box.
    name->SetSelection(1);
    version->SetSelection(1);
    EXPECT_EQ(txcore::ecuFileExtension(name, version, String("qxt"), false), ".M1.V1.qxt");
    EXPECT_EQ(txcore::ecuFilePatterns(name, version, String("qxt"), false), "*.M1.V1.qxt");
    // M1 is still chosen, but the missing version box counts as "(All)", and a name alone does not
    // lengthen the extension.
    EXPECT_EQ(txcore::ecuFileExtension(name, nullptr, String("qxt"), false), "qxt");
    EXPECT_EQ(txcore::ecuFilePatterns(nullptr, nullptr, String("qxt"), false), "*.qxt");
}

} // namespace ecufilefiltertest
