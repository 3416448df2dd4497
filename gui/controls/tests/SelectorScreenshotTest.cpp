// Screenshots of the selector controls for a reviewer: an item strip with
// selected, hovered and focused cells, and byte selectors of four bytes with
// the outer bytes chosen and of eight with "All Bytes" ticked, at 100 % and
// 150 % (the GUI font scaled with the DPI), in the light and the dark theme
// as the program applies them; every cell's text reads on the cell.
#include "gui/controls/ByteSelector.h"
#include "gui/controls/ItemSelectorStrip.h"
#include "gui/graphics/testsupport/GuiTestSupport.h"
#include "gui/graphics/testsupport/Settle.h"
#include "gui/widgets/ScreenMetrics.h"
#include "gui/widgets/WindowSnapshot.h"
#include "gui/widgets/testsupport/ThemeScope.h"
#include "testing/TestSupport.h"

#include <gtest/gtest.h>
#include <string>
#include <wx/app.h>
#include <wx/frame.h>
#include <wx/panel.h>
#include <wx/sizer.h>

using namespace korr;
using namespace korr::gui::wx;

namespace {

TEST(SelectorScreenshot, StripAndByteSelectors)
{
    wxInitAllImageHandlers();
    for (const int mode : {0, 1})
        for (const int scale : {100, 150}) {
            const std::string look = mode ? "dark" : "light";
            SCOPED_TRACE(look + " " + std::to_string(scale));
            korr::testing::ThemeScope theme(mode);
            korr::testing::FixedDpi dpi(96 * scale / 100);
            const DpiSourceHook::Scope fixedDpi(&dpi);
            auto* frame = new wxFrame(nullptr, wxID_ANY, "selectors", wxPoint(20, 20));
            frame->SetFont(defaultGuiFont().Scaled(scale / 100.0f));
            auto* panel = new wxPanel(frame);
            auto* column = new wxBoxSizer(wxVERTICAL);

            auto* strip = new ItemSelectorStrip(panel);
            std::vector<ItemSelectorStrip::Item> days;
            int value = 0;
            for (const char* day : {"Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"})
                days.emplace_back(String(day), Variant(value++));
            strip->addItems(days);
            strip->selectValues({Variant(0), Variant(2), Variant(3)});
            column->Add(strip, 0, wxALL, 8);

            auto* outer = new ByteSelector(panel);
            outer->setSelection(BytePack(0b1001, 4));
            column->Add(outer, 0, wxALL, 4);
            auto* all = new ByteSelector(panel);
            all->setSize(8);
            column->Add(all, 0, wxALL, 4);

            panel->SetSizer(column);
            column->SetSizeHints(frame);
            frame->Show();
            korr::testing::settle(5);

            // Hovered cell 3 (selected) and cell 5; the keyboard cursor on cell 6.
            strip->SetFocus();
            strip->moveCursor(1);
            strip->moveCursor(5);
            wxMouseEvent motion(wxEVT_MOTION);
            motion.m_x = strip->cellWidth() * 3 + 2;
            motion.m_y = 2;
            strip->GetEventHandler()->ProcessEvent(motion);
            korr::testing::settle(5);

            wxBitmap shot;
            renderWindowToBitmap(panel, shot, 24);
            const wxImage image = shot.ConvertToImage();
            ASSERT_TRUE(image.IsOk());
            image.SaveFile(korr::testing::screenshotPath("selectors-" + look + "-" +
                                                         std::to_string(scale) + ".png")
                               .string(),
                           wxBITMAP_TYPE_PNG);
            // Each day reads on its cell, selected, hovered or under the cursor.
            for (int cell = 0; cell < 7; ++cell) {
                SCOPED_TRACE(cell);
                const wxRect rect(strip->GetPosition() + wxPoint(strip->cellWidth() * cell, 0),
                                  wxSize(strip->cellWidth(), strip->GetClientSize().y));
                EXPECT_TRUE(korr::testing::readsOnItsGround(image, wxRect(rect).Deflate(2)));
            }
            // The byte selectors' labels read on the panel.
            for (ByteSelector* selector : {outer, all})
                EXPECT_TRUE(korr::testing::readsOnItsGround(image, selector->GetRect()));
            EXPECT_EQ(outer->selection(), BytePack(0b1001, 4));
            EXPECT_EQ(all->selection(), BytePack(0xFF, 8));
            frame->Destroy();
            korr::testing::settle(5);
        }
}

} // namespace
