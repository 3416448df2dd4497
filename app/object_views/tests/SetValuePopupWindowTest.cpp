// The set-value pop-up over the real map model of MapFixture.h: its
// description of the sites, the value written to every selected site as one
// undo step, the placement by the cell, and closing on Enter, Escape and a
// click outside.
#include "app/object_views/SetValuePopupWindow.h"

#include "app/calmodel/testsupport/MapFixture.h"
#include "gui/graphics/testsupport/Settle.h"
#include "gui/widgets/TextEdit.h"
#include "gui/widgets/WindowSnapshot.h"
#include "gui/widgets/testsupport/ThemeScope.h"
#include "testing/TestSupport.h"

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/frame.h>
#include <wx/image.h>

using namespace korr;
using korr::editors_test::MapFixture;

namespace set_value_popup_test {

TEST(SetValuePopupWindow, DescribesOneSiteARectangleOrSeveralSites)
{
    MapFixture f;
    IMetaObjectModel* model = f.mapModel.get();
    // Axis 0 runs along the columns and axis 1 along the rows: column 3 reads 30 and row 2 reads
    // 200. The column's line comes first, although the call takes the row first.
    const String site = String(model->getAxisName(0) + ": 30\n" + model->getAxisName(1) + ": 200");
    EXPECT_EQ(SetValuePopupWindow::describeSite(model, 2, 3), site);
    EXPECT_EQ(SetValuePopupWindow::describeSelection(model, ModelSelection(ModelIndex(2, 3))),
              site);
    // The rectangle from its top-left to its bottom-right corner, whichever
    // end is the anchor.
    const ModelSelection rectangle(ModelIndex(2, 1), ModelIndex(0, 3));
    // The corners (2, 1) and (0, 3) are sorted for rows and columns separately, which gives from
    // (0, 1) to (2, 3); neither of these is a corner that was passed in.
    EXPECT_EQ(SetValuePopupWindow::describeSelection(model, rectangle),
              "From:\n" + SetValuePopupWindow::describeSite(model, 0, 1) + "\n\nTo:\n" +
                  SetValuePopupWindow::describeSite(model, 2, 3));
    ModelSelection unset;
    // Two sites on a diagonal do not fill the rectangle around them, so naming its corners would
    // claim sites that are not selected.
    unset.add(ModelIndex(0, 0));
    unset.add(ModelIndex(1, 1));
    EXPECT_EQ(SetValuePopupWindow::describeSelection(model, unset), String("{Multiple Sites}"));
    EXPECT_EQ(SetValuePopupWindow::describeSelection(model, ModelSelection()), String());
    // A table names its one axis only.
    EXPECT_EQ(SetValuePopupWindow::describeSite(f.tableModel.get(), 0, 2),
              String(f.tableModel->getAxisName(0) + ": 20"));
    // Without a model: the column and row numbers.
    EXPECT_EQ(SetValuePopupWindow::describeSite(nullptr, 7, 3), String("X: 3, Y: 7"));
}

TEST(SetValuePopupWindow, PlacesItselfByTheCellInsideTheArea)
{
    const wxRect area(0, 0, 1000, 800);
    const wxSize size(200, 100);
    struct Case
    {
        const char* what;
        wxRect cell;
        wxPoint expected;
    };
    // Worked through for a 200 by 100 window: the first cell's centre is x = 430, so the left edge
    // is 330 and the top is the cell's bottom, 320. In the second, 770 + 100 passes 800, so it
    // goes above at 750 - 100 = 650. In the third neither fits, so it stands at 100 + 60 = 160,
    // centred at 375 - 50 = 325. In the fourth 960 + 200 passes 1000, so it moves left to 700. The
    // last two centre at -90 and 895 and are held at 0 and 800.
    const Case cases[] = {
        {"below, centred", {400, 300, 60, 20}, {330, 320}},
        {"above when no room below", {400, 750, 60, 20}, {330, 650}},
        {"right when too tall for both", {100, 0, 60, 750}, {160, 325}},
        {"left at the right edge", {900, 0, 60, 750}, {700, 325}},
        {"held inside at the left", {0, 300, 20, 20}, {0, 320}},
        {"held inside at the right", {990, 300, 10, 20}, {800, 320}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(SetValuePopupWindow::placement(c.cell, size, area), c.expected);
    }
}

struct PopupFixture : ::testing::Test
{
    PopupFixture()
    {
        frame = new wxFrame(nullptr, wxID_ANY, "popup", wxPoint(40, 40), wxSize(400, 300));
        frame->Show();
        selection.resize(4, 3);
        // Both corners are included, so the selected sites are (0, 1), (0, 2), (1, 1) and (1, 2),
        // and (0, 0) stays outside.
        selection.selectRange(ModelIndex(0, 1), ModelIndex(1, 2));
    }
    ~PopupFixture() override
    {
        // wxWidgets deletes objects scheduled for destruction during idle processing, so pop-ups
        // that have closed go first, while their parent frame still exists.
        if (wxTheApp)
            wxTheApp->ProcessIdle();
        delete frame;
    }
    // The frame is the parent and owns the pop-up, so the returned pointer must not be deleted by
    // the test, nor used after an idle pass that follows closing.
    SetValuePopupWindow* open(const String& text)
    {
        auto* popup = new SetValuePopupWindow(frame, frame, f.mapModel.get(), selection, text,
                                              "Set site value(s)");
        // The cell is given in screen coordinates, and the place is set before the pop-up is
        // shown.
        popup->placeNear(wxRect(frame->ClientToScreen(wxPoint(10, 10)), wxSize(40, 20)));
        popup->popup();
        return popup;
    }
    double cell(int row, int column)
    {
        return f.mapModel->getScaled(f.mapModel->makeIndex(row, column), nullptr).toDouble();
    }
    // Declared first and so destroyed last: the destructor deletes the frame, and with it an open
    // pop-up that was given the model's pointer, before the model goes.
    MapFixture f;
    wxFrame* frame;
    SiteSelection selection;
};

TEST_F(PopupFixture, EnterWritesEverySelectedSiteAsOneUndoStep)
{
    SetValuePopupWindow* popup = open("5");
    EXPECT_EQ(String(popup->edit()->GetValue()), String("5"));
    // The insertion point is behind the 5, so further typing extends the text and does not go in
    // front of it.
    EXPECT_EQ(popup->edit()->GetInsertionPoint(), 1);
    EXPECT_EQ(String(popup->GetTitle()), String("Set site value(s)"));
    EXPECT_TRUE(popup->description().startsWith("From:"));
    const int steps = f.history.rowCount();
    popup->edit()->ChangeValue("42");
    popup->apply();
    // The pop-up only marks itself as closing and is destroyed later, which is why it can still be
    // asked here.
    EXPECT_TRUE(popup->isClosing());
    for (auto [r, c] : {std::pair{0, 1}, {0, 2}, {1, 1}, {1, 2}})
        EXPECT_EQ(cell(r, c), 42.0) << r << "," << c;
    EXPECT_EQ(cell(0, 0), 0.0);
    // Four sites were written but the history grew by one row, so the single undo below has to
    // bring all four back to 0.
    EXPECT_EQ(f.history.rowCount(), steps + 1);
    f.history.undo();
    for (auto [r, c] : {std::pair{0, 1}, {0, 2}, {1, 1}, {1, 2}})
        EXPECT_EQ(cell(r, c), 0.0) << r << "," << c;
}

TEST_F(PopupFixture, EnterOnAnEmptyEditWritesNothing)
{
    // An empty text is no value: the pop-up closes as usual but leaves no undo step, not even an
    // empty one.
    SetValuePopupWindow* popup = open("");
    const int steps = f.history.rowCount();
    popup->apply();
    EXPECT_TRUE(popup->isClosing());
    EXPECT_EQ(f.history.rowCount(), steps);
}

TEST_F(PopupFixture, AClickInsideKeepsItOpenOneOutsideAndEscapeClose)
{
    SetValuePopupWindow* popup = open("1");
    wxMouseEvent inside(wxEVT_LEFT_DOWN);
    inside.SetEventObject(popup->edit());
    inside.SetPosition(wxPoint(2, 2));
    popup->edit()->GetEventHandler()->ProcessEvent(inside);
    EXPECT_FALSE(popup->isClosing());

    // The right button counts as well as the left one, and the click is sent to the frame, not to
    // the pop-up.
    wxMouseEvent outside(wxEVT_RIGHT_DOWN);
    outside.SetEventObject(frame);
    // The point lies 30 pixels beyond the pop-up's bottom right corner. It is converted because
    // the position of a mouse event is relative to the window that receives it.
    outside.SetPosition(
        frame->ScreenToClient(popup->GetScreenRect().GetBottomRight() + wxPoint(30, 30)));
    frame->GetEventHandler()->ProcessEvent(outside);
    EXPECT_TRUE(popup->isClosing());
    wxTheApp->ProcessIdle();

    SetValuePopupWindow* second = open("2");
    wxKeyEvent escape(wxEVT_KEY_DOWN);
    escape.m_keyCode = WXK_ESCAPE;
    escape.SetEventObject(second->edit());
    second->edit()->GetEventHandler()->ProcessEvent(escape);
    EXPECT_TRUE(second->isClosing());
    // This site is selected and the edits held 1 and 2, so the 0 shows that neither way of closing
    // wrote its text.
    EXPECT_EQ(cell(0, 1), 0.0);
}

// Keys that still reach the owner (the pop-up has not got the keyboard
// yet) are typed into the edit in order, and pass no handler of the owner;
// the edit's selection of its text on focus is dropped before a key.
TEST_F(PopupFixture, KeysReachingTheOwnerAreTypedIntoTheEdit)
{
    int ownerKeys = 0;
    // The handlers are bound to the owner before the pop-up opens; a count above 0 means that a
    // key got past the pop-up.
    frame->Bind(wxEVT_KEY_DOWN, [&](wxKeyEvent&) { ++ownerKeys; });
    frame->Bind(wxEVT_CHAR, [&](wxKeyEvent&) { ++ownerKeys; });
    SetValuePopupWindow* popup = open("4");
    // What the native edit does when it takes the focus.
    popup->edit()->SelectAll();
    // The result is that of ProcessEvent: true when a handler took the event, false when nobody
    // did or it was skipped.
    const auto send = [&](wxWindow* target, wxEventType type, int code) {
        wxKeyEvent key(type);
        key.m_keyCode = code;
        key.m_uniChar = code;
        key.SetEventObject(target);
        return target->GetEventHandler()->ProcessEvent(key);
    };
    struct Step
    {
        int code;
        const char* text;
    };
    // Starting from 4, the keys give 42, 427, back to 42, then 421. If the selection made by
    // SelectAll were still there, the first digit would replace the 4 and leave just 2.
    const Step steps[] = {{'2', "42"}, {'7', "427"}, {WXK_BACK, "42"}, {'1', "421"}};
    for (const Step& step : steps) {
        SCOPED_TRACE(step.text);
        // The key-down has to stay unhandled, because wxWidgets makes no character event from a
        // key-down that was handled; the text is entered on the character event, which is then
        // consumed.
        EXPECT_FALSE(send(frame, wxEVT_KEY_DOWN, step.code));
        EXPECT_TRUE(send(frame, wxEVT_CHAR, step.code));
        EXPECT_EQ(String(popup->edit()->GetValue()), String(step.text));
    }
    EXPECT_EQ(ownerKeys, 0);
    // A key at the edit itself finds the focus selection gone.
    popup->edit()->SelectAll();
    send(popup->edit(), wxEVT_KEY_DOWN, '5');
    long from = 0;
    long to = 0;
    popup->edit()->GetSelection(&from, &to);
    // Equal ends mean that nothing is selected, and the insertion point is at the end of the text,
    // so the next character is appended.
    EXPECT_EQ(from, to);
    EXPECT_EQ(to, popup->edit()->GetLastPosition());
    // Enter at the owner writes the text.
    popup->edit()->ChangeValue("42");
    EXPECT_TRUE(send(frame, wxEVT_CHAR, WXK_RETURN));
    EXPECT_TRUE(popup->isClosing());
    EXPECT_EQ(cell(0, 1), 42.0);
    EXPECT_EQ(ownerKeys, 0);
}

} // namespace set_value_popup_test

namespace set_value_popup_test {

TEST_F(PopupFixture, Screenshots)
{
    if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG))
        wxImage::AddHandler(new wxPNGHandler);
    for (int theme : {0, 1}) {
        korr::testing::ThemeScope scope(theme);
        selection.clear();
        // A single site replaces the fixture's rectangle, so the pictures show the description of
        // one site.
        selection.select(ModelIndex(1, 2));
        SetValuePopupWindow* popup = open("5");
        korr::testing::settle();
        wxBitmap bitmap;
        gui::wx::renderWindowToBitmap(popup, bitmap);
        const auto path = korr::testing::screenshotPath(theme ? "set_value_popup_dark.png"
                                                              : "set_value_popup_light.png");
        EXPECT_TRUE(bitmap.ConvertToImage().SaveFile(path.string(), wxBITMAP_TYPE_PNG));
        // Closed and settled before the theme scope ends, so the next round starts without a
        // pop-up of the previous theme.
        popup->close();
        korr::testing::settle();
    }
}

} // namespace set_value_popup_test
