// The object selector control over real object lists and the real
// selection dialog (answered through the modal runner), its use as the
// editor of object-id properties.
#include "app/object_select/MetaObjectSelector.h"
#include "app/calmodel/MetaObjectID.h"
#include "app/calmodel/VdfObjectModel.h"
#include "app/object_select/VdfObjectSelectDialog.h"
#include "app/settings/UserSettings.h"
#include "app/value_editors/MetaObjectIdEditor.h"
#include "ecu/definition/Vdf.h"
#include "ecu/objects/Map.h"
#include "ecu/objects/Table.h"
#include "gui/graphics/AppGraphics.h"
#include "gui/graphics/testsupport/DisplayScale.h"
#include "gui/widgets/TextEdit.h"
#include "gui/widgets/WindowSnapshot.h"
#include "gui/widgets/testsupport/ThemeScope.h"
#include "gui/windows/ModalLoop.h"
#include "testing/TestSupport.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>
#include <wx/frame.h>
#include <wx/image.h>
#include <wx/panel.h>
#include <wx/sizer.h>

namespace korr::meta_object_selector_test {

namespace gw = korr::gui::wx;

class SelectorTest : public ::testing::Test
{
protected:
    SelectorTest()
    {
        for (const char* name : {"Spark", "Boost", "Fuel"}) {
            vellora::Map* map = vdf.createMap();
            map->setName(String(name));
            maps.push_back(map);
        }
        table = vdf.createTable();
        table->setName(String("Trim"));
        mapList = RCPtr<VdfObjectModel<vellora::Map>>(new VdfObjectModel<vellora::Map>(&vdf));
        mapList->setTitle(String("Maps"));
        mapList->setKey(String("map"));
        tableList = RCPtr<VdfObjectModel<vellora::Table>>(new VdfObjectModel<vellora::Table>(&vdf));
        tableList->setTitle(String("Tables"));
        tableList->setKey(String("table"));
        tableList->setNoneRow(false);
        VdfObjectSelectDialog::lastSearchText().clear();
        VdfObjectSelectDialog::lastCategoryName().clear();
        UserSettings::instance().options().objectSelectSort = ModelSortMode::Ascending;
        frame = new wxFrame(nullptr, wxID_ANY, "selector");
        selector = new MetaObjectSelector(frame);
        selector->setLists({mapList.get(), tableList.get()});
        selector->objectSelected.connect(
            [this](vellora::MetaObject* o) { announced.push_back(o); });
        selector->keyedSelected.connect(
            [this](const AbstractMetaObjectSelector::Keyed& k) { keys.push_back(k.first); });
        frame->Show();
    }
    ~SelectorTest() override
    {
        delete frame;
        korr::testing::pumpEvents();
    }
    static wxKeyEvent key(int code, bool alt = false)
    {
        wxKeyEvent event(wxEVT_KEY_DOWN);
        event.m_keyCode = code;
        event.SetAltDown(alt);
        return event;
    }
    std::string shown() const { return selector->textField()->text().toUtf8(); }

    gw::ProgramGraphicsScope graphics;
    vellora::Vdf vdf;
    std::vector<vellora::Map*> maps;
    vellora::Table* table = nullptr;
    RCPtr<VdfObjectModel<vellora::Map>> mapList;
    RCPtr<VdfObjectModel<vellora::Table>> tableList;
    wxFrame* frame = nullptr;
    MetaObjectSelector* selector = nullptr;
    std::vector<vellora::MetaObject*> announced;
    std::vector<String> keys;
};

TEST_F(SelectorTest, SelectionsShowTheNameAndAnnounceTheObject)
{
    selector->selectObject(table);
    EXPECT_EQ(selector->currentObject(), table);
    EXPECT_EQ(shown(), "Trim");
    EXPECT_EQ(selector->currentKeyed().first, "table");

    // Null: row 0, the maps' none row; an empty text and a null object.
    selector->selectObject(nullptr);
    EXPECT_EQ(selector->currentIndex().row(), 0);
    EXPECT_EQ(shown(), "");
    ASSERT_EQ(announced.size(), 2u);
    EXPECT_EQ(announced[0], table);
    EXPECT_EQ(announced[1], nullptr);
    EXPECT_EQ(keys, (std::vector<String>{String("table"), String("map")}));

    // Quiet forms announce nothing.
    selector->setObject(maps[2]);
    EXPECT_EQ(shown(), "Fuel");
    selector->selectKeyed(String("table"), maps[0]);
    EXPECT_FALSE(selector->currentIndex().isValid()) << "no table list holds a map";
    selector->selectKeyed(String("map"), maps[0]);
    EXPECT_EQ(selector->currentObject(), maps[0]);
    EXPECT_EQ(announced.size(), 2u);

    EXPECT_EQ(selector->listForKey(String("table")), tableList.get());
    EXPECT_EQ(selector->listForKey(String("Table")), nullptr);

    // Typing a name chooses it; an empty text chooses nothing.
    selector->setSearchText(String("boost"));
    EXPECT_EQ(selector->currentObject(), maps[1]);
    selector->setSearchText(String());
    EXPECT_FALSE(selector->currentIndex().isValid());
    EXPECT_EQ(announced.back(), nullptr);
}

TEST_F(SelectorTest, ArrowKeysStepThroughTheSortedRows)
{
    // Sorted by name: none, Boost, Fuel, Spark, Trim.
    selector->setObject(maps[2]);
    wxKeyEvent up = key(WXK_UP);
    selector->onTextKey(up);
    EXPECT_EQ(selector->currentObject(), maps[1]);
    selector->setObject(table);
    wxKeyEvent down = key(WXK_DOWN);
    selector->onTextKey(down);
    EXPECT_EQ(selector->currentObject(), table) << "plain Down on the last row stays there";
    selector->setCurrentIndex(ModelIndex());
    selector->onTextKey(down);
    EXPECT_EQ(selector->currentIndex().row(), 0) << "no current row: the first row";

    int activations = 0;
    selector->activated.connect([&] { ++activations; });
    wxKeyEvent enter = key(WXK_RETURN);
    selector->onTextKey(enter);
    EXPECT_EQ(activations, 1);
}

TEST_F(SelectorTest, TheDialogChoosesOneNoneOrSeveral)
{
    std::vector<std::string> titles;
    std::function<void(VdfObjectSelectDialog&)> answer;
    int result = wxID_OK;
    const gw::ModalRunnerHook::Scope runner([&](wxDialog& dialog) {
        titles.push_back(dialog.GetTitle().utf8_string());
        auto* select = dynamic_cast<VdfObjectSelectDialog*>(&dialog);
        EXPECT_NE(select, nullptr);
        if (select && answer)
            answer(*select);
        return result;
    });

    // Alt+Down browses; the current object is selected in the dialog.
    selector->setObject(maps[0]);
    vellora::MetaObject* offered = nullptr;
    answer = [&](VdfObjectSelectDialog& d) { offered = d.selectedObject(); };
    result = wxID_CANCEL;
    wxKeyEvent altDown = key(WXK_DOWN, true);
    selector->onTextKey(altDown);
    EXPECT_EQ(titles, std::vector<std::string>{"Select Object"});
    EXPECT_EQ(offered, maps[0]);
    EXPECT_EQ(selector->currentObject(), maps[0]) << "Cancel changes nothing";
    EXPECT_TRUE(announced.empty());
    EXPECT_EQ(selector->openDialog(), nullptr) << "destroyed before browse returns";

    // "Select &None": no row, a null object announced.
    int choices = 0;
    selector->dialogChosen.connect([&] { ++choices; });
    selector->setDialogTitle(String("Pick Map"));
    answer = [](VdfObjectSelectDialog& d) { d.selectNone(); };
    result = wxID_OK;
    selector->openPopup();
    EXPECT_EQ(titles.back(), "Pick Map");
    EXPECT_FALSE(selector->currentIndex().isValid());
    ASSERT_EQ(announced.size(), 1u);
    EXPECT_EQ(announced[0], nullptr);
    EXPECT_EQ(choices, 1);

    // Several: the first becomes the choice, all go out on the vector signal.
    selector->setMultipleSelection(true);
    std::vector<vellora::MetaObject*> many;
    selector->objectsChosen.connect(
        [&](const std::vector<vellora::MetaObject*>& objects) { many = objects; });
    answer = [&](VdfObjectSelectDialog& d) {
        d.selectObject(nullptr);
        const std::vector<String> names = d.shownNames();
        for (std::size_t row = 0; row < names.size(); ++row)
            if (names[row] == "Fuel" || names[row] == "Spark")
                d.selectRow(int(row), true);
    };
    selector->openPopup();
    ASSERT_EQ(many.size(), 2u);
    EXPECT_EQ(selector->currentObject(), many.front());
    EXPECT_EQ(announced.back(), many.front());
    EXPECT_EQ(choices, 2);
}

TEST_F(SelectorTest, ChoosingResetsTheBytePackUnlessTheDialogChose)
{
    selector->setBytePack(BytePack(1, 4));
    selector->selectObject(maps[1]);
    EXPECT_EQ(selector->bytePack().mask(), 255);
    EXPECT_EQ(selector->bytePack().size(), maps[1]->address().size);

    // The dialog's choice keeps the pack the dialog handed.
    selector->setBytePack(BytePack(1, 4));
    const gw::ModalRunnerHook::Scope runner([&](wxDialog& dialog) {
        static_cast<VdfObjectSelectDialog&>(dialog).selectObject(maps[2]);
        return wxID_OK;
    });
    selector->openPopup();
    EXPECT_EQ(selector->currentObject(), maps[2]);
    EXPECT_EQ(selector->bytePack().mask(), 1);
    EXPECT_EQ(selector->bytePack().size(), 4);
}

TEST_F(SelectorTest, ObjectIdPropertiesAreEditedWithTheSelector)
{
    registerMetaObjectSelector();
    using MapId = TMetaObjectID<vellora::Map>;
    MetaObjectIDPropertyPolicy<vellora::Map> policy;
    policy.candidates = mapList.get();
    policy.definition = &vdf;
    MapId value = MapId::fromObject(maps[2]);
    auto property = makeMetaObjectIDProperty(
        policy, describeProperty("map", "Map"), [&value] { return value; },
        [&value](const MapId& id) { value = id; });
    wxWindow* editor = property->createEditor(nullptr, frame);
    auto* shownSelector = dynamic_cast<MetaObjectSelector*>(editor);
    ASSERT_NE(shownSelector, nullptr);
    EXPECT_EQ(shownSelector->currentObject(), maps[2]);
    EXPECT_EQ(shownSelector->textField()->text(), "Fuel");

    shownSelector->setSearchText(String("Spark"));
    EXPECT_EQ(value.object(), maps[0]);
    EXPECT_EQ(shownSelector->textField()->text(), "Spark") << "the choice stays shown";

    // The same selector serves the next edit.
    EXPECT_EQ(property->createEditor(nullptr, frame), editor);
    installMetaObjectIdEditor({});
}

// The control with a chosen object, light and dark, 100 % and 150 %.
TEST(MetaObjectSelectorPictures, ChosenObjectLightDarkAndScaled)
{
    if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG))
        wxImage::AddHandler(new wxPNGHandler);
    struct Shot
    {
        const char* name;
        int theme;
        int scale;
    };
    for (const Shot& shot :
         {Shot{"object-selector-light-100", 0, 100}, Shot{"object-selector-dark-100", 1, 100},
          Shot{"object-selector-light-150", 0, 150}, Shot{"object-selector-dark-150", 1, 150}}) {
        SCOPED_TRACE(shot.name);
        gw::ProgramGraphicsScope graphics;
        korr::testing::ThemeScope theme(shot.theme);
        korr::testing::DisplayScale scale(shot.scale);
        vellora::Vdf vdf;
        vellora::Map* map = vdf.createMap();
        map->setName(String("Ignition Advance Main"));
        RCPtr<VdfObjectModel<vellora::Map>> list(new VdfObjectModel<vellora::Map>(&vdf));
        auto* frame = new wxFrame(nullptr, wxID_ANY, "selector", wxPoint(0, 0),
                                  wxSize(260 * shot.scale / 100, 60 * shot.scale / 100));
        auto* panel = new wxPanel(frame);
        auto* selector = new MetaObjectSelector(panel);
        selector->setList(list.get());
        selector->setObject(map);
        auto* sizer = new wxBoxSizer(wxVERTICAL);
        sizer->Add(selector, 0, wxEXPAND | wxALL, 8);
        panel->SetSizer(sizer);
        frame->Show();
        panel->SetSize(frame->GetClientSize());
        panel->Layout();
        korr::testing::pumpEvents();
        EXPECT_EQ(selector->textField()->text(), "Ignition Advance Main");
        EXPECT_GE(selector->GetSize().GetHeight(),
                  selector->textField()->GetBestSize().GetHeight());
        wxBitmap bitmap;
        gw::renderWindowToBitmap(panel, bitmap, 24);
        ASSERT_TRUE(bitmap.IsOk());
        EXPECT_TRUE(bitmap.ConvertToImage().SaveFile(
            korr::testing::screenshotPath(std::string(shot.name) + ".png").string(),
            wxBITMAP_TYPE_PNG));
        delete frame;
        korr::testing::pumpEvents();
    }
}

} // namespace korr::meta_object_selector_test
