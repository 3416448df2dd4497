// The toolkit's editor controls (knob edits, text fields, combos) in a
// property form that scrolls and is given less width than its rows want:
// every editor lies within the visible width, clear of the scroll bar, in
// the light and the dark theme, at 100 % and 150 %.
#include "app/value_editors/EditorControls.h"

#include "core/models/properties/ChoicePolicies.h"
#include "core/models/properties/NumberPolicies.h"
#include "core/models/properties/Property.h"
#include "core/models/properties/PropertyModel.h"
#include "core/models/properties/TextPolicies.h"
#include "gui/graphics/AppGraphics.h"
#include "gui/graphics/testsupport/DisplayScale.h"
#include "gui/graphics/testsupport/Settle.h"
#include "gui/widgets/WindowSnapshot.h"
#include "gui/widgets/testsupport/ThemeScope.h"
#include "gui/windows/PropertyForm.h"
#include "testing/TestSupport.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>
#include <wx/frame.h>
#include <wx/image.h>

using namespace korr;
namespace gw = korr::gui::wx;

namespace property_form_editors_test {

// Each pass sizes the form three times: narrow for the checks on the editors, wide to see the
// minimum width come back, narrow again for the picture. settle() follows each resize, before
// anything is measured.
TEST(PropertyFormEditorsTest, EditorsStayClearOfTheScrollBarInANarrowForm)
{
    // Asking first avoids a second PNG handler; wxImage owns the handler it is given.
    if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG))
        wxImage::AddHandler(new wxPNGHandler);
    struct Shot
    {
        // Names the pass in the failure trace and in the picture file.
        const char* name;
        // 0 in the light passes, 1 in the dark ones.
        int theme;
        int scale;
    };
    for (const Shot& shot : {Shot{"property-form-narrow-light-100", 0, 100},
                             Shot{"property-form-narrow-dark-100", 1, 100},
                             Shot{"property-form-narrow-light-150", 0, 150},
                             Shot{"property-form-narrow-dark-150", 1, 150}}) {
        SCOPED_TRACE(shot.name);
        // These scopes last for one pass and end in reverse order, after the frame has been
        // deleted at the bottom of the loop.
        gw::ProgramGraphicsScope graphics;
        korr::testing::ThemeScope theme(shot.theme);
        korr::testing::DisplayScale scale(shot.scale);
        EditorControlsInstall controls;
        PropertyModel model;
        // Holds a reference to each property for the whole pass, since the model is handed plain
        // pointers.
        std::vector<RCPtr<Property>> kept;
        // The getters and setters refer to these arrays, which must therefore outlive the form's
        // use of the properties. The index is captured by value, as i changes with the loop.
        double numbers[12] = {};
        String texts[12];
        int modes[12] = {};
        RealPropertyPolicy limited;
        limited.setLimits(0.0, 10.0);
        ChoicePolicy<int> choices;
        choices.choices = {{"Default", 0}, {"Center", 1}};
        for (int i = 0; i < 12; ++i) {
            const std::string id = "Setting " + std::to_string(i + 1);
            const auto description = describeProperty(id.c_str(), id.c_str());
            RCPtr<Property> p;
            // Numbers at 0, 3, 6, 9, texts at 1, 4, 7, 10, choices at 2, 5, 8, 11: four of each
            // kind.
            if (i % 3 == 0)
                p = makeProperty(
                    limited, description, [&numbers, i] { return numbers[i]; },
                    [&numbers, i](double v) { numbers[i] = v; });
            else if (i % 3 == 1)
                p = makeProperty(
                    StringPropertyPolicy(), description, [&texts, i] { return texts[i]; },
                    [&texts, i](const String& v) { texts[i] = v; });
            else
                p = makeProperty(
                    choices, description, [&modes, i] { return modes[i]; },
                    [&modes, i](int v) { modes[i] = v; });
            kept.push_back(p);
            model.addProperty(p.get());
        }
        // Narrower than the form asks for, and too short for its rows.
        auto* frame = new wxFrame(nullptr, wxID_ANY, "form", wxPoint(0, 0),
                                  wxSize(210 * shot.scale / 100, 260 * shot.scale / 100));
        auto* form = new gw::PropertyForm(frame);
        form->setModel(&model);
        frame->Show();
        form->SetSize(frame->GetClientSize());
        korr::testing::settle();
        // The two assertions prove the setup: with a wide form or no scroll bar, the checks on the
        // editors would say nothing.
        ASSERT_LT(form->GetSize().x, form->GetMinSize().x) << "the form is narrow";
        ASSERT_LT(form->GetClientSize().x, form->GetSize().x) << "the scroll bar shows";
        const int visible = form->GetClientSize().x;
        int editors = 0;
        for (const auto& group : form->groups())
            for (const auto& row : group->rows)
                if (wxWindow* editor = row.editor.get()) {
                    ++editors;
                    // GetRight() is the last column inside the rectangle, so it must be below the
                    // visible width: with 190 visible columns, 189 is the last one allowed.
                    EXPECT_LT(editor->GetRect().GetRight(), visible)
                        << "an editor runs on beneath the scroll bar";
                    // An editor squeezed to no width would pass the check above.
                    EXPECT_GT(editor->GetSize().x, 0);
                }
        EXPECT_EQ(editors, 12);
        if (shot.scale == 100) {
            EXPECT_LT(form->editorMinWidth(), gw::PropertyForm::kEditorMinWidth)
                << "the editors gave up width";
        }

        // Given room again, the editors have their ordinary width.
        frame->SetSize(wxSize(420 * shot.scale / 100, 260 * shot.scale / 100));
        form->SetSize(frame->GetClientSize());
        korr::testing::settle();
        EXPECT_EQ(form->editorMinWidth(), gw::PropertyForm::kEditorMinWidth);
        // Narrow again, so that the picture shows the state tested first.
        frame->SetSize(wxSize(210 * shot.scale / 100, 260 * shot.scale / 100));
        form->SetSize(frame->GetClientSize());
        korr::testing::settle();

        wxBitmap bitmap;
        gw::renderWindowToBitmap(frame, bitmap, 24);
        ASSERT_TRUE(bitmap.IsOk());
        EXPECT_TRUE(bitmap.ConvertToImage().SaveFile(
            korr::testing::screenshotPath(std::string(shot.name) + ".png").string(),
            wxBITMAP_TYPE_PNG));
        // The model and the arrays are locals, so the form lets go of the model before they end.
        // The frame is deleted at once, not by a deferred Destroy(), and calls still queued run
        // while the scopes are alive.
        form->setModel(nullptr);
        delete frame;
        korr::testing::runPendingCalls();
    }
}

} // namespace property_form_editors_test
