/*
 * Takes a grid's column widths through XML and back, first as bare width records, then with a real
 * ModelGrid in a frame. The fixture writes the grid's widths to a string at one display scale and
 * reads a string back at another, with the grid's column axis as the state under test. The last
 * two tests go through setting objects instead, whose current() yields the XML text and whose
 * apply() takes it back. The grid's widths differ from the document's before a read, so that a
 * restored width cannot be mistaken for an untouched one.
 */
#include "gui/grids/GridColumnWidths.h"
#include "gui/grids/ModelGrid.h"
#include "gui/grids/TaggedGridColumnWidths.h"
#include "gui/grids/axes/GridAxis.h"

#include "core/foundation/archivexml/ArchiveXml.h"
#include "core/models/model/Model.h"
#include "core/models/properties/SettingsProperty.h"

#include <gtest/gtest.h>
#include <limits>
#include <vector>
#include <wx/frame.h>

using namespace korr;
using namespace korr::gui::wx;

namespace {

// Empty rows under columns that answer the tags they are given.
class ColumnsModel : public Model
{
public:
    // One tag per column, and the length is also the column count. A test assigns new tags without
    // notifying the grid, so it must keep two entries.
    std::vector<int> tags{3, 7};

    int rowCount(const ModelIndex& = ModelIndex::root()) const override { return 0; }
    int columnCount(const ModelIndex& = ModelIndex::root()) const override
    {
        return static_cast<int>(tags.size());
    }
    String columnTitle(int column, const ModelIndex& = ModelIndex::root()) const override
    {
        return String(wxString::Format("c%d", column));
    }
    String text(const ModelIndex&, int) const override { return {}; }
    Variant columnHeaderData(const ModelIndex& index, int role) const override
    {
        const int column = index.column();
        // The range check comes before the lookup, so an index outside the columns goes to the
        // base class instead of past the end of the vector. With the tags above, column 1 answers
        // 7.
        if (role == ColumnIdRole && column >= 0 && column < columnCount())
            return Variant(static_cast<std::int32_t>(tags[column]));
        return Model::columnHeaderData(index, role);
    }
};

bool contains(const String& text, const char* part)
{
    return text.toStdString().find(part) != std::string::npos;
}

class ColumnWidthsFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        model = new ColumnsModel;
        frame = new wxFrame(nullptr, wxID_ANY, "widths", wxDefaultPosition, wxSize(500, 300));
        // The frame is the grid's parent and deletes it, so the fixture holds a plain pointer and
        // must not delete the grid itself.
        grid = new ModelGrid(frame, 0xD0000000);
        grid->setModel(model.get());
    }
    // Destroy() lets wxWidgets delete the frame, together with the grid, when it is ready to. The
    // fixture still holds its reference to the model at this point, because members are released
    // after TearDown.
    void TearDown() override { frame->Destroy(); }

    void setWidths(float first, float second)
    {
        grid->setColWidth(0, first);
        grid->setColWidth(1, second);
    }
    float width(int column) const { return grid->columnAxis().cellSize(column); }

    String write(int scale)
    {
        ArchiveXml archive(ArchiveWrite);
        // The same function writes and reads. The mode the archive was constructed with decides
        // which, so write() and read() must use the same element name.
        serializeGridColumns(*grid, archive, L"cols", scale);
        String text;
        archive.writeToString(text, false);
        return text;
    }
    void read(const String& text, int scale)
    {
        ArchiveXml archive(ArchiveRead);
        archive.readFromString(text);
        serializeGridColumns(*grid, archive, L"cols", scale);
    }

    RCPtr<ColumnsModel> model;
    wxFrame* frame = nullptr;
    ModelGrid* grid = nullptr;
};

} // namespace

TEST(GridColumnWidthRecordTest, DeviceIndependentWidthsScaleAndPixelOnlyOnesDoNot)
{
    // Written at 96 DPI (100 %), read at 144 DPI (150 %).
    GridColumnWidthRecord written;
    // The total is a field of its own and is not derived from the widths, which add up to 205.5
    // here.
    written.total = 205;
    written.totalDp = 205;
    written.widths = {120, 85.5};
    written.widthsDp = {120, 85.5};
    ArchiveXml writer(ArchiveWrite);
    {
        // The inner block destroys the element before the archive is turned into text.
        ArchiveElement cols(L"cols", writer);
        transferWidthRecord(writer, written);
    }
    String text;
    writer.writeToString(text, false);
    EXPECT_TRUE(contains(text, "widths=\"120;85.5\" widths_dp=\"120;85.5\"")) << text;

    GridColumnWidthRecord read;
    ArchiveXml reader(ArchiveRead);
    reader.readFromString(text);
    {
        ArchiveElement cols(L"cols", reader);
        ASSERT_TRUE(cols);
        transferWidthRecord(reader, read);
    }
    // 120 * 1.5 = 180 and 85.5 * 1.5 = 128.25. Both are exact in binary, so the vectors can be
    // compared with ==.
    EXPECT_EQ(scaledWidths(read, 150), (std::vector<double>{180, 128.25}));
    // 205 * 1.5 = 307.5, and the fraction is dropped rather than rounded up.
    EXPECT_EQ(scaledTotal(read, 150), 307);

    GridColumnWidthRecord pixelsOnly;
    pixelsOnly.total = 300;
    pixelsOnly.widths = {90, 110};
    EXPECT_EQ(scaledWidths(pixelsOnly, 150), (std::vector<double>{90, 110}));
    EXPECT_EQ(scaledTotal(pixelsOnly, 150), 300);

    // An infinite total has no int value, so it answers -1 even at 100 %, where no scaling is
    // needed.
    GridColumnWidthRecord insane;
    insane.widthsDp = {1, 2};
    insane.totalDp = std::numeric_limits<double>::infinity();
    EXPECT_EQ(scaledTotal(insane, 100), -1);
}

TEST_F(ColumnWidthsFixture, WidthsKeepTheirPhysicalSizeAcrossDisplayScales)
{
    // The grid's axis keeps whole pixels.
    setWidths(120, 86);
    const String saved = write(100);
    EXPECT_TRUE(contains(saved, "widths=\"120;86\" widths_dp=\"120;86\"")) << saved;

    setWidths(50, 50);
    // Scaling starts from widths_dp: 120 * 1.5 = 180 and 86 * 1.5 = 129. The pixel list alone
    // would give 120 and 86.
    read(saved, 150);
    EXPECT_FLOAT_EQ(width(0), 180);
    EXPECT_FLOAT_EQ(width(1), 129);

    // At 150 % the device-independent widths are two thirds of the pixels.
    const String scaled = write(150);
    EXPECT_TRUE(contains(scaled, "widths=\"180;129\" widths_dp=\"120;86\"")) << scaled;

    // A document from before the device-independent widths: pixels as they are.
    read("<cols total=\"300\" widths=\"90;110\"/>", 150);
    EXPECT_FLOAT_EQ(width(0), 90);
    EXPECT_FLOAT_EQ(width(1), 110);
}

TEST_F(ColumnWidthsFixture, ANonResizableColumnTakesItsWidthAndStaysFixed)
{
    setWidths(60, 60);
    // Fixed before the read, so the stored width has to get past the flag and leave it as it was.
    grid->columnAxis().setResizable(1, false);
    read("<cols widths=\"70;4\"/>", 100);
    EXPECT_FLOAT_EQ(width(0), 70);
    EXPECT_FLOAT_EQ(width(1), 4); // stored widths are not raised to the minimum
    EXPECT_FALSE(grid->columnAxis().isResizable(1));
}

TEST_F(ColumnWidthsFixture, DocumentsThatDoNotReadChangeNoWidth)
{
    setWidths(40, 90);
    const auto setting = GridColumnsSetting(*grid, "dialog/cols");
    const String saved = setting->current().toString();
    // The saved text is applied again at the end, so the test stops here if there is no real
    // document to apply.
    ASSERT_TRUE(contains(saved, "<cols")) << saved;

    const char* const bad[] = {
        "",
        "not xml",
        "<cols widths=\"10;10\"",            // cut short
        "<other widths=\"10;10\"/>",         // no element
        "<cols total=\"x\" widths=\"10\"/>", // a total that is not a number
        "<cols widths=\"nan;inf\"/>",
        "<cols widths_dp=\"-inf;1e300\"/>",
        "<cols widths=\"-5;abc\"/>",
    };
    // The widths are set once, before the loop, so each document has to leave both columns alone.
    // The finite widths in the list differ from 40 and 90, which makes a partly applied document
    // show up.
    for (const char* text : bad) {
        SCOPED_TRACE(text);
        setting->apply(Variant(String::fromUtf8(text)));
        EXPECT_FLOAT_EQ(width(0), 40);
        EXPECT_FLOAT_EQ(width(1), 90);
    }

    // The counterpart to the loop: the same setting does change the widths when the document is
    // good, so the unchanged widths above are not due to an apply() without effect.
    setWidths(70, 70);
    setting->apply(Variant(saved));
    EXPECT_FLOAT_EQ(width(0), 40);
    EXPECT_FLOAT_EQ(width(1), 90);
}

TEST_F(ColumnWidthsFixture, TaggedWidthsFollowTheirTagsIntoReorderedColumns)
{
    setWidths(100, 60);
    const auto setting = TaggedGridColumnWidths::settings("dialog/tagged", grid);
    const String saved = setting->current().toString();
    EXPECT_TRUE(contains(saved, "w=\"3:100,7:60\"")) << saved;
    EXPECT_TRUE(contains(saved, "<tagged_cols")) << saved;

    // Column 0 now carries tag 7 and column 1 tag 3, so the stored pairs 3:100 and 7:60 must land
    // as 60 and 100. Applied by position they would give 100 and 60.
    model->tags = {7, 3};
    setWidths(30, 30);
    setting->apply(Variant(saved));
    EXPECT_FLOAT_EQ(width(0), 60);
    EXPECT_FLOAT_EQ(width(1), 100);

    // The second text has a usable pair, 7:5, but its bad total rejects the whole document. The
    // third has tags that match and widths that are not finite.
    for (const char* text :
         {"garbage", "<tagged_cols total=\"q\" w=\"7:5\"/>", "<tagged_cols w=\"7:nan,3:-inf\"/>"}) {
        SCOPED_TRACE(text);
        setting->apply(Variant(String::fromUtf8(text)));
        EXPECT_FLOAT_EQ(width(0), 60);
        EXPECT_FLOAT_EQ(width(1), 100);
    }

    // Without tags there is nothing to keep.
    model->tags = {-1, -1};
    // The setting created earlier asks the model for its tags at each call, so it sees the new
    // ones. Negative tags count as none, and the result is an empty string rather than an element
    // without widths.
    EXPECT_TRUE(setting->current().toString().empty());
}
