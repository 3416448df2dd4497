// Pictures of the property editors of two objects whose values differ, for a
// reviewer: the number, enumeration and knob edits empty with their hint, the
// check box undetermined, in the light and the dark theme at 100 % and 150 %.
#include "app/value_editors/EditorControls.h"

#include "core/models/properties/BooleanPolicies.h"
#include "core/models/properties/ChoicePolicies.h"
#include "core/models/properties/NumberPolicies.h"
#include "core/models/properties/Property.h"
#include "gui/graphics/AppGraphics.h"
#include "gui/graphics/DcDpi.h"
#include "gui/graphics/testsupport/DisplayScale.h"
#include "gui/graphics/testsupport/GuiTestSupport.h"
#include "gui/graphics/testsupport/Settle.h"
#include "gui/widgets/WindowSnapshot.h"
#include "gui/widgets/testsupport/ThemeScope.h"
#include "testing/TestSupport.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>
#include <wx/frame.h>
#include <wx/image.h>
#include <wx/sizer.h>

using namespace korr;
namespace gw = korr::gui::wx;

namespace editor_controls_pictures_test {

enum class Mode
{
    Off = 0,
    Auto = 1,
};

// Lives in the namespace of Mode so that an unqualified call with the registry finds it by
// argument-dependent lookup.
void registerEnum(EnumRegistry<Mode>& registry)
{
    registry.add(Mode::Off, "Off");
    registry.add(Mode::Auto, "Auto");
}

// Two properties of one kind over two values, and the multi-property of both.
template <class Policy, class T>
struct Pair
{
    // The getters and setters made here refer to the members a and b, so a Pair must stay where it
    // was built: a copy's properties would still reach the first object's values.
    Pair(Policy policy, T first, T second) : a(first), b(second)
    {
        pa = make(policy, a);
        pb = make(policy, b);
        Property* both[] = {pa.get(), pb.get()};
        multi = pa->makeMulti(both, 2);
    }
    static auto make(const Policy& policy, T& value)
    {
        return makeProperty(
            policy, describeProperty("value", "Differing"), [&value] { return value; },
            [&value](const T& v) { value = v; });
    }

    T a;
    T b;
    // The property type contains the types of make's lambdas, which cannot be written out, so
    // decltype names it. Both properties come from the same make and thus share one type.
    decltype(make(std::declval<Policy>(), std::declval<T&>())) pa, pb;
    // Declared last, so it is released before the two properties it combines.
    RefCountedGuardedPtr<Property> multi;
};

TEST(EditorControlsPicturesTest, EditorsOfObjectsThatDiffer)
{
    // Saving as PNG needs this handler. It is added just when absent, since another test in the
    // same process may have registered it; wxImage takes ownership of the new one.
    if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG))
        wxImage::AddHandler(new wxPNGHandler);
    gw::ProgramGraphicsScope graphics;
    // Must be in place before the first createEditor call, because the properties get their
    // controls through the installed factory.
    EditorControlsInstall controls;
    // A range of 0.1 to 1.0 makes this property open a knob; the default policy used for the
    // numbers has no range and opens a plain number edit.
    RealPropertyPolicy ranged;
    ranged.minimum = 0.1;
    ranged.span = 0.9;
    ranged.decimals = 2;
    Pair<RealPropertyPolicy, double> numbers(RealPropertyPolicy(), 1.0, 2.0);
    Pair<RealPropertyPolicy, double> knobs(ranged, 0.2, 0.8);
    Pair<EnumPolicy<Mode>, Mode> modes(EnumPolicy<Mode>(), Mode::Off, Mode::Auto);
    Pair<BoolPropertyPolicy, bool> checks(BoolPropertyPolicy(), true, false);

    struct Shot
    {
        const char* name;
        int theme;
        int scale;
    };
    for (const Shot& shot : {Shot{"light-100", 0, 100}, Shot{"dark-100", 1, 100},
                             Shot{"light-150", 0, 150}, Shot{"dark-150", 1, 150}}) {
        SCOPED_TRACE(shot.name);
        // Theme and scale are set before the frame is created, so its windows are built under
        // them. The frame is deleted at the end of the pass, before either scope ends.
        korr::testing::ThemeScope theme(shot.theme);
        korr::testing::DisplayScale scale(shot.scale);
        auto* frame = new wxFrame(nullptr, wxID_ANY, "editors", wxPoint(40, 40), wxSize(100, 60));
        auto* sizer = new wxBoxSizer(wxVERTICAL);
        EditorRequest request;
        request.parent = frame;
        std::vector<wxWindow*> editors;
        for (Property* p : {numbers.multi.get(), knobs.multi.get(), modes.multi.get(),
                            checks.multi.get()}) {
            wxWindow* editor = p->createEditor(request);
            ASSERT_NE(editor, nullptr);
            sizer->Add(editor, 0, wxEXPAND | wxALL, frame->FromDIP(4));
            editors.push_back(editor);
        }
        // The width of 180 follows the display scale; -1 leaves the height to the editors.
        sizer->SetMinSize(wxSize(gw::scaleByDpiValue(frame, 180), -1));
        frame->SetSizer(sizer);
        frame->SetClientSize(sizer->ComputeFittingClientSize(frame));
        frame->Show();
        korr::testing::settle(3);

        wxImage image;
        // A capture may not succeed at once, so it is repeated, with events handled in between,
        // until it yields a valid image.
        ASSERT_TRUE(korr::testing::pumpUntil([&] {
            wxYield();
            image = gw::captureScreen(frame->GetScreenRect());
            return image.IsOk();
        }));
        EXPECT_TRUE(image.SaveFile(
            korr::testing::screenshotPath(std::string("editors-differing-") + shot.name + ".png")
                .string(),
            wxBITMAP_TYPE_PNG));
        // The hints and the check box's label read on their ground.
        const wxPoint origin = frame->GetScreenPosition();
        for (wxWindow* editor : editors) {
            // The picture starts at the frame's corner, so screen positions are made relative to
            // it: an editor at (60, 90) in a frame at (40, 40) is looked up at (20, 50). Deflate
            // leaves two pixels at each edge out of the check.
            wxRect area(editor->GetScreenPosition() - origin, editor->GetSize());
            EXPECT_TRUE(korr::testing::readsOnItsGround(image, area.Deflate(2), 3.0))
                << editor->GetClassInfo()->GetClassName();
        }
        delete frame;
        korr::testing::pumpEvents();
    }
    // Opening, showing and destroying the editors in all four passes must have written nothing
    // back.
    EXPECT_EQ(numbers.a, 1.0);
    EXPECT_EQ(numbers.b, 2.0);
    EXPECT_EQ(knobs.a, 0.2);
    EXPECT_EQ(knobs.b, 0.8);
    EXPECT_EQ(modes.a, Mode::Off);
    EXPECT_EQ(modes.b, Mode::Auto);
}

} // namespace editor_controls_pictures_test
