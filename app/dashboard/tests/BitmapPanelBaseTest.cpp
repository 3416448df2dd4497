// The image view's base: where the image is drawn, the pickers' filter and
// style, loading a file, and its window events.
#include "app/dashboard/BitmapPanelBase.h"

#include "gui/windows/ModalLoop.h"
#include "testing/PathText.h"
#include "testing/TestSupport.h"

#include <gtest/gtest.h>
#include <wx/filedlg.h>
#include <wx/frame.h>
#include <wx/tokenzr.h>

namespace bitmap_panel_test {

using korr::String;
using txcore::BitmapPanelBase;

TEST(BitmapPanelGeometry, TheImageFitsCentredWithItsProportions)
{
    struct Case
    {
        wxSize image, client;
        wxRect drawn;
    };
    const Case cases[] = {
        {{100, 50}, {200, 200}, {0, 50, 200, 100}},
        {{50, 100}, {200, 100}, {75, 0, 50, 100}},
        {{10, 10}, {10, 10}, {0, 0, 10, 10}},
        {{0, 10}, {10, 10}, {}},
        {{10, 10}, {0, 0}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.image.x << "x" << c.image.y);
        EXPECT_EQ(txcore::fittedImageRect(c.image, c.client), c.drawn);
    }
}

// Description and patterns alternate; the first entry lists every type.
TEST(BitmapPanelGeometry, TheFilterListsEachTypeAndAllOfThem)
{
    const wxArrayString parts = wxStringTokenize(txcore::imageFileFilter(), "|");
    ASSERT_EQ(parts.size(), 12u);
    EXPECT_EQ(parts[0], "All Image Files");
    EXPECT_EQ(parts[1], "*.svg;*.png;*.jpg;*.jpeg;*.gif;*.bmp");
    EXPECT_EQ(parts[8], "JPEG Files (*.jpg)");
    EXPECT_EQ(parts[9], "*.jpg;*.jpeg");
    EXPECT_EQ(parts[11], "*.png");
    EXPECT_EQ(txcore::kImagePickerStyle, 17);
}

class CountingPanel : public BitmapPanelBase
{
public:
    using BitmapPanelBase::BitmapPanelBase;
    int paints = 0;
    int sizes = 0;

protected:
    void onPaint(wxPaintEvent& event) override
    {
        ++paints;
        BitmapPanelBase::onPaint(event);
    }
    void onSize(wxSizeEvent& event) override
    {
        ++sizes;
        BitmapPanelBase::onSize(event);
    }
};

class BitmapPanelTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG))
            wxImage::AddHandler(new wxPNGHandler);
        frame = new wxFrame(nullptr, wxID_ANY, "image", wxPoint(0, 0), wxSize(200, 150));
        panel = new CountingPanel(frame);
        frame->Show();
        korr::testing::pumpEvents();
    }
    void TearDown() override
    {
        delete frame;
        korr::testing::pumpEvents();
    }
    String writePng()
    {
        wxImage image(4, 2);
        image.SetRGB(wxRect(0, 0, 4, 2), 200, 10, 10);
        const String path = korr::testing::pathText(dir / "red.png");
        EXPECT_TRUE(image.SaveFile(path, wxBITMAP_TYPE_PNG));
        return path;
    }

    korr::testing::TempDir dir;
    wxFrame* frame = nullptr;
    CountingPanel* panel = nullptr;
};

TEST_F(BitmapPanelTest, LoadsAFileAndKeepsNoImageForOneThatDoesNotRead)
{
    panel->setImageFile(writePng());
    ASSERT_TRUE(panel->image().IsOk());
    EXPECT_EQ(panel->image().GetSize(), wxSize(4, 2));
    korr::testing::writeFile(dir / "broken.png", "not a picture");
    panel->setImageFile(korr::testing::pathText(dir / "broken.png"));
    EXPECT_FALSE(panel->image().IsOk());
    EXPECT_EQ(panel->imageFile(), korr::testing::pathText(dir / "broken.png"));
}

TEST_F(BitmapPanelTest, TheSelectorTakesAChosenFileAndACancelChangesNothing)
{
    const String png = writePng();
    String title;
    long style = 0;
    int answer = wxID_CANCEL;
    korr::gui::wx::ModalRunnerHook::Scope runner([&](wxDialog& dialog) {
        auto* files = dynamic_cast<wxFileDialog*>(&dialog);
        if (!files)
            return int(wxID_CANCEL);
        title = files->GetMessage();
        style = files->GetWindowStyle();
        files->SetPath(png);
        return answer;
    });
    EXPECT_FALSE(panel->chooseImage());
    EXPECT_EQ(title, String("Select image"));
    EXPECT_EQ(style & txcore::kImagePickerStyle, txcore::kImagePickerStyle);
    EXPECT_TRUE(panel->imageFile().empty());
    answer = wxID_OK;
    EXPECT_TRUE(panel->chooseImage());
    EXPECT_EQ(panel->imageFile(), png);
    EXPECT_TRUE(panel->image().IsOk());
}

// The window events reach the panel's own (replaceable) operations: a
// resize its size operation; erasing the background draws nothing.
TEST_F(BitmapPanelTest, WindowEventsReachThePanelsOperations)
{
    panel->setImageFile(writePng());
    korr::testing::pumpEvents();
    const int paints = panel->paints;
    wxEraseEvent erase(panel->GetId(), nullptr);
    panel->GetEventHandler()->ProcessEvent(erase);
    EXPECT_EQ(panel->paints, paints);
    const int sizes = panel->sizes;
    wxSizeEvent size(wxSize(120, 80), panel->GetId());
    size.SetEventObject(panel);
    panel->GetEventHandler()->ProcessEvent(size);
    EXPECT_EQ(panel->sizes, sizes + 1);
}

} // namespace bitmap_panel_test
