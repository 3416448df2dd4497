// The editor of object-id properties over a stand-in selector window: the
// kept selector, the handler of the current edit only, the search text of a
// missing value, and a new selector once the kept one's window is gone.
#include "app/value_editors/MetaObjectIdEditor.h"

#include "app/calmodel/VdfObjectModel.h"
#include "ecu/definition/Vdf.h"
#include "ecu/objects/Map.h"
#include "ecu/objects/Parameter.h"
#include "testing/TestSupport.h"

#include <gtest/gtest.h>
#include <stdexcept>
#include <vector>
#include <wx/frame.h>
#include <wx/panel.h>

using namespace korr;

namespace meta_object_id_editor_test {

using MapId = TMetaObjectID<vellora::Map>;

// Both the window and the selector interface, so one pointer serves as the returned editor and as
// the record of what the editor code handed over.
class FakeSelector : public wxPanel, public IMetaObjectIdSelector
{
public:
    explicit FakeSelector(wxWindow* parent) : wxPanel(parent) {}
    wxWindow* window() override { return this; }
    void setCandidates(AbstractMetaObjectListModel* list) override { candidates = list; }
    void setCurrentObject(vellora::MetaObject* object) override { current = object; }
    void setSearchText(const String& text) override { search = text; }
    const Signal<vellora::MetaObject*>& objectChosen() override { return chosen; }

    AbstractMetaObjectListModel* candidates = nullptr;
    vellora::MetaObject* current = nullptr;
    // Starts with a text the editor would not set, so a test can tell a search text set to empty
    // from one not set at all.
    String search = "unset";
    // Emitting this from a test stands for the user picking an object.
    Signal<vellora::MetaObject*> chosen;
};

struct MetaObjectIdEditorTest : ::testing::Test
{
    MetaObjectIdEditorTest()
    {
        fuel = vdf.createMap();
        fuel->setName("Fuel");
        spark = vdf.createMap();
        spark->setName("Spark");
        list = new VdfObjectModel<vellora::Map>(&vdf);
        // The fixture's own `list` reference keeps the model alive for as long as the policy
        // points to it.
        policy.candidates = list.get();
        policy.definition = &vdf;
        frame = new wxFrame(nullptr, wxID_ANY, "ids");
        first = new wxPanel(frame);
        second = new wxPanel(frame);
        // Each call adds to `made`, so its size shows whether an edit built a new selector or
        // reused the kept one.
        installMetaObjectIdEditor([this](wxWindow* parent) {
            made.push_back(new FakeSelector(parent));
            return made.back();
        });
    }
    ~MetaObjectIdEditorTest() override
    {
        // The installed maker captures this fixture. It is taken out before the fixture goes, or
        // the next edit would call into a destroyed object.
        installMetaObjectIdEditor({});
        delete frame;
    }
    // Getter and setter refer to the caller's id, so the id must outlive the property. In return a
    // test sees a choice directly in its own variable.
    auto property(MapId& value)
    {
        return makeMetaObjectIDProperty(policy, describeProperty("map", "Map"),
                                        [&value] { return value; },
                                        [&value](const MapId& id) { value = id; });
    }

    vellora::Vdf vdf;
    vellora::Map* fuel = nullptr;
    vellora::Map* spark = nullptr;
    RCPtr<VdfObjectModel<vellora::Map>> list;
    MetaObjectIDPropertyPolicy<vellora::Map> policy;
    wxFrame* frame = nullptr;
    wxPanel* first = nullptr;
    wxPanel* second = nullptr;
    std::vector<FakeSelector*> made;
};

TEST_F(MetaObjectIdEditorTest, TheKeptSelectorServesTheCurrentEditOnly)
{
    MapId a = MapId::fromObject(fuel);
    MapId b;
    // An empty id must still be resolved, since asking whether it is missing throws before that.
    b.resolve(&vdf);
    auto pa = property(a);
    auto pb = property(b); // shares the policy's record

    // The first edit makes the selector, under the parent given here, and fills in candidates,
    // current object and search text.
    wxWindow* editor = pa->createEditor(nullptr, first);
    ASSERT_EQ(made.size(), 1u);
    EXPECT_EQ(editor, made[0]);
    EXPECT_EQ(made[0]->candidates, list.get());
    EXPECT_EQ(made[0]->current, fuel);
    EXPECT_EQ(made[0]->search, "");

    // The second property's edit reuses it under its own parent.
    EXPECT_EQ(pb->createEditor(nullptr, second), made[0]);
    EXPECT_EQ(made.size(), 1u);
    // A kept selector must move to the new parent, or it would appear inside the page of the
    // earlier edit.
    EXPECT_EQ(made[0]->GetParent(), second);
    // The second id is empty, so the first edit's object has to be cleared and not left showing.
    EXPECT_EQ(made[0]->current, nullptr);

    // Something to clear: the choice that follows must empty the search text.
    made[0]->search = "typed";
    // Both properties have used this one selector. If the first handler were still connected, the
    // choice would overwrite `a` too.
    made[0]->chosen.emit(spark);
    EXPECT_EQ(b.object(), spark);
    EXPECT_EQ(a.object(), fuel) << "the first edit's handler was disconnected";
    EXPECT_EQ(made[0]->search, "");

    // An object of another class counts as none.
    vellora::Parameter* parameter = vdf.createParameter();
    // The setter gets an empty id, so the earlier choice of Spark is replaced. Empty differs from
    // missing, which means a name without its object.
    made[0]->chosen.emit(parameter);
    EXPECT_TRUE(b.isEmpty());
    EXPECT_FALSE(b.isMissing());

    // The window gone, the next edit makes a new selector.
    made[0]->Destroy();
    // Lets the destruction finish before the next edit. The pointer in made[0] must not be used
    // after this.
    korr::testing::runPendingCalls();
    // The editor first: the operands of a comparison may be read in either order.
    wxWindow* next = pa->createEditor(nullptr, first);
    ASSERT_EQ(made.size(), 2u);
    EXPECT_EQ(next, made[1]);
    // The new selector is filled in from scratch, here with the Fuel map that `a` has held
    // throughout.
    EXPECT_EQ(made[1]->current, fuel);
}

TEST_F(MetaObjectIdEditorTest, SearchTextOfAMissingValue)
{
    MapId gone;
    gone.setName("Gone");
    auto p = property(gone);
    // Never resolved: the editor lets the id's error through.
    try {
        p->createEditor(nullptr, first);
        // Reached only when nothing was thrown, which is a failure in itself.
        FAIL();
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "TMetaObjectID::isMissing() called before resolve()");
    }
    // The definition has only Fuel and Spark, so the lookup finds nothing. The id keeps its name
    // and now counts as missing.
    gone.resolve(&vdf);
    ASSERT_TRUE(gone.isMissing());
    FakeSelector* selector = dynamic_cast<FakeSelector*>(p->createEditor(nullptr, first));
    ASSERT_NE(selector, nullptr);
    // The lost name becomes the search text, which gives the user a start for finding a
    // replacement, while no object is marked as current.
    EXPECT_EQ(selector->search, "Gone");
    EXPECT_EQ(selector->current, nullptr);
    EXPECT_EQ(p->valueText(), "Gone");
}

TEST_F(MetaObjectIdEditorTest, NoEditorWithoutMakerListOrParent)
{
    MapId id = MapId::fromObject(fuel);
    auto p = property(id);
    EXPECT_EQ(p->createEditor(nullptr, nullptr), nullptr);
    // A policy left at its defaults has no candidates, so there would be nothing to choose from
    // and no editor is made.
    MetaObjectIDPropertyPolicy<vellora::Map> bare;
    auto loose = makeMetaObjectIDProperty(bare, describeProperty("map", "Map"),
                                          [&id] { return id; }, [&id](const MapId& v) { id = v; });
    EXPECT_EQ(loose->createEditor(nullptr, first), nullptr);
    // The maker is removed after the property was built. It must therefore be looked up at each
    // edit and not kept by the property.
    installMetaObjectIdEditor({});
    EXPECT_EQ(p->createEditor(nullptr, first), nullptr);
    // All three refusals come before the maker is called, so no selector was built and left
    // without an owner.
    EXPECT_TRUE(made.empty());
}

} // namespace meta_object_id_editor_test
