// The registry against the default help files embedded in this program: the
// same ids, in the registry's order, with the families' counts, and the
// script API's titles as the files give them.
#include "app/help/HelpIdRegistry.h"
#include "app/help/HelpResources.h"
#include "app/help/tests/HelpTableTest.h"
#include "core/foundation/resources/ResourceRegistry.h"
#include "core/foundation/xml/Dom.h"
#include "core/runtime/help/HelpId.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <map>
#include <set>
#include <string>
#include <vector>

using namespace korr;

namespace {

// The table as the static initialisers left it, taken before any test runs.
class TableAtStart : public ::testing::Environment
{
public:
    void SetUp() override
    {
        for (const auto& [id, data] : helpIdTable()) {
            ids.push_back(id);
            if (!data.title.empty() || !data.tip.empty() || !data.status.empty() ||
                !data.help.empty() || data.context != -1)
                withTexts.push_back(id);
        }
    }
    static inline std::vector<std::string> ids;
    static inline std::vector<std::string> withTexts;
};

[[maybe_unused]] ::testing::Environment* const tableAtStart =
    ::testing::AddGlobalTestEnvironment(new TableAtStart);

// The item ids of an embedded help file, in file order.
std::vector<std::string> fileIds(const char* name)
{
    ResourceRegistry resources;
    resources.fill();
    const ResourceEntry* entry = resources.find("string", name, 0);
    if (!entry) {
        ADD_FAILURE() << name << " is not embedded";
        return {};
    }
    const char* bytes = reinterpret_cast<const char*>(entry->data);
    Dom dom;
    if (!dom.parse(String::fromUtf8(bytes, bytes + entry->size)).ok || !dom.rootElement()) {
        ADD_FAILURE() << name << " does not parse";
        return {};
    }
    std::vector<std::string> ids;
    for (DomElementIterator items(dom.rootElement(), L"item"); items.next();)
        ids.push_back(items.current()->attribute(L"id").toUtf8());
    return ids;
}

// The registry's member order for ids listed in file order: in each group
// the leaves in file order, then the nested groups in byte order.
std::vector<std::string> registryOrder(const std::vector<std::string>& ids)
{
    struct Group
    {
        std::vector<std::string> leaves;
        std::map<std::string, Group> groups; // std::string compares bytes as unsigned
    };
    Group root;
    for (const std::string& id : ids) {
        Group* group = &root;
        std::size_t begin = 0;
        for (std::size_t slash; (slash = id.find('/', begin)) != std::string::npos;
             begin = slash + 1)
            group = &group->groups[id.substr(begin, slash - begin)];
        group->leaves.push_back(id);
    }
    std::vector<std::string> order;
    auto walk = [&](const Group& group, auto& self) -> void {
        order.insert(order.end(), group.leaves.begin(), group.leaves.end());
        for (const auto& [name, nested] : group.groups)
            self(nested, self);
    };
    walk(root, walk);
    return order;
}

std::vector<std::string> handleIds()
{
    std::vector<std::string> ids;
    helpIdRegistry.forEach([&](const HelpIdHandle& handle) { ids.push_back(handle.id()); });
    return ids;
}

std::vector<std::string> segments(const std::string& id)
{
    std::vector<std::string> out;
    std::size_t begin = 0;
    for (std::size_t slash; (slash = id.find('/', begin)) != std::string::npos; begin = slash + 1)
        out.push_back(id.substr(begin, slash - begin));
    out.push_back(id.substr(begin));
    return out;
}

} // namespace

TEST(HelpRegistry, BeforeAnyHelpFileTheTableHoldsExactlyTheDefaultFilesIds)
{
    std::vector<std::string> listed = fileIds("help-default.xml");
    std::sort(listed.begin(), listed.end());
    EXPECT_EQ(TableAtStart::ids, listed);
    EXPECT_EQ(TableAtStart::ids.size(), 1656u);
    EXPECT_TRUE(TableAtStart::withTexts.empty()) << TableAtStart::withTexts.front();
}

TEST(HelpRegistry, HandlesAreInRegistryOrderAndPointIntoTheTable)
{
    const std::vector<std::string> listed = fileIds("help-default.xml");
    EXPECT_EQ(handleIds(), registryOrder(listed));
    EXPECT_EQ(HelpIdRegistry::kIdCount, listed.size());
    helpIdRegistry.forEach([](const HelpIdHandle& handle) {
        EXPECT_EQ(handle.get(), &helpIdTable().at(handle.id())) << handle.id();
    });
    // Leaves before groups, groups in byte order: upper-case owners first.
    const std::vector<std::string> order = handleIds();
    ASSERT_GE(order.size(), 3u);
    EXPECT_EQ(order[0], "App");
    EXPECT_EQ(order[1], "ComApplication");
    EXPECT_EQ(order[2], "ActionConfigDialog/scheme");
    EXPECT_EQ(order.back(), "scripting/type/WizardListView/property/items");
}

TEST(HelpRegistry, BothFilesListTheSameIds)
{
    EXPECT_EQ(fileIds("help-default-en_us.xml"), fileIds("help-default.xml"));
}

TEST(HelpRegistry, EachFamilyHasItsCount)
{
    const std::vector<std::string> ids = handleIds();
    std::set<std::string> types, owners;
    std::map<std::string, int> counts;
    for (const std::string& id : ids) {
        const std::vector<std::string> s = segments(id);
        if (s[0] == "scripting") {
            ++counts["scripting"];
            if (s[1] == "global") {
                ++counts["global"];
                continue;
            }
            types.insert(s[2]);
            ++counts[s.size() == 4 ? s[3] : "member"];
        } else if (s[0] == "actions") {
            ++counts["actions"];
            ++counts[s.size() == 2 ? "command" : "actions/" + s[1]];
        } else if (s.size() == 1) {
            ++counts["object"];
        } else {
            ++counts["owned"];
            const bool command = s.size() >= 3 && s[s.size() - 2] == "action";
            const bool namespaced =
                s[0] == "lumo" || s[0] == "korr" || s[0] == "qls" || s[0] == "QLS";
            ++counts[namespaced ? "namespaced" : command ? "window command" : "control"];
            owners.insert(id.substr(0, id.rfind(command ? "/action/" : "/")));
        }
    }
    const std::map<std::string, int> expected = {
        {"scripting", 394},       {"global", 7},          {"definition", 42},
        {"parent", 36},           {"extends", 34},        {"member", 275},
        {"actions", 268},         {"command", 194},       {"actions/context", 69},
        {"actions/developer", 5}, {"object", 2},          {"owned", 992},
        {"control", 893},         {"window command", 14}, {"namespaced", 85},
    };
    EXPECT_EQ(counts, expected);
    EXPECT_EQ(types.size(), 43u);
    EXPECT_EQ(owners.size(), 149u);
}

class HelpRegistryTexts : public korr::testing::HelpTableTest
{
protected:
    void SetUp() override
    {
        HelpTableTest::SetUp();
        loadHelpTexts();
    }
};

TEST_F(HelpRegistryTexts, TheDefaultFileAddsNoIdOfItsOwn)
{
    EXPECT_EQ(helpIdTable().size(), HelpIdRegistry::kIdCount);
}

TEST_F(HelpRegistryTexts, ScriptTypesArePlacedAsDocumented)
{
    struct Case
    {
        const char* type;
        bool definition;
        const char* parent;  // null: no entry
        const char* extends; // null: no entry
    };
    const Case cases[] = {
        {"MetaModelView", false, nullptr, "View"},
        {"MultiSiteView", true, "View", nullptr},
        {"SequencerItem", true, "Sequencer", nullptr},
        {"Ecu", true, nullptr, nullptr},
        {"EcuDefinition", true, nullptr, nullptr},
        {"App", true, nullptr, nullptr},
        {"View", true, nullptr, nullptr},
        {"Window", true, nullptr, nullptr},
        {"Wizard", true, nullptr, "Window"},
        {"EcuMap", true, "EcuDefinition", "EcuObjectScaled"},
        {"CheckBox", true, "CheckableView", "CheckableView"},
        {"EcuItemCollection", true, "EcuDefinition", nullptr},
    };
    const HelpIdTable& table = helpIdTable();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        const std::string base = std::string("scripting/type/") + c.type + "/";
        const auto definition = table.find(base + "definition");
        ASSERT_EQ(definition != table.end(), c.definition);
        if (c.definition) {
            EXPECT_EQ(definition->second.title, c.type);
        }
        for (auto [kind, title] : {std::pair{"parent", c.parent}, {"extends", c.extends}}) {
            const auto it = table.find(base + kind);
            ASSERT_EQ(it != table.end(), title != nullptr) << kind;
            if (title) {
                EXPECT_EQ(it->second.title, title) << kind;
            }
        }
    }
}

TEST_F(HelpRegistryTexts, ScriptMembersHaveTheirDocumentedTitles)
{
    const auto& type = helpIdRegistry.scripting.type;
    struct Case
    {
        const HelpIdHandle& handle;
        const char* id;
        const wchar_t* title;
    };
    const Case cases[] = {
        {type.Wizard.method.close, "scripting/type/Wizard/method/close", L"close([exit_code])"},
        {type.Ecu.method.isAnyWritePending, "scripting/type/Ecu/method/isAnyWritePending",
         L"isWritePending()"},
        {type.App.method.confirm, "scripting/type/App/method/confirm", L"confirmDialog(message)"},
        {type.App.method.showErrorNotification, "scripting/type/App/method/showErrorNotification",
         L"errorNotification(message, [options, [actions]])"},
        {type.Window.property._id_, "scripting/type/Window/property/_id_", L"<id>"},
        {type.SequencerItem.method.trace, "scripting/type/SequencerItem/method/trace", L"trace"},
        {type.Ecu.event.changed_cal, "scripting/type/Ecu/event/changed_cal", L"changed_cal"},
        {type.Ecu.event.commsStatusChanged, "scripting/type/Ecu/event/commsStatusChanged",
         L"commsStatusChanged(state)"},
        {type.Button.event.onClick, "scripting/type/Button/event/onClick", L"onClick()"},
        {type.EcuUserScalar.method.apply, "scripting/type/EcuUserScalar/method/apply",
         L"apply(value [, axes])"},
        {helpIdRegistry.scripting.global.traceError, "scripting/global/traceError",
         L"traceError(message [,show_panel])"},
        {type.MetaModelView.property.canShowCorrectionsDialog,
         "scripting/type/MetaModelView/property/canShowCorrectionsDialog",
         L"canShowCorrectionsDialog"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.handle.id(), c.id);
        EXPECT_EQ(c.handle->title, c.title) << c.id;
    }
    EXPECT_EQ(type.Ecu.property.vdf->tip, L"<p>Deprecated: an alias of <code>def</code>.</p>");
    EXPECT_TRUE(type.EcuDefinition.property.maps->tip.Contains(L"<ref>EcuItemCollection</ref>"));
}

TEST(HelpRegistry, MemberNamesKeepTheIdsExact)
{
    struct Case
    {
        const HelpIdHandle& handle;
        const char* id;
    };
    const Case cases[] = {
        {helpIdRegistry.MapCanvasOpenGL.MapCanvasOpenGL, "MapCanvasOpenGL/MapCanvasOpenGL"},
        {helpIdRegistry.korr.gui.wx.BalloonTip, "korr/gui/wx/BalloonTip"},
        {helpIdRegistry.QLS.CanFrameModel.Name, "QLS/CanFrameModel/Name"},
        {helpIdRegistry.qls.PropertyForm.noPropertiesLabel, "qls/PropertyForm/noPropertiesLabel"},
        {helpIdRegistry.PropertyForm.noPropertiesLabel, "PropertyForm/noPropertiesLabel"},
        {helpIdRegistry.ConvTemplateBuilderFrame.action.newTemplate,
         "ConvTemplateBuilderFrame/action/newTemplate"},
        {helpIdRegistry.MeasurementRateDialog.rate_ms_knob, "MeasurementRateDialog/rate_ms_knob"},
        {helpIdRegistry.actions.context.fuel.viewRaw, "actions/context/fuel/viewRaw"},
        {helpIdRegistry.actions.developer.forceCrash, "actions/developer/forceCrash"},
        {helpIdRegistry.App, "App"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.handle.id(), c.id);
    EXPECT_NE(helpIdRegistry.qls.PropertyForm.noPropertiesLabel.get(),
              helpIdRegistry.PropertyForm.noPropertiesLabel.get());
}
