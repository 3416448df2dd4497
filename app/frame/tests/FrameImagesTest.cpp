// The images the frame asks for by name: every command's picture (the
// menus and the tool bars show them), the ticked mark of the checkable
// commands, every view kind's picture in the catalogue, and the icon
// picker's built-in catalogues at the size each promises. A name without
// its image shows nothing (a command) or a stand-in (a catalogue entry).
#include "app/frame/AppActions.h"
#include "app/frame/IconDialog.h"
#include "app/view_catalogue/ViewItemKinds.h"
#include "gui/graphics/AppGraphics.h"
#include "gui/graphics/LoadIcon.h"
#include "gui/graphics/testsupport/EmbeddedImages.h"
#include "gui/widgets/testsupport/ThemeScope.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>
#include <wx/image.h>

namespace {

using korr::testing::EmbeddedImage;
using txcore::IconDialog;
using txcore::IconDialogItem;

TEST(FrameImages, EveryCommandsPictureLoadsAtItsSize)
{
    std::vector<EmbeddedImage> images{{"tick.png", 16}};
    for (const txcore::CommandRow& row : txcore::commandTable())
        if (*row.icon)
            images.push_back({row.icon, 16});
    ASSERT_GT(images.size(), 1u);
    korr::testing::expectEmbeddedImages(images);
}

TEST(FrameImages, EveryViewKindsPictureLoadsAtItsSize)
{
    std::vector<EmbeddedImage> images;
    for (int kind = 0; kind <= int(txcore::CatalogueViewKind::LogMapControl); ++kind)
        images.push_back({txcore::catalogueKindInfo(txcore::CatalogueViewKind(kind)).icon, 16});
    korr::testing::expectEmbeddedImages(images);
}

TEST(FrameImages, EveryCatalogueEntryLoadsAtTheSizeOfItsPicker)
{
    struct Case
    {
        IconDialogItem::Kind kind;
        IconDialog::Size size;
        // What a standard entry's name is followed by.
        const char* suffix;
        int side;
    };
    const Case cases[] = {
        {IconDialogItem::Standard, IconDialog::Small, ".png", 16},
        {IconDialogItem::Standard, IconDialog::Dialog, ".48x48.png", 48},
        {IconDialogItem::Legacy, IconDialog::Small, "", 16},
        {IconDialogItem::Legacy, IconDialog::Dialog, "", 48},
    };
    std::size_t count = 0;
    for (const Case& c : cases)
        count += txcore::iconCatalogue(c.kind, c.size).size();
    // Reserved, so that the images' names stay where they are.
    std::vector<std::string> names;
    names.reserve(count);
    std::vector<EmbeddedImage> images;
    for (const Case& c : cases)
        for (const char* name : txcore::iconCatalogue(c.kind, c.size)) {
            names.push_back(std::string(name) + c.suffix);
            images.push_back({names.back().c_str(), c.side});
        }
    korr::testing::expectEmbeddedImages(images);
}

// The picker builds its entries itself (the standard ones theme-aware):
// in both themes each draws and the trace log is told of no missing image.
TEST(FrameImages, ThePickersEntriesDrawInBothThemesWithoutAMiss)
{
    if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG))
        wxImage::AddHandler(new wxPNGHandler);
    const korr::gui::wx::ProgramGraphicsScope program;
    for (int mode : {0, 1}) {
        korr::testing::ThemeScope theme(mode);
        const int missesBefore = korr::gui::wx::reportedImageMisses();
        for (auto kind : {IconDialogItem::Standard, IconDialogItem::Legacy})
            for (auto size : {IconDialog::Small, IconDialog::Dialog})
                for (const char* name : txcore::iconCatalogue(kind, size)) {
                    SCOPED_TRACE(std::string(name) + (mode ? " dark" : " light"));
                    const IconDialogItem item(kind, korr::String(name), size);
                    EXPECT_TRUE(item.icon().bitmap(100).IsOk());
                }
        EXPECT_EQ(korr::gui::wx::reportedImageMisses(), missesBefore);
    }
}

} // namespace
