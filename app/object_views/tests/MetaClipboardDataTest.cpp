// The site clipboard: its text form both ways, the private payload and its
// checks, the clipboard formats, and pastes at a site and stretched into the
// real map models of MapFixture.h.
#include "app/object_views/MetaClipboardData.h"

#include "app/calmodel/testsupport/MapFixture.h"

#include <gtest/gtest.h>
#include <sstream>
#include <wx/clipbrd.h>

using namespace korr;
using korr::editors_test::MapFixture;

namespace meta_clipboard_test {

double cell(IMetaObjectModel& model, int row, int column)
{
    return model.getScaled(model.makeIndex(row, column), nullptr).toDouble();
}

void set(IMetaObjectModel& model, int row, int column, double value)
{
    ASSERT_TRUE(model.setScaled(vellora::Var::ofDouble(value), model.makeIndex(row, column), 1));
}

TEST(MetaClipboardData, CopiesTheSelectionsBoxAsTabbedLines)
{
    MapFixture f;
    auto model = f.mapOf(10, 10, 0x1000);
    for (int r = 0; r < 10; ++r)
        for (int c = 0; c < 10; ++c)
            set(*model, r, c, 10 * r + c);
    SiteSelection selection;
    selection.resize(10, 10);
    selection.selectRange(ModelIndex(3, 2), ModelIndex(4, 4));
    const ClipboardSites sites = ClipboardSites::copyFrom(*model, selection);
    EXPECT_EQ(sites.columns, 10u);
    EXPECT_EQ(sites.rows, 10u);
    EXPECT_EQ(sites.toText(), String("32\t33\t34\t\r\n42\t43\t44\t\r\n"));
    MetaClipboardData data(*model, selection);
    const std::size_t size = data.GetDataSize(wxDataFormat(wxDF_UNICODETEXT));
    std::string bytes(size, '\0');
    ASSERT_TRUE(data.GetDataHere(wxDataFormat(wxDF_TEXT), bytes.data()));
    EXPECT_EQ(bytes, "32\t33\t34\t\r\n42\t43\t44\t\r\n");

    // Values as a stream writes floats; nothing for an empty selection.
    ClipboardSites one;
    one.columns = 3;
    one.rows = 1;
    one.values = {0.1f, 1234567.0f, -2.5f};
    one.selection.resize(3, 1);
    one.selection.selectRange(ModelIndex(0, 0), ModelIndex(0, 2));
    EXPECT_EQ(one.toText(), String("0.1\t1.23457e+06\t-2.5\t\r\n"));
    one.selection.clear();
    EXPECT_EQ(one.toText(), String());
}

TEST(MetaClipboardData, ReadsTextFromOtherPrograms)
{
    ClipboardSites sites;
    ASSERT_TRUE(sites.fromText("1\t2\n3\tx\n\n"));
    EXPECT_EQ(sites.columns, 2u);
    EXPECT_EQ(sites.rows, 2u);
    EXPECT_EQ(sites.values, (std::vector<float>{1, 2, 3, 0}));
    EXPECT_EQ(sites.selection.count(), 3);
    EXPECT_TRUE(sites.selection.contains(ModelIndex(0, 0)));
    EXPECT_TRUE(sites.selection.contains(ModelIndex(0, 1)));
    EXPECT_TRUE(sites.selection.contains(ModelIndex(1, 0)));
    EXPECT_FALSE(sites.selection.contains(ModelIndex(1, 1)));
    EXPECT_EQ(sites.selection.weight(1, 1), 0.0f);
    EXPECT_EQ(sites.selection.softRange(), 0.0);

    struct Case
    {
        const char* text;
        std::uint32_t columns, rows;
        std::vector<float> values;
    };
    const Case cases[] = {
        {"", 0, 0, {}},
        // A spreadsheet's CR LF lines and blanks around numbers.
        {" 1.5 \t-2\r\n3e2\t\r\n", 2, 2, {1.5f, -2, 300, 0}},
        // An empty line inside counts; two tabs make an empty cell.
        {"1\n\n\t\t4", 3, 3, {1, 0, 0, 0, 0, 0, 0, 0, 4}},
        // Classic-locale numbers only: a comma ends the number.
        {"1,5", 1, 1, {1}},
        // Beyond a double: no number; beyond a float: held to its range.
        {"1e999\t-1e300\t1e39", 3, 1, {0, -3.40282347e+38f, 3.40282347e+38f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        ClipboardSites read;
        ASSERT_TRUE(read.fromText(c.text));
        EXPECT_EQ(read.columns, c.columns);
        EXPECT_EQ(read.rows, c.rows);
        EXPECT_EQ(read.values, c.values);
        EXPECT_TRUE(read.isConsistent());
    }

    // Beyond the bounds nothing loads.
    std::string wide;
    for (std::uint32_t i = 0; i <= ClipboardSites::kMaxColumns; ++i)
        wide += "1\t";
    EXPECT_FALSE(sites.fromText(String(wide)));
    EXPECT_EQ(sites.rows, 0u);
    std::string tall(ClipboardSites::kMaxRows + 1, '\n');
    tall += "1";
    EXPECT_FALSE(sites.fromText(String(tall)));
    // Many empty lines at the end are only dropped.
    ASSERT_TRUE(sites.fromText(String("1" + std::string(ClipboardSites::kMaxRows * 2, '\n'))));
    EXPECT_EQ(sites.rows, 1u);
}

TEST(MetaClipboardData, PayloadRoundTripAndChecks)
{
    ClipboardSites sites;
    ASSERT_TRUE(sites.fromText("1\t2\n3\t4"));
    sites.selection.setSoftRange(0.5);
    const std::string payload = sites.toPayload();
    ClipboardSites back;
    ASSERT_TRUE(back.fromPayload(payload));
    EXPECT_EQ(back.values, sites.values);
    EXPECT_EQ(back.selection.count(), 4);
    EXPECT_EQ(back.selection.softRange(), 0.5);
    EXPECT_EQ(back.toPayload(), payload);

    // The payload through the clipboard formats.
    MetaClipboardData data(sites);
    EXPECT_EQ(data.GetPreferredFormat(), data.privateFormat());
    EXPECT_EQ(data.GetFormatCount(), 3u);
    EXPECT_EQ(String(data.privateFormat().GetId()), String("TxMetaClipboardDataFormat"));
    std::string bytes(data.GetDataSize(data.privateFormat()), '\0');
    ASSERT_TRUE(data.GetDataHere(data.privateFormat(), bytes.data()));
    MetaClipboardData received;
    EXPECT_TRUE(received.SetData(received.privateFormat(), bytes.size(), bytes.data()));
    EXPECT_EQ(received.sites().values, sites.values);

    // A later version, a cut payload, sizes that disagree: nothing loads.
    std::string later = payload;
    later[0] = 1;
    std::string cut = payload.substr(0, payload.size() - 3);
    std::string wrongSize = payload;
    wrongSize[4] = 3; // three columns for four values
    std::string huge = payload;
    huge[4] = huge[5] = huge[6] = char(0x7f);
    for (const std::string* damaged : {&later, &cut, &wrongSize, &huge}) {
        ClipboardSites none;
        EXPECT_FALSE(none.fromPayload(*damaged));
        EXPECT_EQ(none.values.size(), 0u);
        EXPECT_TRUE(none.selection.isEmpty());
        EXPECT_FALSE(received.SetData(received.privateFormat(), damaged->size(), damaged->data()));
        EXPECT_TRUE(received.sites().values.empty());
    }
}

struct PasteFixture : MapFixture
{
    std::unique_ptr<MetaObjectModel> target = mapOf(5, 5, 0x2000);
    SiteSelection targetSelection;
    PasteFixture()
    {
        targetSelection.resize(5, 5);
        for (int r = 0; r < 5; ++r)
            for (int c = 0; c < 5; ++c)
                set(*target, r, c, 100);
    }
};

TEST(MetaClipboardData, PasteAtASiteBlendsBySoftWeights)
{
    PasteFixture f;
    // A 3 x 3 block of 200 whose selection is the centre with a soft range:
    // the border weighs less than 1.
    ClipboardSites sites;
    ASSERT_TRUE(sites.fromText("200\t200\t200\n200\t200\t200\n200\t200\t200"));
    sites.selection.setSoftRange(1.0);
    sites.selection.assign(ModelSelection(ModelIndex(1, 1)));
    sites.selection.updateWeights();
    const float border = sites.selection.weight(0, 1);
    ASSERT_GT(border, 0.0f);
    ASSERT_LT(border, 1.0f);
    // The block's minimum is the box of its selection, (1, 1): it lands on
    // the target site (2, 2), its border around it.
    f.targetSelection.select(ModelIndex(2, 2));
    f.targetSelection.updateWeights();
    const int steps = f.history.rowCount();
    ASSERT_TRUE(sites.paste(*f.target, f.targetSelection, nullptr));
    EXPECT_EQ(f.history.rowCount(), steps + 1);
    EXPECT_EQ(cell(*f.target, 2, 2), 200.0);
    EXPECT_NEAR(cell(*f.target, 1, 2), 100 + 100 * border, 1.0);
    EXPECT_EQ(cell(*f.target, 0, 0), 100.0);
    f.history.undo();
    EXPECT_EQ(cell(*f.target, 2, 2), 100.0);
    EXPECT_EQ(cell(*f.target, 1, 2), 100.0);
}

TEST(MetaClipboardData, StretchedPasteInterpolatesOverTheTarget)
{
    PasteFixture f;
    ClipboardSites sites;
    ASSERT_TRUE(sites.fromText("10\t20\n30\t40"));
    f.targetSelection.selectRange(ModelIndex(0, 0), ModelIndex(4, 4));
    f.targetSelection.updateWeights();
    ASSERT_TRUE(sites.paste(*f.target, f.targetSelection, nullptr));
    EXPECT_EQ(cell(*f.target, 0, 0), 10.0);
    EXPECT_EQ(cell(*f.target, 0, 4), 20.0);
    EXPECT_EQ(cell(*f.target, 4, 0), 30.0);
    EXPECT_EQ(cell(*f.target, 4, 4), 40.0);
    EXPECT_EQ(cell(*f.target, 2, 2), 25.0);
    EXPECT_EQ(cell(*f.target, 0, 2), 15.0);
    EXPECT_EQ(cell(*f.target, 2, 0), 20.0);
}

TEST(MetaClipboardData, OneSiteWithASoftRangeIsAStretchedPaste)
{
    PasteFixture f;
    ClipboardSites sites;
    ASSERT_TRUE(sites.fromText("200"));
    f.targetSelection.setSoftRange(1.0);
    f.targetSelection.select(ModelIndex(2, 2));
    f.targetSelection.updateWeights();
    ASSERT_TRUE(sites.paste(*f.target, f.targetSelection, nullptr));
    EXPECT_EQ(cell(*f.target, 2, 2), 200.0);
    // The soft neighbours move towards the value too.
    EXPECT_GT(cell(*f.target, 2, 3), 100.0);
    EXPECT_LT(cell(*f.target, 2, 3), 200.0);

    // Nothing to paste from an empty clipboard or into an empty selection.
    ClipboardSites empty;
    EXPECT_FALSE(empty.paste(*f.target, f.targetSelection, nullptr));
    SiteSelection none;
    none.resize(5, 5);
    EXPECT_FALSE(sites.paste(*f.target, none, nullptr));
}

} // namespace meta_clipboard_test
