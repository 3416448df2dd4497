// The image view's base: where the image is drawn, the pickers' filter and
// style, loading a file, and its window events.
#include "app/dashboard/BitmapPanelBase.h"

#include "app/views/ViewRegistry.h"
#include "gui/graphics/SvgDocument.h"
#include "gui/graphics/testsupport/DisplayScale.h"
#include "gui/graphics/testsupport/Settle.h"
#include "gui/widgets/WindowSnapshot.h"
#include "gui/widgets/testsupport/ThemeScope.h"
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

// A file named ".svg" (in any case) is a vector picture, drawn at the size
// asked on the background; a text the reader refuses leaves no picture.
TEST_F(BitmapPanelTest, ReadsAndDrawsAnSvgPicture)
{
    const char* red = R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 20 10">)"
                      R"(<rect x="0" y="0" width="10" height="10" fill="#ff0000"/></svg>)";
    korr::testing::writeFile(dir / "half.SVG", red);
    panel->setImageFile(korr::testing::pathText(dir / "half.SVG"));
    ASSERT_NE(panel->svg(), nullptr);
    EXPECT_FALSE(panel->image().IsOk());
    EXPECT_EQ(panel->pictureSize(), wxSize(20, 10));

    const wxImage drawn = panel->renderPicture(wxSize(40, 20), *wxWHITE).ConvertToImage();
    ASSERT_EQ(drawn.GetSize(), wxSize(40, 20));
    EXPECT_EQ(drawn.GetRed(5, 10), 255);
    EXPECT_EQ(drawn.GetGreen(5, 10), 0) << "the rectangle's half";
    EXPECT_EQ(drawn.GetGreen(35, 10), 255) << "the background's half";
    EXPECT_FALSE(panel->renderPicture(wxSize(0, 20), *wxWHITE).IsOk());
    korr::testing::pumpEvents();

    korr::testing::writeFile(dir / "broken.svg", "<svg><rect width='");
    panel->setImageFile(korr::testing::pathText(dir / "broken.svg"));
    EXPECT_EQ(panel->svg(), nullptr);
    EXPECT_EQ(panel->pictureSize(), wxSize());
    panel->setImageFile(writePng());
    EXPECT_EQ(panel->svg(), nullptr);
    EXPECT_EQ(panel->pictureSize(), wxSize(4, 2));
}

// A vector picture in the image view, for a reviewer: light and dark
// theme, 100 % and 150 %.
TEST(BitmapPanelPictures, AnSvgPictureInTheView)
{
    if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG))
        wxImage::AddHandler(new wxPNGHandler);
    korr::testing::TempDir dir;
    korr::testing::writeFile(dir / "gauge.svg",
                             R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 100 60">)"
                             R"(<rect x="2" y="2" width="96" height="56" rx="8" fill="#2060c0"/>)"
                             R"(<circle cx="30" cy="30" r="18" fill="#f0c020"/>)"
                             R"(<path d="M 55 45 L 70 15 L 85 45 Z" fill="#e03030"/></svg>)");
    struct Shot
    {
        const char* name;
        int theme;
        int scale;
    };
    for (const Shot& shot : {Shot{"light-100", 0, 100}, Shot{"dark-100", 1, 100},
                             Shot{"light-150", 0, 150}, Shot{"dark-150", 1, 150}}) {
        SCOPED_TRACE(shot.name);
        korr::testing::ThemeScope theme(shot.theme);
        korr::testing::DisplayScale scale(shot.scale);
        auto* frame = new wxFrame(nullptr, wxID_ANY, "image", wxPoint(0, 0),
                                  wxSize(shot.scale * 3, shot.scale * 3 / 2));
        auto* view = new txcore::BitmapView(frame);
        frame->Show();
        view->setImageFile(korr::testing::pathText(dir / "gauge.svg"));
        korr::testing::settle();
        wxBitmap bitmap;
        korr::gui::wx::renderWindowToBitmap(view, bitmap, 24);
        ASSERT_TRUE(bitmap.IsOk());
        EXPECT_TRUE(bitmap.ConvertToImage().SaveFile(
            korr::testing::screenshotPath(std::string("image-view-svg-") + shot.name + ".png")
                .string(),
            wxBITMAP_TYPE_PNG));
        delete frame;
        korr::testing::pumpEvents();
    }
}

TEST_F(BitmapPanelTest, TheImageViewIsRegisteredByItsKind)
{
    txcore::registerBitmapView();
    wxWindow* made = korr::ViewRegistry::instance().makeView(String("bitmapview"), frame);
    ASSERT_NE(dynamic_cast<txcore::BitmapView*>(made), nullptr);
    EXPECT_EQ(made->GetName(), "BitmapView");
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
