// The tachometer view over the real session: its title, the configuration
// dialog opened once, the foreground alone redrawn for a new value, no
// repaint while hidden and the pending value on show, its size and its
// stored form through the view registry.
#include "app/dashboard/gauges/TachoView.h"
#include "app/dashboard/gauges/TachoConfigDialog.h"

#include "app/docking/DockButton.h"
#include "app/docking/model/DockedWindowInfo.h"
#include "app/session/Session.h"
#include "app/session/testsupport/SessionFixture.h"
#include "app/views/ViewRegistry.h"
#include "app/views/testsupport/ViewTestSupport.h"
#include "core/foundation/archivexml/ArchiveXml.h"
#include "core/models/properties/PropertyModel.h"
#include "ecu/memory/DataListenerRegistry.h"
#include "ecu/objects/Parameter.h"
#include "ecu/transactions/Ecu.h"
#include "gui/graphics/AppGraphics.h"
#include "gui/graphics/DcDpi.h"
#include "gui/graphics/PresetGradients.h"
#include "gui/widgets/Menu.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/dcmemory.h>
#include <wx/frame.h>

namespace tacho_view_test {

using korr::String;
using txcore::TachoView;

// Fixture that binds a real session to a view in a shown frame and paints by hand. The session
// comes from the base class, the view and frame are raw pointers, and each test starts with a view
// that has already been painted once.
class TachoViewTest : public sessiontest::SessionTest
{
protected:
    void SetUp() override
    {
        // The base class must be set up first, since the session and the vdf used below come from
        // it.
        SessionTest::SetUp();
        korr::gui::wx::addPresetGradients();
        session = makeSession();
        frame = new wxFrame(nullptr, wxID_ANY, "tacho", wxPoint(40, 40), wxSize(300, 300));
        view = new TachoView(frame);
        frame->Show();
        view->setSession(session.get());
        // This first paint uses up the initial dirty state, so tests can read the draw counters as
        // a baseline straight away.
        paint();
    }
    void TearDown() override
    {
        // The frame deletes its child view too. This has to happen before the base tears down,
        // because the view was given a plain pointer to the session.
        delete frame;
        SessionTest::TearDown();
    }
    vellora::Parameter* trim() { return vdf->findParameter(String("trim")); }
    // What a paint event does, on a bitmap of the view's size.
    void paint()
    {
        // Queued size and show events are handled first, so the client size read next is the
        // settled one.
        korr::testing::pumpEvents();
        const wxSize size = view->GetClientSize();
        // A bitmap with a zero side is invalid and could not be drawn on, so each side is at least
        // one pixel.
        wxBitmap target(std::max(size.x, 1), std::max(size.y, 1), 24);
        wxMemoryDC dc(target);
        view->canvas().paint(dc, false);
    }
    // A reading of the parameter, told at the next tick.
    void newValue()
    {
        // The counter is raised before it is used, so the first reading is 1, the second 2, and
        // two successive calls never send the same byte.
        const std::uint8_t byte = ++reading;
        vellora::DataListenerRecord record;
        record.address = trim()->baseAddress();
        record.size = 1;
        // The record only points at the local byte. It stays valid here because both handler calls
        // are made before this function returns.
        record.data = &byte;
        view->handler().onLiveData(record, 0, 0);
        view->handler().onTick();
    }
    // GoogleTest builds a new fixture for each test, so the readings start again from 0.
    std::uint8_t reading = 0;

    korr::gui::wx::ProgramGraphicsScope graphics;
    wxFrame* frame = nullptr;
    TachoView* view = nullptr;
};

TEST_F(TachoViewTest, TheTitleIsTheInputsNameAndTheDialIsRedrawnForIt)
{
    EXPECT_EQ(view->GetName(), "TachoView");
    EXPECT_EQ(view->defaultTitle(), String("Tacho"));
    EXPECT_GE(view->renderer().backgroundDraws(), 1);
    const int before = view->renderer().backgroundDraws();
    view->setInputObject(trim());
    EXPECT_EQ(view->defaultTitle(), String("trim"));
    EXPECT_EQ(view->input().object(), trim());
    paint();
    EXPECT_GT(view->renderer().backgroundDraws(), before);
    txcore::ViewObjectList objects;
    view->collectObjects(objects);
    ASSERT_EQ(objects.size(), 1u);
    EXPECT_EQ(objects[0], trim());
}

TEST_F(TachoViewTest, AValueRedrawsTheForegroundOnly)
{
    view->setInputObject(trim());
    paint();
    view->handler().onTick(); // the binding itself
    paint();
    // Both counters are taken after the binding has been ticked and painted. The differences below
    // therefore belong to the single new value.
    const int background = view->renderer().backgroundDraws();
    const int foreground = view->renderer().foregroundDraws();
    newValue();
    // Checked before the paint, while the flags still show what the value alone marked. The
    // counters after the paint confirm it.
    EXPECT_FALSE(view->canvas().isBackgroundDirty());
    paint();
    EXPECT_EQ(view->renderer().foregroundDraws(), foreground + 1);
    EXPECT_EQ(view->renderer().backgroundDraws(), background);

    // A renderer change redraws the dial.
    view->renderer().setMultiplier(0.01);
    paint();
    EXPECT_EQ(view->renderer().backgroundDraws(), background + 1);
}

TEST_F(TachoViewTest, AHiddenViewIsNotRepaintedAndGetsThePendingValueOnShow)
{
    view->setInputObject(trim());
    view->handler().onTick();
    paint();
    view->Show(false);
    EXPECT_FALSE(view->handler().isShown());
    // The baseline is taken while hidden, so the single extra draw at the end can come only from
    // the value sent in between.
    const int foreground = view->renderer().foregroundDraws();
    newValue();
    EXPECT_FALSE(view->canvas().isTopDirty()) << "a hidden view is not repainted";
    // newValue() has already ticked once, so a tick on a hidden view must keep the value pending
    // and not use it up.
    EXPECT_TRUE(view->handler().isPending());
    view->Show(true);
    // Showing the window is followed by a tick, which is what delivers the pending value and marks
    // the top layer dirty.
    view->handler().onTick();
    EXPECT_TRUE(view->canvas().isTopDirty());
    EXPECT_FALSE(view->canvas().isBackgroundDirty());
    paint();
    EXPECT_EQ(view->renderer().foregroundDraws(), foreground + 1);
}

TEST_F(TachoViewTest, ConfiguringTwiceShowsOneDialogAndReloadsIt)
{
    auto tab = korr::makeRC<txcore::DockedWindowInfo>();
    // The view adds its buttons to the tab information it is handed. The test relies on their
    // order: there are two, and the one at index 1 opens the configuration.
    view->setDockedWindow(nullptr, tab.get());
    ASSERT_EQ(tab->buttons.size(), 2u);
    auto* button = dynamic_cast<txcore::DockButton*>(tab->buttons[1].get());
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->tooltip(), String("Configure..."));
    // The button gets a rectangle by hand, as no tab bar lays it out here. The release point (4,
    // 4) lies inside its 16 x 16 pixels, so press and release make a click.
    button->setRect(wxRect(0, 0, 16, 16));
    button->press();
    button->release(wxPoint(4, 4));
    txcore::TachoConfigDialog* dialog = view->configDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(dialog->IsShown());
    // The dialog must be modeless, otherwise the click would not return and the second configure()
    // could not be reached while it is open.
    EXPECT_FALSE(dialog->IsModal());
    // Opening does not count as a refresh. The counter goes from 0 to 1 with the second
    // configure() and to 2 with the renderer change.
    EXPECT_EQ(dialog->refreshes(), 0);

    view->configure();
    EXPECT_EQ(view->configDialog(), dialog);
    EXPECT_EQ(dialog->refreshes(), 1);
    // A renderer change reloads the open dialog.
    view->renderer().setInnerLabel(String("rpm"));
    EXPECT_EQ(dialog->refreshes(), 2);

    dialog->Close();
    // wxWidgets deletes a destroyed top-level window during idle processing and not at once, so
    // idle handling has to run before the view is asked for its dialog again.
    wxTheApp->ProcessIdle();
    korr::testing::pumpEvents();
    EXPECT_EQ(view->configDialog(), nullptr);
    // After the close the view must build a new dialog and not hold on to the old pointer.
    view->configure();
    EXPECT_NE(view->configDialog(), nullptr);
}

TEST_F(TachoViewTest, TheContextMenuOffersTheConfiguration)
{
    korr::gui::wx::MenuPopup menu;
    view->addContextMenuItems(menu, txcore::MenuStyle(), nullptr);
    // Stays -1 when no label matches, which the assertion after the loop turns into a stop before
    // the position is used as an index.
    int position = -1;
    for (std::size_t i = 0; i < menu.GetMenuItemCount(); ++i)
        if (String(menu.FindItemByPosition(i)->GetItemLabelText()) == String("Configure Gauge..."))
            position = int(i);
    ASSERT_GE(position, 0);
    EXPECT_EQ(String(menu.FindItemByPosition(position)->GetHelp()), String("Configure the view."));
    // The entry must not be the last one, or the lookup of the separator behind it would go past
    // the end of the menu.
    ASSERT_LT(std::size_t(position + 1), menu.GetMenuItemCount());
    EXPECT_TRUE(menu.FindItemByPosition(position + 1)->IsSeparator());
}

TEST_F(TachoViewTest, ItsBestSizeIsScaled)
{
    EXPECT_EQ(view->GetBestSize(), korr::gui::wx::scaleByDpi(view, 250, 250));
}

// The tachometer's own two properties lead its settings, with their texts;
// the rest of its settings come from the renderer.
TEST_F(TachoViewTest, ItsPropertyTable)
{
    korr::PropertyModel model;
    view->defineProperties(model);
    // Direct children of the root are collected in order, with category headings left out, so
    // neighbours in this list are neighbouring settings.
    std::vector<const korr::Property*> rows;
    for (const auto& node : model.root()->children)
        if (node->property && !node->property->isCategory())
            rows.push_back(node->property.get());
    struct Row
    {
        const char* key;
        const char* label;
        const char* description;
    };
    const Row expected[] = {
        {"parameter", "Input Value", "The input value that will be displayed by the tacho."},
        {"update_rate", "Update Rate", "Rate at which the input value is requested from the ECU."},
    };
    // The search finds "parameter" by its id. The loop below then moves on one row at a time, so
    // "update_rate" has to be the very next one.
    auto first = std::find_if(rows.begin(), rows.end(), [](const korr::Property* p) {
        return p->id() == String("parameter");
    });
    ASSERT_NE(first, rows.end());
    for (const Row& row : expected) {
        SCOPED_TRACE(row.key);
        ASSERT_NE(first, rows.end());
        EXPECT_EQ((*first)->id(), String(row.key));
        EXPECT_EQ((*first)->name(), String(row.label));
        EXPECT_EQ((*first)->hint(), String(row.description));
        ++first;
    }
}

// What the renderer counts as a change marks the tabs' layout as changed
// (so that the frame asks whether to store it); the same maximum does not.
TEST_F(TachoViewTest, ARendererChangeMarksTheLayout)
{
    txcore::testing::FakeHost host;
    auto* hosted = new txcore::testing::ServicesFrame(txcore::testing::hostServices(host), "host");
    auto* tacho = new TachoView(hosted);
    tacho->renderer().setMaximum(vellora::Var::ofDouble(8000));
    tacho->renderer().setMultiplier(0.001);
    // The two setters above bring the renderer to known values. Their own notifications are
    // dropped here so that counting starts at 0.
    host.layoutModifiedCount = 0;
    tacho->renderer().setMaximum(vellora::Var::ofDouble(8000));
    // The same maximum with the same type is no change. Below, repeating the multiplier does count
    // (1), and so does 8000 as an integer in place of a double (2), although the number is equal.
    EXPECT_EQ(host.layoutModifiedCount, 0);
    tacho->renderer().setMultiplier(0.001);
    EXPECT_EQ(host.layoutModifiedCount, 1);
    tacho->renderer().setMaximum(vellora::Var::ofInt32(8000));
    EXPECT_EQ(host.layoutModifiedCount, 2);
    // Deleted while the host still exists, since the host is a local that the frame's services
    // were made from.
    delete hosted;
}

TEST_F(TachoViewTest, ItsSettingsSurviveTheLayout)
{
    txcore::registerDashboardViews();
    txcore::registerDashboardViews(); // once is enough
    view->setInputObject(trim());
    view->renderer().setMultiplier(0.001);
    view->renderer().setMaximum(vellora::Var::ofDouble(9000));
    view->renderer().style().setReal(txcore::TachoSetting::GlossOpacity, 0.0);
    korr::ArchiveXml out(korr::ArchiveWrite);
    {
        // The element is closed when this block ends, which must come before the text is written
        // out.
        korr::ArchiveElement element(L"window", out);
        wxWindow* window = view;
        korr::ViewRegistry::instance().archiveWindow(out, window, frame);
    }
    String xml;
    out.writeToString(xml, false);
    EXPECT_NE(xml.find(String("class=\"TachoView\"")), String::npos) << xml.toUtf8();

    korr::ArchiveXml in(korr::ArchiveRead);
    in.readFromString(xml);
    korr::ArchiveElement element(L"window", in);
    // Starts as null because reading creates the window, whereas writing above was handed an
    // existing one. The new view becomes a child of the frame and is deleted with it.
    wxWindow* window = nullptr;
    korr::ViewRegistry::instance().archiveWindow(in, window, frame);
    auto* copy = dynamic_cast<TachoView*>(window);
    ASSERT_NE(copy, nullptr) << xml.toUtf8();
    // Reading restores the input by name. With the session set, the name "trim" can be resolved to
    // the same parameter object the original view shows.
    copy->setSession(session.get());
    EXPECT_EQ(copy->handler().inputName(), String("trim"));
    EXPECT_EQ(copy->handler().parameter(), trim());
    EXPECT_DOUBLE_EQ(copy->renderer().multiplier(), 0.001);
    EXPECT_DOUBLE_EQ(copy->renderer().maximum().toDouble(), 9000);
    EXPECT_DOUBLE_EQ(copy->renderer().style().real(txcore::TachoSetting::GlossOpacity), 0.0);
}

} // namespace tacho_view_test
