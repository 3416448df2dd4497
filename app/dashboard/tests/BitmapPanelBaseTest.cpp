// The image view's base: where the image is drawn, the pickers' filter and
// style, loading a file, and its window events.
#include "app/dashboard/BitmapPanelBase.h"

#include "app/views/ViewRegistry.h"
#include "core/foundation/archivexml/ArchiveXml.h"
#include "core/foundation/base/Base64.h"
#include "core/models/properties/PropertyModel.h"
#include "gui/graphics/SvgDocument.h"
#include "gui/graphics/testsupport/DisplayScale.h"
#include "gui/graphics/testsupport/Settle.h"
#include "gui/widgets/WindowSnapshot.h"
#include "gui/widgets/testsupport/ThemeScope.h"
#include "gui/windows/AppMessageBox.h"
#include "gui/windows/ModalLoop.h"
#include "testing/PathText.h"
#include "testing/TestSupport.h"

#include <gtest/gtest.h>
#include <wx/filedlg.h>
#include <wx/frame.h>
#include <wx/tokenzr.h>

#include <filesystem>
#include <functional>

namespace bitmap_panel_test {

using korr::String;
using txcore::BitmapPanelBase;

// The drawn size: stretched to the client, keeping the proportions
// (truncated) while the picture's size is known, or the picture's own.
TEST(BitmapPanelGeometry, TheTargetSizeFollowsStretchAndAspectRatio)
{
    struct Case
    {
        wxSize picture, client;
        bool stretch, fixed;
        wxSize target;
    };
    // For 30 x 20 in 100 x 100 the width limits: 100 * 20 / 30 is 66.67, truncated to 66. For 50 x
    // 100 in 200 x 100 the height limits, so the width stays 50. A picture with a zero or negative
    // side has no usable proportions and fills the client even when they are to be kept.
    const Case cases[] = {
        {{100, 50}, {200, 200}, true, true, {200, 100}},
        {{50, 100}, {200, 100}, true, true, {50, 100}},
        {{30, 20}, {100, 100}, true, true, {100, 66}},
        {{30, 20}, {100, 100}, true, false, {100, 100}},
        {{30, 20}, {100, 100}, false, true, {30, 20}},
        {{0, 10}, {100, 100}, true, true, {100, 100}},
        {{-1, -1}, {80, 60}, true, true, {80, 60}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.picture.x << "x" << c.picture.y << " stretch "
                                        << c.stretch << " fixed " << c.fixed);
        EXPECT_EQ(txcore::imageTargetSize(c.picture, c.client, c.stretch, c.fixed), c.target);
    }
}

// A wide view centres a fitted picture horizontally; a picture larger than
// the view shows its centre by default and its top-left part aligned
// left/top.
TEST(BitmapPanelGeometry, TheAlignmentPlacesThePicture)
{
    // The alignment packs two values: bits 0-1 are horizontal and bits 2-3 vertical, each 0 for
    // left or top, 1 for centre and 2 for right or bottom.
    struct Case
    {
        wxSize image, client;
        std::uint8_t alignment;
        wxPoint origin;
    };
    // Centred, a 100 wide image in 300 starts at (300 - 100) / 2 = 100. A 400 wide image in 200
    // starts at (200 - 400) / 2 = -100, so a negative origin cuts off equal parts on both sides.
    // Right aligned, the same image starts at 200 - 400 = -200.
    const Case cases[] = {
        {{100, 100}, {300, 100}, 1 | 4, {100, 0}},     {{100, 100}, {300, 100}, 2 | 8, {200, 0}},
        {{400, 300}, {200, 100}, 1 | 4, {-100, -100}}, {{400, 300}, {200, 100}, 0, {0, 0}},
        {{400, 300}, {200, 100}, 2 | 8, {-200, -200}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.alignment));
        EXPECT_EQ(txcore::alignedImageOrigin(c.image, c.client, c.alignment), c.origin);
    }
}

// Description and patterns alternate; the first entry lists every type.
TEST(BitmapPanelGeometry, TheFilterListsEachTypeAndAllOfThem)
{
    const wxArrayString parts = wxStringTokenize(txcore::imageFileFilter(), "|");
    // Twelve parts are six pairs, with the description at the even index and its pattern at the
    // following odd one. One pattern may hold several extensions separated by semicolons, as the
    // JPEG pair at 8 and 9 does.
    ASSERT_EQ(parts.size(), 12u);
    EXPECT_EQ(parts[0], "All Image Files");
    EXPECT_EQ(parts[1], "*.svg;*.png;*.jpg;*.jpeg;*.gif;*.bmp");
    EXPECT_EQ(parts[8], "JPEG Files (*.jpg)");
    EXPECT_EQ(parts[9], "*.jpg;*.jpeg");
    EXPECT_EQ(parts[11], "*.png");
    EXPECT_EQ(txcore::kImagePickerStyle, 17);
}

// Counts the paint and size events that reach the overridable handlers, then passes them on so
// that the panel still behaves as usual.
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

// Fixture with a counting panel inside a shown frame and a temporary directory for the files. The
// frame owns the panel and any copies made as its children.
class BitmapPanelTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Handlers are global to wxWidgets and outlive a test, so the PNG one is added only when
        // it is not there yet. Without it neither saving nor loading a PNG works.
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
        // Events left over from the deleted frame are handled here and do not run into the next
        // test.
        korr::testing::pumpEvents();
    }
    String writePng()
    {
        // The size of 4 x 2 matters: the SVG test compares it with pictureSize().
        wxImage image(4, 2);
        image.SetRGB(wxRect(0, 0, 4, 2), 200, 10, 10);
        const String path = korr::testing::pathText(dir / "red.png");
        // This has to be an EXPECT, since a GoogleTest ASSERT returns without a value and does not
        // compile in a function that returns one.
        EXPECT_TRUE(image.SaveFile(path, wxBITMAP_TYPE_PNG));
        return path;
    }

    korr::testing::TempDir dir;
    wxFrame* frame = nullptr;
    CountingPanel* panel = nullptr;
};

// Every failed load names the path and the reason, keeps the path and shows
// no picture; an empty path clears the picture without a message.
TEST_F(BitmapPanelTest, LoadingReportsWhatFailedAndKeepsThePath)
{
    // The extension promises a picture but the content is none, which separates the "corrupted"
    // reason from the "not found" one.
    korr::testing::writeFile(dir / "text.png", "not a picture");
    struct Case
    {
        const char* name;
        const char* reason; // null: no message
    };
    const Case cases[] = {
        {"missing.png", "File not found."},
        {"text.png", "File is corrupted or format not supported."},
        {"", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts with a good picture loaded, so that the checks below show it being
        // dropped and not merely never set.
        panel->loadImage(writePng());
        ASSERT_TRUE(panel->image().IsOk());
        // The empty name must stay an empty path. Joined with the directory it would name the
        // directory itself and be a different case.
        const String path = *c.name ? korr::testing::pathText(dir / c.name) : String();
        // Silent mode keeps the message box from blocking the test and lets the text be read back.
        // The last case expects no text, so nothing may be carried over from the failures before
        // it.
        korr::gui::wx::SilentModeScope silent;
        // Clearing with an empty path counts as success, so the result is true exactly where no
        // reason is expected.
        EXPECT_EQ(panel->loadImage(path), c.reason == nullptr);
        EXPECT_FALSE(panel->image().IsOk());
        EXPECT_EQ(panel->svg(), nullptr);
        EXPECT_EQ(panel->imageFilename(), path);
        if (c.reason)
            EXPECT_EQ(korr::lastMessage(), String("Failed to load image\n\n\"") + path +
                                               String("\"\n\n") + String(c.reason));
        else
            EXPECT_TRUE(korr::lastMessage().empty());
    }
}

// Align Y writes bits 2-3 only; each setter lays the picture out again.
TEST_F(BitmapPanelTest, TheSettersKeepTheOtherAlignmentAndLayOutAgain)
{
    // Vertical 2 is stored shifted by two bits as 8, so both together give 2 | 8 = 10. Setting the
    // vertical part back to 0 clears just those bits and leaves the horizontal 2.
    panel->setAlignX(2);
    panel->setAlignY(2);
    EXPECT_EQ(panel->alignX(), 2);
    EXPECT_EQ(panel->alignY(), 2);
    EXPECT_EQ(panel->alignment(), 2 | 8);
    panel->setAlignY(0);
    EXPECT_EQ(panel->alignment(), 2);

    // Each entry is one call that must make the laid-out bitmap stale. A new property that affects
    // the placement belongs in this list too.
    const std::function<void()> setters[] = {
        [&] { panel->setAlignX(1); },          [&] { panel->setAlignY(1); },
        [&] { panel->setStretch(false); },     [&] { panel->setFixedAspectRatio(false); },
        [&] { panel->loadImage(writePng()); },
    };
    // Asking for the scaled bitmap carries out the pending layout, and the assertion proves it.
    // Otherwise the flag could still be set from the previous entry and the check after the call
    // would prove nothing.
    for (const auto& set : setters) {
        (void)panel->scaledBitmap();
        ASSERT_FALSE(panel->layoutPending());
        set();
        EXPECT_TRUE(panel->layoutPending());
    }
}

// A file named ".svg" (in any case) is a vector picture, drawn at the size
// asked on the background; a text the reader refuses leaves no picture and
// is reported.
TEST_F(BitmapPanelTest, ReadsAndDrawsAnSvgPicture)
{
    // The view box is 20 x 10 and the rectangle covers its left 10 units, so the right half shows
    // whatever is behind the drawing.
    const char* red = R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 20 10">)"
                      R"(<rect x="0" y="0" width="10" height="10" fill="#ff0000"/></svg>)";
    korr::testing::writeFile(dir / "half.SVG", red);
    panel->loadImage(korr::testing::pathText(dir / "half.SVG"));
    // The vector and the pixel picture exclude each other: after an SVG is loaded image() is not
    // valid, and after a PNG svg() is null.
    ASSERT_NE(panel->svg(), nullptr);
    EXPECT_FALSE(panel->image().IsOk());
    EXPECT_EQ(panel->pictureSize(), wxSize(20, 10));

    // Drawn at twice its size, the rectangle reaches to x = 20 of 40, so x = 5 is inside and x =
    // 35 outside. The green channel tells them apart, 0 against 255, whereas red is 255 in both.
    const wxImage drawn = panel->renderPicture(wxSize(40, 20), *wxWHITE).ConvertToImage();
    ASSERT_EQ(drawn.GetSize(), wxSize(40, 20));
    EXPECT_EQ(drawn.GetRed(5, 10), 255);
    EXPECT_EQ(drawn.GetGreen(5, 10), 0) << "the rectangle's half";
    EXPECT_EQ(drawn.GetGreen(35, 10), 255) << "the background's half";
    // A size with a zero side gives an invalid bitmap, so a caller has to check the result before
    // using it.
    EXPECT_FALSE(panel->renderPicture(wxSize(0, 20), *wxWHITE).IsOk());
    korr::testing::pumpEvents();

    korr::testing::writeFile(dir / "broken.svg", "<svg><rect width='");
    {
        korr::gui::wx::SilentModeScope silent;
        EXPECT_FALSE(panel->loadImage(korr::testing::pathText(dir / "broken.svg")));
        EXPECT_TRUE(korr::lastMessage().StartsWith("Failed to load image")) << korr::lastMessage();
    }
    // The drawing loaded before must be gone as well; a failed load does not fall back to it.
    EXPECT_EQ(panel->svg(), nullptr);
    EXPECT_EQ(panel->pictureSize(), wxSize());
    panel->loadImage(writePng());
    EXPECT_EQ(panel->svg(), nullptr);
    EXPECT_EQ(panel->pictureSize(), wxSize(4, 2));
}

// A vector picture in the image view, for a reviewer: light and dark
// theme, 100 % and 150 %.
TEST(BitmapPanelPictures, AnSvgPictureInTheView)
{
    // This test does not use the fixture, so it has to see to the PNG handler itself before it
    // saves the pictures.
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
    // Every theme is combined with every scale. The name becomes part of the file name, so it must
    // be unique or one picture would overwrite another.
    for (const Shot& shot : {Shot{"light-100", 0, 100}, Shot{"dark-100", 1, 100},
                             Shot{"light-150", 0, 150}, Shot{"dark-150", 1, 150}}) {
        SCOPED_TRACE(shot.name);
        // Theme and scale are set before the frame is made, so that the windows are created under
        // them. Both scopes end with each pass of the loop.
        korr::testing::ThemeScope theme(shot.theme);
        korr::testing::DisplayScale scale(shot.scale);
        // The window grows with the scale, 300 x 150 at 100 % and 450 x 225 at 150 %, so the
        // pictures show the same layout in more pixels.
        auto* frame = new wxFrame(nullptr, wxID_ANY, "image", wxPoint(0, 0),
                                  wxSize(shot.scale * 3, shot.scale * 3 / 2));
        auto* view = new txcore::BitmapView(frame);
        frame->Show();
        view->loadImage(korr::testing::pathText(dir / "gauge.svg"));
        // The snapshot is taken after the windows have come to rest, or it could catch an
        // unfinished layout.
        korr::testing::settle();
        wxBitmap bitmap;
        korr::gui::wx::renderWindowToBitmap(view, bitmap, 24);
        ASSERT_TRUE(bitmap.IsOk());
        EXPECT_TRUE(bitmap.ConvertToImage().SaveFile(
            korr::testing::screenshotPath(std::string("image-view-svg-") + shot.name + ".png")
                .string(),
            wxBITMAP_TYPE_PNG));
        // Deleted by hand inside the loop, while the theme and scale it was built under still
        // apply.
        delete frame;
        korr::testing::pumpEvents();
    }
}

TEST_F(BitmapPanelTest, TheImageViewIsRegisteredByItsKind)
{
    txcore::registerBitmapView();
    // The registry is asked for the lower-case kind, while the window it makes is named
    // "BitmapView". The frame is the parent and deletes it.
    wxWindow* made = korr::ViewRegistry::instance().makeView(String("bitmapview"), frame);
    ASSERT_NE(dynamic_cast<txcore::BitmapView*>(made), nullptr);
    EXPECT_EQ(made->GetName(), "BitmapView");
}

TEST_F(BitmapPanelTest, TheSelectorTakesAChosenFileAndACancelChangesNothing)
{
    const String png = writePng();
    String title;
    long style = 0;
    // The runner captures this by reference, so changing it later switches the same runner from
    // cancelling to accepting.
    int answer = wxID_CANCEL;
    // Stands in for the modal loop, so no dialog waits for a user. A dialog of another type is
    // cancelled.
    korr::gui::wx::ModalRunnerHook::Scope runner([&](wxDialog& dialog) {
        auto* files = dynamic_cast<wxFileDialog*>(&dialog);
        if (!files)
            return int(wxID_CANCEL);
        title = files->GetMessage();
        style = files->GetWindowStyle();
        // The path is set even when the answer is cancel. The first call thereby shows that the
        // result decides, not the path left in the dialog.
        files->SetPath(png);
        return answer;
    });
    EXPECT_FALSE(panel->chooseImage());
    EXPECT_EQ(title, String("Select image"));
    // Compared through a mask, because the window may carry further style bits besides the
    // requested ones.
    EXPECT_EQ(style & txcore::kImagePickerStyle, txcore::kImagePickerStyle);
    EXPECT_TRUE(panel->imageFilename().empty());
    answer = wxID_OK;
    EXPECT_TRUE(panel->chooseImage());
    EXPECT_EQ(panel->imageFilename(), png);
    EXPECT_TRUE(panel->image().IsOk());
}

// The window events reach the panel's own (replaceable) operations: a
// resize its size operation; erasing the background draws nothing.
TEST_F(BitmapPanelTest, WindowEventsReachThePanelsOperations)
{
    panel->loadImage(writePng());
    // The events caused by showing and loading are handled before the counter is read, so they are
    // not mistaken for an effect of the erase event.
    korr::testing::pumpEvents();
    const int paints = panel->paints;
    // The event carries no device context, and the paint counter must not move when it is handled.
    wxEraseEvent erase(panel->GetId(), nullptr);
    panel->GetEventHandler()->ProcessEvent(erase);
    EXPECT_EQ(panel->paints, paints);
    const int sizes = panel->sizes;
    // ProcessEvent() calls the handler directly and not through the queue, so the counter can be
    // compared right after it and must have risen by exactly one.
    wxSizeEvent size(wxSize(120, 80), panel->GetId());
    size.SetEventObject(panel);
    panel->GetEventHandler()->ProcessEvent(size);
    EXPECT_EQ(panel->sizes, sizes + 1);
}

// ---- the picture in layouts
// ----------------------------------------------------------------------

class BitmapArchiveTest : public BitmapPanelTest
{
protected:
    // Writes one view below a "view" element and returns the text. load() opens an element of the
    // same name, so the two have to be kept alike.
    static String save(BitmapPanelBase& view)
    {
        korr::ArchiveXml out(korr::ArchiveWrite);
        {
            // The inner block closes the element before the text is taken from the archive.
            korr::ArchiveElement root(L"view", out);
            view.serialize(out);
        }
        String xml;
        out.writeToString(xml, false);
        return xml;
    }
    BitmapPanelBase* load(const String& xml)
    {
        // A plain base panel is enough here. It is a child of the frame, so the caller gets a
        // pointer it must not delete.
        auto* copy = new BitmapPanelBase(frame);
        korr::ArchiveXml in(korr::ArchiveRead);
        in.readFromString(xml);
        korr::ArchiveElement root(L"view", in);
        // The same serialize() reads or writes depending on how the archive was opened, so one
        // list of fields serves both directions.
        copy->serialize(in);
        return copy;
    }
    // Pixels that tell each other apart, with alpha.
    static wxImage pattern()
    {
        wxImage image(5, 3);
        // The image has to be given an alpha channel before SetAlpha() may be used on it.
        image.InitAlpha();
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 5; ++x) {
                // The values stay within a byte: red reaches 4 * 50 = 200, green 2 * 80 = 160, and
                // alpha falls to 255 - 4 * 2 * 10 = 175.
                image.SetRGB(x, y, (unsigned char)(x * 50), (unsigned char)(y * 80), 7);
                image.SetAlpha(x, y, (unsigned char)(255 - x * y * 10));
            }
        return image;
    }
};

// The picture is kept as Base64 of PNG and comes back with its size and
// pixels after its file was moved away; the name is then the bare file name.
TEST_F(BitmapArchiveTest, APictureSurvivesWithoutItsFile)
{
    const String path = korr::testing::pathText(dir / "pattern.png");
    ASSERT_TRUE(pattern().SaveFile(path, wxBITMAP_TYPE_PNG));
    ASSERT_TRUE(panel->loadImage(path));
    panel->setStretch(false);
    panel->setFixedAspectRatio(false);
    panel->setAlignX(2);
    panel->setAlignY(0);
    // Saved while the file is still in place, so the layout is written with the picture and its
    // path known.
    const String xml = save(*panel);
    EXPECT_TRUE(xml.Contains("<fixed_aspect>")) << xml;
    EXPECT_TRUE(xml.Contains("<img>")) << xml;
    EXPECT_FALSE(xml.Contains("<svg>")) << xml;

    // The file is moved after saving and before loading, so the pixels compared below can come
    // only from the layout text.
    std::filesystem::rename(dir / "pattern.png", dir / "moved.png");
    BitmapPanelBase* copy = load(xml);
    ASSERT_TRUE(copy->image().IsOk());
    const wxImage original = pattern();
    // Must hold before the loop, which would otherwise read pixels outside a smaller image. PNG is
    // lossless, so exact equality can be asked for.
    ASSERT_EQ(copy->image().GetSize(), original.GetSize());
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x) {
            SCOPED_TRACE(testing::Message() << x << "," << y);
            EXPECT_EQ(copy->image().GetRed(x, y), original.GetRed(x, y));
            EXPECT_EQ(copy->image().GetGreen(x, y), original.GetGreen(x, y));
            ASSERT_TRUE(copy->image().HasAlpha());
            EXPECT_EQ(copy->image().GetAlpha(x, y), original.GetAlpha(x, y));
        }
    EXPECT_EQ(copy->imageFilename(), String("pattern.png"));
    EXPECT_FALSE(copy->stretch());
    EXPECT_FALSE(copy->fixedAspectRatio());
    EXPECT_EQ(copy->alignment(), 2);

    // While the file is where it was, the full path is kept.
    std::filesystem::rename(dir / "moved.png", dir / "pattern.png");
    // The same text gives the bare name while the file is away and the full path once it is back.
    // The choice is therefore made when reading, not when saving.
    EXPECT_EQ(load(xml)->imageFilename(), path);
}

TEST_F(BitmapArchiveTest, AnSvgDrawingIsKeptAsItsText)
{
    const std::string red = R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 20 10">)"
                            R"(<rect width="10" height="10" fill="#ff0000"/></svg>)";
    korr::testing::writeFile(dir / "red.svg", red);
    ASSERT_TRUE(panel->loadImage(korr::testing::pathText(dir / "red.svg")));
    const String xml = save(*panel);
    EXPECT_FALSE(xml.Contains("<img>")) << xml;
    std::filesystem::remove(dir / "red.svg");
    BitmapPanelBase* copy = load(xml);
    ASSERT_NE(copy->svg(), nullptr);
    // The text must come back unchanged, quotes and angle brackets included, although it was
    // stored inside another XML document.
    EXPECT_EQ(copy->svgText(), red);
    EXPECT_EQ(copy->pictureSize(), wxSize(20, 10));

    // A drawing that does not parse is no picture, and no message.
    String broken = xml;
    // The last argument limits the replacement to the first match. It puts a stray quote into the
    // drawing's attribute, so the drawing no longer parses.
    broken.Replace("viewBox", "viewBox='", false);
    korr::gui::wx::SilentModeScope silent;
    // Unlike loadImage(), which reports a drawing it cannot read, restoring a layout stays silent
    // and just leaves the view without one.
    EXPECT_EQ(load(broken)->svg(), nullptr);
    EXPECT_TRUE(korr::lastMessage().empty());
}

// What a layout's "img" may hold: a named one, an empty or broken "data",
// and a PNG whose header claims more pixels than are decoded: none of them
// gives a picture, and the view paints its background.
TEST_F(BitmapArchiveTest, ALayoutsPictureThatDoesNotReadLeavesTheBackground)
{
    const String good = String::fromUtf8(txcore::encodePictureData(pattern()));
    // A PNG header of 10000 x 10000 pixels, the rest missing.
    std::string huge("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR", 16);
    // Writes width and height with the highest byte first, as PNG stores them. 10000 is 0x2710, so
    // each becomes the bytes 00 00 27 10.
    for (std::uint32_t v : {10000u, 10000u})
        for (int shift = 24; shift >= 0; shift -= 8)
            huge.push_back(char((v >> shift) & 0xff));
    // The length is given explicitly, as for the first 16 bytes, because the literal holds zero
    // bytes and would otherwise be cut off at the first of them.
    huge.append("\x08\x06\0\0\0", 5);
    struct Case
    {
        const char* what;
        String img;
        bool picture;
    };
    // The first row is the control: it shows that the same data reads well without a name, so the
    // named row fails because of its attribute alone.
    const Case cases[] = {
        {"good", String("<img><data>") + good + String("</data></img>"), true},
        {"named", String("<img name=\"x.png\"><data>") + good + String("</data></img>"), false},
        {"empty", String("<img><data></data></img>"), false},
        {"not base64", String("<img><data>#!*</data></img>"), false},
        {"not png",
         String("<img><data>") + String::fromUtf8(korr::encodeBase64("GIF89a", 6)) +
             String("</data></img>"),
         false},
        {"too large",
         String("<img><data>") + String::fromUtf8(korr::encodeBase64(huge.data(), huge.size())) +
             String("</data></img>"),
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        BitmapPanelBase* copy = load(String("<view>") + c.img + String("</view>"));
        EXPECT_EQ(copy->image().IsOk(), c.picture);
        // A colour with a red part of 0x10 is set, which the pixel check below looks for in the
        // middle of the 40 x 30 view.
        copy->backgroundColour() = korr::gui::wx::SmartColour(String("#102030"));
        copy->SetSize(wxSize(40, 30));
        // The layout is marked stale so that the snapshot is worked out for the new size.
        copy->invalidateLayout();
        wxBitmap shot;
        korr::gui::wx::renderWindowToBitmap(copy, shot, 24);
        ASSERT_TRUE(shot.IsOk());
        const wxImage drawn = shot.ConvertToImage();
        if (!c.picture) {
            EXPECT_EQ(drawn.GetRed(20, 15), 0x10);
        }
    }
    std::uint32_t width = 0, height = 0;
    // The dimensions can be read from this header alone. The refusal that follows is thus due to
    // the claimed 100 million pixels, as its reason says, and not to an unreadable header.
    ASSERT_TRUE(txcore::pngDimensions(huge, width, height));
    EXPECT_EQ(width, 10000u);
    String why;
    EXPECT_FALSE(
        txcore::decodePictureData(korr::encodeBase64(huge.data(), huge.size()), &why).IsOk());
    EXPECT_TRUE(why.Contains("too large")) << why;
}

// ---- properties and drops
// ------------------------------------------------------------------------

TEST_F(BitmapPanelTest, TheAlignmentChoicesReadTheirLabelsExactly)
{
    auto model = panel->propertyModel();
    const auto find = [&](const char* id) -> korr::Property* {
        // The lambda receives itself as its first argument in order to recurse. Categories are
        // never returned but are searched, so a property is found at any depth; null means there
        // is none.
        const auto walk = [&](const auto& self, const korr::PropertyNode& node) -> korr::Property* {
            for (const auto& child : node.children) {
                korr::Property* p = child->property.get();
                if (p && !p->isCategory() && p->id() == String(id))
                    return p;
                if (korr::Property* found = self(self, *child))
                    return found;
            }
            return nullptr;
        };
        return walk(walk, *model->root());
    };
    korr::Property* alignX = find("align_x");
    korr::Property* alignY = find("align_y");
    ASSERT_NE(alignX, nullptr);
    ASSERT_NE(alignY, nullptr);
    // A new panel is centred horizontally, that is alignX() is 1.
    EXPECT_EQ(alignX->valueText(), String("Center"));
    struct Case
    {
        const char* text;
        int value;
    };
    for (const Case& c : {Case{"Right", 2}, Case{"Middle", 0}, Case{"center", 0}, Case{"Center", 1},
                          Case{"Left", 0}}) {
        SCOPED_TRACE(c.text);
        // Starting from 2 shows that an unknown label resets the value to 0 and does not leave it
        // alone. "center" is such a label, since the comparison heeds upper and lower case.
        panel->setAlignX(2);
        alignX->setValueText(String(c.text));
        EXPECT_EQ(panel->alignX(), c.value);
    }
    alignY->setValueText(String("Bottom"));
    EXPECT_EQ(panel->alignY(), 2);
    EXPECT_EQ(alignY->value().toString(), String("Bottom"));
    // The label is accepted as a value too, not just as typed text, and goes through to the panel
    // in the same way.
    alignY->setValue(korr::Variant(String("Top")));
    EXPECT_EQ(panel->alignY(), 0);
    EXPECT_NE(find("background_colour"), nullptr);
    EXPECT_NE(find("image"), nullptr);
    EXPECT_NE(find("fixed_aspect_ratio"), nullptr);
}

TEST_F(BitmapPanelTest, DroppingSeveralFilesLoadsTheFirst)
{
    // The second file exists as well, so it is the order in the list that decides which one is
    // loaded.
    korr::testing::writeFile(dir / "second.svg", "<svg/>");
    wxArrayString files;
    files.Add(writePng());
    files.Add(korr::testing::pathText(dir / "second.svg"));
    auto* target = dynamic_cast<wxFileDropTarget*>(panel->GetDropTarget());
    ASSERT_NE(target, nullptr);
    // The source offers a copy but the target answers with a link, whatever effect was suggested.
    EXPECT_EQ(target->OnDragOver(1, 1, wxDragCopy), wxDragLink);
    EXPECT_TRUE(target->OnDropFiles(1, 1, files));
    // Both the name and a valid pixel image are checked, so loading the second file after the
    // first would be noticed.
    EXPECT_EQ(panel->imageFilename(), String(files[0]));
    EXPECT_TRUE(panel->image().IsOk());
}

} // namespace bitmap_panel_test
