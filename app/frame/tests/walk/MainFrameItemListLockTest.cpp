// The lock of a channel list on a real main frame connected to the
// in-process simulator: its caption carries the lock button, which locks and
// unlocks the list together with the list's menu item; a locked list asks
// before the frame's Delete removes a row (No keeps it); a locked page takes
// the button away and locks the list. The frame's Copy and Paste carry the
// selected names from one list to another. Pictures of a list's caption
// with its lock button, open and locked, light and dark at 100 and 150 %.
#include "app/docking/DockCaption.h"
#include "app/docking/model/DockedWindow.h"
#include "app/docking/model/DockedWindowInfo.h"
#include "app/frame/AppActions.h"
#include "app/frame/AppMainFrame.h"
#include "app/frame/MainDocumentPanel.h"
#include "app/frame/MainMenus.h"
#include "app/frame/tests/walk/SimulatedFrameTest.h"
#include "app/graphs/CalibrationViews.h"
#include "app/item_lists/ParameterGridModel.h"
#include "app/item_lists/ParameterGridPanel.h"
#include "app/session/Session.h"
#include "app/views/IWorkPage.h"
#include "core/foundation/values/Variant.h"
#include "ecu/definition/Vdf.h"
#include "gui/graphics/testsupport/DisplayScale.h"
#include "gui/graphics/testsupport/Settle.h"
#include "gui/widgets/Action.h"
#include "gui/widgets/Menu.h"
#include "gui/widgets/testsupport/ThemeScope.h"
#include "testing/TestSupport.h"

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/dcmemory.h>
#include <wx/frame.h>
#include <wx/msgdlg.h>
#include <wx/sizer.h>

#include <string>
#include <vector>

namespace mainframeitemlistlocktest {

using korr::String;
namespace gw = korr::gui::wx;

template <class T>
void collect(wxWindow* under, std::vector<T*>& found)
{
    for (wxWindow* child : under->GetChildren()) {
        if (auto* list = dynamic_cast<T*>(child))
            found.push_back(list);
        collect(child, found);
    }
}

class MainFrameItemListLockTest : public walkframe::SimulatedFrameTest
{
protected:
    void SetUp() override
    {
        korr::registerCalibrationViews();
        SimulatedFrameTest::SetUp();
    }
    void run(gw::MenuPopup* menu, const char* action)
    {
        menu->SendEvent(frame->actions()->find(action)->id());
        korr::testing::pumpEvents();
    }
    txcore::IWorkPage* openPage(const char* name)
    {
        txcore::MainDocumentPanel* documents = frame->documentPanel();
        txcore::IWorkPage* page = documents->addWorkPage(String(name));
        documents->selectPage(documents->findPage(korr::Variant(String(name))));
        korr::testing::pumpEvents();
        return page;
    }
    // A new channel list on the current page, from View > Channels.
    txcore::ParameterGridPanel* addChannelList()
    {
        std::vector<txcore::ParameterGridPanel*> before;
        collect(frame, before);
        run(frame->menus().channels, "actions/addChannelList");
        std::vector<txcore::ParameterGridPanel*> after;
        collect(frame, after);
        for (txcore::ParameterGridPanel* list : after)
            if (std::find(before.begin(), before.end(), list) == before.end()) {
                korr::testing::pumpEvents();
                return list;
            }
        return nullptr;
    }
    // The lock button among the caption buttons of the list's tab.
    static txcore::DockButton* captionLock(txcore::ParameterGridPanel& list)
    {
        txcore::DockedWindow* docked = list.dockedWindow();
        txcore::DockedWindowInfo* tab = docked ? docked->tabForView(&list) : nullptr;
        if (!tab)
            return nullptr;
        for (const auto& button : txcore::dockButtonsOf(tab->buttons))
            if (button.get() == list.lockButton())
                return button.get();
        return nullptr;
    }
    static void click(txcore::DockButton& button)
    {
        button.press();
        button.release(button.rect().GetPosition());
    }
    // A command of the frame's Edit menu, for the view with the focus.
    bool edit(const char* id)
    {
        gw::Action* action = frame->actions()->find(id);
        if (!action)
            return false;
        frame->menus().edit->SendEvent(action->id());
        korr::testing::pumpEvents();
        return true;
    }
};

TEST_F(MainFrameItemListLockTest, CaptionButtonMenuAndPageLockTheList)
{
    ASSERT_TRUE(connectByToolBar());
    vellora::Vdf* vdf = frame->session()->vdf();
    vellora::MetaObject* rpm = vdf->findItem(String("RPM"));
    vellora::MetaObject* load = vdf->findItem(String("LOAD"));
    ASSERT_NE(rpm, nullptr);
    ASSERT_NE(load, nullptr);
    txcore::IWorkPage* page = openPage("Lists");
    ASSERT_NE(page, nullptr);
    txcore::ParameterGridPanel* list = addChannelList();
    ASSERT_NE(list, nullptr) << "the channel list opened no view";
    list->addObject(rpm);
    list->addObject(load);

    txcore::DockButton* lock = captionLock(*list);
    ASSERT_NE(lock, nullptr) << "the caption has the lock button";
    EXPECT_EQ(lock->tooltip(), String("Lock / Unlock the list"));
    EXPECT_FALSE(lock->isToggled());
    click(*lock);
    EXPECT_TRUE(list->grid()->isLocked());
    EXPECT_TRUE(lock->isToggled());

    // Locked: the frame's Delete asks, and No keeps the row.
    std::vector<std::string> asked;
    runner.emplace([&](wxDialog& dialog) {
        auto* box = dynamic_cast<wxMessageDialog*>(&dialog);
        asked.push_back(box ? box->GetMessage().utf8_string() : dialog.GetTitle().utf8_string());
        return int(wxID_NO);
    });
    list->SetFocus();
    list->grid()->selectRow(0);
    korr::testing::pumpEvents();
    ASSERT_TRUE(edit("actions/editDelete"));
    EXPECT_EQ(asked, (std::vector<std::string>{"View is locked.  Unlock the view?"}));
    EXPECT_EQ(list->parameterModel()->itemCount(), 2);

    // The menu item unlocks; the button follows.
    gw::MenuPopup menu;
    list->addContextMenuItems(menu, txcore::MenuStyle::View, nullptr);
    const int unlock = menu.FindItem("Unlock");
    ASSERT_NE(unlock, wxNOT_FOUND);
    wxCommandEvent chosen(wxEVT_MENU, unlock);
    menu.ProcessEvent(chosen);
    EXPECT_FALSE(list->grid()->isLocked());
    EXPECT_FALSE(lock->isToggled());

    // Copy and Paste of the frame carry the names to a second list.
    list->SetFocus();
    list->selectAll();
    korr::testing::pumpEvents();
    ASSERT_TRUE(edit("actions/editCopy"));
    txcore::ParameterGridPanel* second = addChannelList();
    ASSERT_NE(second, nullptr);
    second->SetFocus();
    korr::testing::pumpEvents();
    ASSERT_TRUE(edit("actions/editPaste"));
    ASSERT_EQ(second->parameterModel()->itemCount(), 2);
    EXPECT_EQ(second->parameterModel()->itemAt(0), rpm);
    EXPECT_EQ(second->parameterModel()->itemAt(1), load);

    // A locked page: no lock button, and the list is locked with it.
    page->setLayoutLocked(true);
    korr::testing::pumpEvents();
    EXPECT_EQ(captionLock(*list), nullptr);
    EXPECT_EQ(list->lockButton(), nullptr);
    EXPECT_TRUE(list->grid()->isLocked());
    page->setLayoutLocked(false);
    korr::testing::pumpEvents();
    EXPECT_FALSE(list->grid()->isLocked());
    EXPECT_NE(captionLock(*list), nullptr);
}

TEST_F(MainFrameItemListLockTest, PicturesOfTheCaptionWithItsLockButton)
{
    ASSERT_TRUE(connectByToolBar());
    vellora::MetaObject* rpm = frame->session()->vdf()->findItem(String("RPM"));
    ASSERT_NE(rpm, nullptr);
    ASSERT_NE(openPage("Lists"), nullptr);
    txcore::ParameterGridPanel* list = addChannelList();
    ASSERT_NE(list, nullptr);
    list->addObject(rpm);
    ASSERT_NE(captionLock(*list), nullptr);
    for (const int mode : {0, 1})
        for (const int scale : {100, 150})
            for (const bool locked : {false, true}) {
                const std::string look = std::string(mode ? "dark" : "light") + "-" +
                                         std::to_string(scale) + (locked ? "-locked" : "");
                SCOPED_TRACE(look);
                korr::testing::ThemeScope theme(mode);
                korr::testing::DisplayScale display(scale);
                list->grid()->setLocked(locked);
                ASSERT_EQ(list->lockButton()->isToggled(), locked);
                auto* window = new wxFrame(frame, wxID_ANY, "caption", wxPoint(0, 0),
                                           wxSize(260 * scale / 100, 60 * scale / 100));
                auto* caption = new txcore::DockCaption(window, String("Channels"), nullptr);
                caption->setExtraButtons({korr::RCPtr<txcore::DockButton>(list->lockButton())});
                window->Show();
                caption->SetSize(0, 0, window->GetClientSize().x, caption->GetMinSize().y);
                korr::testing::settle();
                wxBitmap bitmap(caption->GetClientSize(), 24);
                {
                    wxMemoryDC dc(bitmap);
                    caption->paintCaption(dc);
                }
                const wxImage shot = bitmap.ConvertToImage();
                ASSERT_TRUE(shot.IsOk());
                shot.SaveFile(
                    korr::testing::screenshotPath("item-list-lock-" + look + ".png").string(),
                    wxBITMAP_TYPE_PNG);
                window->Destroy();
                korr::testing::pumpEvents();
            }
}

} // namespace mainframeitemlistlocktest
