// The notes pads over a real session: their own text travels with the
// layout, the calibration's notes with the calibration, and the one
// calibration notes panel moves to whoever asks for it.
#include "app/workspace/panels/NotesView.h"

#include "app/views/testsupport/ViewLayoutText.h"
#include "app/workspace/panels/tests/PanelsFixture.h"
#include "gui/graphics/Icon.h"
#include "gui/widgets/RichTextEdit.h"

#include <gtest/gtest.h>
#include <optional>

namespace panelstest {

using korr::String;
using txcore::CalibrationNotesPanel;
using txcore::NotesView;

class NotesViewTest : public PanelsTest
{
protected:
    vellora::Calibration* calibration() { return vellora::fileCalibration(*ecu->calibration()); }
    NotesView* makeNotes(bool editCalibration)
    {
        auto* view = dynamic_cast<NotesView*>(
            korr::ViewRegistry::instance().makeView(String("NotesView"), frame));
        EXPECT_NE(view, nullptr);
        view->setSession(session.get());
        view->setEditCalibrationNotes(editCalibration);
        return view;
    }
    void type(txcore::NotesViewBase& view, const char* text)
    {
        view.editor()->SetInsertionPointEnd();
        view.editor()->WriteText(text);
    }
};

TEST_F(NotesViewTest, OwnTextLeavesTheCalibrationAloneAndComesBackWithTheLayout)
{
    calibration()->setNotes(String("calibration notes"));
    mediator->setModified(false);
    NotesView* view = makeNotes(false);
    EXPECT_EQ(view->text(), String()) << "its own text, not the calibration's";
    type(*view, "my own pad");
    EXPECT_EQ(calibration()->notes(), String("calibration notes"));
    EXPECT_FALSE(mediator->isModified());

    const String layout = txcore::testing::writeViewLayout(view, session.get(), frame);
    view->Destroy();
    auto* again = dynamic_cast<NotesView*>(
        txcore::testing::readViewLayout(layout, session.get(), frame));
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->text(), String("my own pad"));
    EXPECT_FALSE(again->editCalibrationNotes());
}

TEST_F(NotesViewTest, CalibrationModeFollowsTheCalibrationAndStoresWhatIsTyped)
{
    calibration()->setNotes(String("first"));
    mediator->setModified(false);
    NotesView* view = makeNotes(true);
    EXPECT_EQ(view->text(), String("first"));
    EXPECT_FALSE(mediator->isModified()) << "loading writes nothing back";

    type(*view, " and more");
    EXPECT_EQ(calibration()->notes(), String("first and more"));
    EXPECT_TRUE(mediator->isModified());

    // Another calibration replaces the text with its notes.
    auto other = std::make_shared<vellora::Calibration>(*vdf);
    other->setNotes(String("second"));
    mediator->setModified(false);
    ecu->attachCalibration(other);
    EXPECT_EQ(view->text(), String("second"));
    // A change of the bound notes replaces the text, without writing back.
    other->setNotes(String("changed elsewhere"));
    EXPECT_EQ(view->text(), String("changed elsewhere"));
    EXPECT_FALSE(mediator->isModified());

    // Off: empty, and typing stores nothing; on again: the current notes,
    // followed as before.
    view->setEditCalibrationNotes(false);
    EXPECT_EQ(view->text(), String());
    type(*view, "pad text");
    EXPECT_EQ(other->notes(), String("changed elsewhere"));
    view->setEditCalibrationNotes(true);
    EXPECT_EQ(view->text(), String("changed elsewhere"));
    other->setNotes(String("latest"));
    EXPECT_EQ(view->text(), String("latest"));

    // The layout's copy of the text never overwrites the calibration's.
    const String layout = txcore::testing::writeViewLayout(view, session.get(), frame);
    other->setNotes(String("newer still"));
    wxWindow* again = txcore::testing::readViewLayout(layout, session.get(), frame);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(static_cast<NotesView*>(again)->text(), String("newer still"));
    EXPECT_EQ(other->notes(), String("newer still"));

    // Scripts see the pad as a "Notes" object: its text set is stored as
    // typed text is.
    struct Context : txcore::IViewScriptContext
    {
        txcore::IViewScriptTemplate* viewTemplate() override { return nullptr; }
        txcore::IViewScriptTemplate* kindTemplate(txcore::ViewScriptKind kind) override
        {
            asked = kind;
            return nullptr;
        }
        std::optional<txcore::ViewScriptKind> asked;
    } context;
    auto* scripted = static_cast<NotesView*>(again);
    scripted->scriptTemplate(context);
    EXPECT_TRUE(context.asked == txcore::ViewScriptKind::Notes);
    txcore::INotesScriptView& script = *scripted;
    script.setScriptText(String("from a script"));
    EXPECT_EQ(script.scriptText(), String("from a script"));
    EXPECT_EQ(other->notes(), String("from a script"));
}

TEST_F(NotesViewTest, WithoutCalibrationThePadStaysEmptyAndStoresNothing)
{
    ecu->attachCalibration(nullptr);
    NotesView* view = makeNotes(true);
    type(*view, "lost");
    EXPECT_EQ(view->boundCalibration(), nullptr);
    EXPECT_FALSE(mediator->isModified());
    // A calibration attached later binds the pad.
    auto later = std::make_shared<vellora::Calibration>(*vdf);
    later->setNotes(String("attached"));
    ecu->attachCalibration(later);
    EXPECT_EQ(view->text(), String("attached"));
}

TEST_F(NotesViewTest, TheFontNeverFallsBelowTheUsersMinimum)
{
    struct Case
    {
        double size;
        double minimum;
        double expected;
    };
    const Case cases[] = {{10, 12, 12}, {14, 12, 14}, {10, 0, 10}};
    NotesView* view = makeNotes(false);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.size << " min " << c.minimum);
        settings.setFontMinPtSize(c.minimum);
        view->setFontSize(c.size);
        EXPECT_DOUBLE_EQ(view->effectiveFontSize(), c.expected);
        EXPECT_NEAR(view->editor()->GetFont().GetFractionalPointSize(), c.expected, 0.01);
    }
}

TEST_F(NotesViewTest, OneCalibrationNotesPanelMovesToTheParentThatAsks)
{
    auto* other = new wxFrame(frame, wxID_ANY, "other");
    korr::ViewRegistry& views = korr::ViewRegistry::instance();
    wxWindow* first = views.makeView(String("CalibrationNotesPanel"), frame);
    wxWindow* second = views.makeView(String("calibrationnotespanel"), other);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first, second);
    EXPECT_EQ(first->GetParent(), other);
    auto* panel = dynamic_cast<CalibrationNotesPanel*>(first);
    ASSERT_NE(panel, nullptr);
    EXPECT_TRUE(panel->editCalibrationNotes());
    EXPECT_EQ(panel->icon().name(), String("notes.png"));
    EXPECT_NE(views.makeView(String("NotesView"), frame), views.makeView(String("NotesView"), frame));

    wxWeakRef<wxWindow> gone(first);
    panel->Destroy();
    korr::testing::pumpEvents();
    ASSERT_FALSE(gone);
    wxWindow* made = views.makeView(String("CalibrationNotesPanel"), frame);
    ASSERT_NE(made, nullptr) << "a new panel after the old one died";
    EXPECT_EQ(made->GetParent(), frame);
}

} // namespace panelstest
