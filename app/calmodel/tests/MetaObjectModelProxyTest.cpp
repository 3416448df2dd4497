/*
 * Checks a proxy that shows a source model transposed, mirrored or both, and in other forms such
 * as raw hex, difference from a reference, or a log map's value modes. Most tests attach a fake
 * source with setSource() and orientation flags, then compare the proxy's answers, or the calls
 * the source recorded, with positions worked out by hand. An untouched cell of the fake holds 10 *
 * row + column, so a value also tells which source site it came from. A ModelSelection is in proxy
 * cells and is mapped on its way to the source, while a SiteSelection holds source sites and is
 * moved in place.
 */
#include "app/calmodel/MetaObjectModelProxy.h"
#include "app/calmodel/ModelKindRegistry.h"
#include "app/calmodel/ModelManager.h"
#include "app/calmodel/tests/CalModelTestSession.h"
#include "app/calmodel/tests/FakeCellModel.h"
#include "ecu/definition/Vdf.h"
#include "ecu/objects/LogMap.h"
#include "ecu/objects/Map.h"
#include "ecu/objects/testsupport/MemoryCalibration.h"
#include "ecu/transactions/Ecu.h"

#include <gtest/gtest.h>

#include <iterator>
#include <memory>
#include <set>

namespace korr::proxy_test {
namespace {

using test::FakeCellModel;

// The sweep over flags 0 to 7 covers all combinations only as long as these three are the lowest
// three bits.
constexpr std::uint32_t kTranspose = ProxyOrientation::kTranspose;
constexpr std::uint32_t kInvertX = ProxyOrientation::kInvertX;
constexpr std::uint32_t kInvertY = ProxyOrientation::kInvertY;

// Gives a std::string, so that EXPECT_EQ against a literal compares the contents and prints
// readable text on failure.
std::string utf8(const String& text)
{
    return text.toUtf8();
}

// Every orientation maps the proxy's cells one to one onto the source's and
// back again.
TEST(MetaObjectModelProxyTest, EveryOrientationMapsCellsOneToOneAndBack)
{
    // Unequal sides make a forgotten exchange of rows and columns visible in the counts.
    FakeCellModel source(3, 5);
    for (std::uint32_t flags = 0; flags < 8; ++flags) {
        SCOPED_TRACE(flags);
        MetaObjectModelProxy proxy;
        proxy.setSource(&source, flags);
        const bool transposed = (flags & kTranspose) != 0;
        ASSERT_EQ(proxy.rowCount(), transposed ? 5 : 3);
        ASSERT_EQ(proxy.columnCount(), transposed ? 3 : 5);
        std::set<std::pair<int, int>> reached;
        for (int r = 0; r < proxy.rowCount(); ++r) {
            for (int c = 0; c < proxy.columnCount(); ++c) {
                const ModelIndex cell = proxy.mapToSource(ModelIndex(r, c));
                ASSERT_TRUE(source.containsIndex(cell)) << r << "," << c;
                reached.insert({cell.row(), cell.column()});
                EXPECT_EQ(proxy.mapFromSource(cell), ModelIndex(r, c));
            }
        }
        // The set drops duplicates, so 15 entries from 15 proxy cells mean that no two cells share
        // a source site and none is left out.
        EXPECT_EQ(reached.size(), 15u);
    }
}

TEST(MetaObjectModelProxyTest, OrientationDecidesWhichSourceSiteAProxySiteShows)
{
    struct Case
    {
        std::uint32_t flags;
        int sourceRows, sourceColumns;
        int proxyRow, proxyColumn;
        int sourceRow, sourceColumn;
    };
    // Traced for kTranspose | kInvertX: the 3 by 5 source gives a proxy of 5 rows and 3 columns.
    // Column 0 reversed over 3 is 2, so (0, 0) becomes (0, 2), and the exchange makes it source
    // row 2, column 0.
    const Case cases[] = {
        {0, 3, 5, 2, 4, 2, 4},
        {kTranspose, 3, 5, 4, 0, 0, 4},
        {kInvertX, 3, 4, 0, 0, 0, 3},
        {kInvertY, 3, 4, 0, 1, 2, 1},
        // Reversal counts along the proxy's own rows and columns.
        {kTranspose | kInvertX, 3, 5, 0, 0, 2, 0},
        {kTranspose | kInvertY, 3, 5, 0, 0, 0, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.flags);
        FakeCellModel source(c.sourceRows, c.sourceColumns);
        MetaObjectModelProxy proxy;
        proxy.setSource(&source, c.flags);
        EXPECT_EQ(proxy.mapToSource(ModelIndex(c.proxyRow, c.proxyColumn)),
                  ModelIndex(c.sourceRow, c.sourceColumn));
        // Values follow the mapping.
        EXPECT_EQ(proxy.getScaled(ModelIndex(c.proxyRow, c.proxyColumn), nullptr).toDouble(),
                  10.0 * c.sourceRow + c.sourceColumn);
    }
}

TEST(MetaObjectModelProxyTest, OrientationZeroPassesSelectionsAndAxesThrough)
{
    FakeCellModel source(3, 4);
    MetaObjectModelProxy proxy;
    proxy.setSource(&source, 0);
    ModelSelection selection(ModelIndex(0, 1), ModelIndex(2, 3));
    EXPECT_EQ(proxy.mapSelectionToSource(selection), selection);
    EXPECT_EQ(proxy.mapSelectionFromSource(selection), selection);
    // In the axis queries axis 0 is X, running along the columns, and axis 1 is Y, running along
    // the rows.
    EXPECT_EQ(utf8(proxy.getAxisValueText(0, 1, -1)), "x1");
    EXPECT_EQ(utf8(proxy.getAxisName(1)), "Y axis");
}

TEST(MetaObjectModelProxyTest, AxisQueriesExchangeAndReverseAlongTheProxyAxis)
{
    struct Case
    {
        std::uint32_t flags;
        int axis, index;
        const char* text;
        const char* name;
    };
    // A source of 3 rows and 4 columns.
    const Case cases[] = {
        {kInvertX, 0, 0, "x3", "X axis"},
        {kInvertX, 1, 0, "y0", "Y axis"},
        {kInvertY, 1, 0, "y2", "Y axis"},
        {kTranspose, 0, 2, "y2", "Y axis"},
        // Transposed, the proxy's X has the source's 3 rows: index 0 of an
        // inverted X is the source's Y index 2.
        {kTranspose | kInvertX, 0, 0, "y2", "Y axis"},
        {kTranspose | kInvertY, 1, 0, "x3", "X axis"},
    };
    FakeCellModel source(3, 4);
    for (const Case& c : cases) {
        // The axis is part of the trace number because the two kInvertX rows differ only in it.
        SCOPED_TRACE(c.flags * 10 + c.axis);
        MetaObjectModelProxy proxy;
        proxy.setSource(&source, c.flags);
        EXPECT_EQ(utf8(proxy.getAxisValueText(c.axis, c.index, -1)), c.text);
        EXPECT_EQ(utf8(proxy.getAxisName(c.axis)), c.name);
        // And back from the source's breakpoint to the proxy's.
        const int sourceAxis = c.text[0] == 'x' ? 0 : 1;
        // The expected text doubles as the source position: "y2" means axis 1, index 2. Taking one
        // character for the index limits the cases to indexes 0 to 9.
        EXPECT_EQ(proxy.mapAxisFromSource(sourceAxis, c.text[1] - '0'),
                  std::make_pair(c.axis, c.index));
    }
}

TEST(MetaObjectModelProxyTest, HeadersFollowTheOrientation)
{
    FakeCellModel source(3, 4);
    MetaObjectModelProxy proxy;
    proxy.setSource(&source, kTranspose | kInvertX);
    // The proxy's column 0 is the source's row 2.
    EXPECT_EQ(utf8(proxy.columnHeaderData(ModelIndex(-1, 0), DisplayRole).toString()), "Y2");
    // Only X is inverted, so the proxy's rows keep their order and row 1 is the source's column 1.
    EXPECT_EQ(utf8(proxy.rowHeaderData(ModelIndex(1, -1), DisplayRole).toString()), "X1");
}

TEST(MetaObjectModelProxyTest, SelectionMovesAreTurnedIntoTheSourceOrientation)
{
    struct Case
    {
        std::uint32_t flags;
        int dx, dy;
        int sourceDx, sourceDy;
    };
    // The sign is changed along the proxy's own axis first, then the two deltas are exchanged:
    // with kTranspose | kInvertY, (0, 1) becomes (0, -1) and then (-1, 0).
    const Case cases[] = {
        {0, 1, 0, 1, 0},
        // The view moves down, the source selection up.
        {kInvertY, 0, 1, 0, -1},
        {kInvertX, 1, 1, -1, 1},
        {kTranspose, 1, 0, 0, 1},
        {kTranspose | kInvertY, 0, 1, -1, 0},
    };
    FakeCellModel source(4, 4);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.flags);
        MetaObjectModelProxy proxy;
        proxy.setSource(&source, c.flags);
        ModelSelection selection;
        // The source is shared by all cases, so the moves recorded for the previous one have to go
        // before the count of 2 below can hold.
        source.moves.clear();
        EXPECT_TRUE(proxy.moveSelection(selection, c.dx, c.dy));
        EXPECT_TRUE(proxy.extendSelectionToEdge(selection, c.dx, c.dy));
        ASSERT_EQ(source.moves.size(), 2u);
        for (const FakeCellModel::Move& move : source.moves) {
            EXPECT_EQ(move.dx, c.sourceDx) << move.name;
            EXPECT_EQ(move.dy, c.sourceDy) << move.name;
        }
    }
}

// A view's site selection holds the source's sites; moved through the proxy
// it moves itself, so that its weights (what the editing tools use) follow.
TEST(MetaObjectModelProxyTest, AViewSiteSelectionMovesWithItsWeights)
{
    struct Case
    {
        std::uint32_t flags;
        int dx, dy;
        bool moved;
        int row, column;
    };
    // The selection starts on source site (row 2, column 1) of a 4 x 4 grid.
    const Case cases[] = {
        {0, 1, 0, true, 2, 2},
        // The view moves down, the source selection up.
        {kInvertY, 0, 1, true, 1, 1},
        {kTranspose, 0, 1, true, 2, 2},
        {kTranspose | kInvertX, 1, 0, true, 1, 1},
        // Off the grid: refused, unchanged.
        {kInvertX, 2, 0, false, 2, 1},
    };
    FakeCellModel source(4, 4);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.flags * 100 + c.dx * 10 + c.dy);
        MetaObjectModelProxy proxy;
        proxy.setSource(&source, c.flags);
        SiteSelection selection;
        selection.resize(4, 4);
        selection.add(ModelIndex(2, 1));
        // The result tells whether anything moved. After a refusal the checks below find the
        // selection on its starting site with full weight.
        EXPECT_EQ(proxy.moveSelection(selection, c.dx, c.dy), c.moved);
        EXPECT_TRUE(selection.contains(ModelIndex(c.row, c.column)));
        EXPECT_EQ(selection.weight(c.row, c.column), 1.0f);
        // A move must clear the old site. A refused one ends where it started, so there the check
        // would be wrong.
        if (c.moved)
            EXPECT_EQ(selection.weight(2, 1), 0.0f);
        // The proxy shifts the site selection itself; none of the source's recorded move calls are
        // used for it.
        EXPECT_TRUE(source.moves.empty());
    }
    // Extending and jumping to an edge go the same way.
    MetaObjectModelProxy proxy;
    proxy.setSource(&source, kInvertY);
    SiteSelection selection;
    selection.resize(4, 4);
    selection.add(ModelIndex(2, 1));
    // Extending needs to know where the selection started and which site was last reached, so both
    // are put on the selected site.
    selection.setAnchorAndCurrent(ModelIndex(2, 1), ModelIndex(2, 1));
    // Down in the view is up in the source, so the selection grows from row 2 to row 1 and keeps
    // both.
    EXPECT_TRUE(proxy.extendSelection(selection, 0, 1));
    EXPECT_EQ(selection.weight(1, 1), 1.0f);
    EXPECT_EQ(selection.weight(2, 1), 1.0f);
    // The view's bottom edge is the source's row 0. A move, unlike an extension, gives up the
    // sites it leaves.
    EXPECT_TRUE(proxy.moveSelectionToEdge(selection, 0, 1));
    EXPECT_EQ(selection.weight(0, 1), 1.0f);
    EXPECT_EQ(selection.weight(2, 1), 0.0f);
    // The view's top edge is source row 3. The extension starts from row 0, where the move above
    // ended, and that row stays selected.
    EXPECT_TRUE(proxy.extendSelectionToEdge(selection, 0, -1));
    EXPECT_EQ(selection.weight(3, 1), 1.0f);
    EXPECT_EQ(selection.weight(0, 1), 1.0f);
    // A proxy without a source refuses the move instead of failing.
    MetaObjectModelProxy empty;
    EXPECT_FALSE(empty.moveSelection(selection, 1, 0));
}

TEST(MetaObjectModelProxyTest, DifferenceModeShowsTheChangeFromTheReference)
{
    FakeCellModel source(1, 3);
    // An untouched reference follows the same 10 * row + column pattern. The expected differences
    // are therefore 2.5 - 1 = 1.5 and -0.5 - 2 = -2.5, while cell 0 equals its reference and shows
    // "=".
    source.value(0, 1) = 2.5;  // reference 1
    source.value(0, 2) = -0.5; // reference 2
    MetaObjectModelProxy proxy;
    proxy.setSource(&source, 0);
    proxy.setDifferenceMode(true);
    EXPECT_EQ(utf8(proxy.text(ModelIndex(0, 0), DisplayRole)), "=");
    EXPECT_EQ(utf8(proxy.text(ModelIndex(0, 1), DisplayRole)), "+1.5");
    EXPECT_EQ(utf8(proxy.text(ModelIndex(0, 2), DisplayRole)), "-2.5");
    // In raw mode the raw values are compared (ten times the scaled ones,
    // 32-bit).
    proxy.setRawMode(true);
    EXPECT_EQ(utf8(proxy.text(ModelIndex(0, 0), DisplayRole)), "=");
    // Raw 25 minus raw 10 is 15, or 0Fh, padded to the eight digits of a 32-bit value.
    EXPECT_EQ(utf8(proxy.text(ModelIndex(0, 1), DisplayRole)), "+0000000Fh");
}

// Raw values of 16 bits: the scaled value as a signed word, the reference
// likewise.
class WordCellModel final : public FakeCellModel
{
public:
    using FakeCellModel::FakeCellModel;
    // Starts from the base's scaled value, not its raw one, so the factor of ten doesn't apply and
    // a cell of 16 is raw 0010h.
    vellora::Var getRaw(const ModelIndex& index, std::uint8_t* state) const override
    {
        return word(FakeCellModel::getScaled(index, state));
    }
    vellora::Var getReferenceRaw(const ModelIndex& index) const override
    {
        return word(FakeCellModel::getReferenceScaled(index));
    }

private:
    static vellora::Var word(const vellora::Var& scaled)
    {
        // An undefined cell has to stay undefined; converted, it would look like a real number.
        if (scaled.isUndefined())
            return {};
        // The value is cut to a signed word and then sign-extended to the 64 bits of storage, so
        // -1 has all bits set and the Int16 type limits the text to FFFFh. Test values must lie
        // within -32768 to 32767, since a double outside that range has no defined conversion.
        const auto v = std::int16_t(scaled.toDouble());
        return {std::uint64_t(std::int64_t(v)), vellora::VarType::Int16};
    }
};

TEST(MetaObjectModelProxyTest, HexAndCompareTextsOfWordCells)
{
    struct Case
    {
        double value, reference;
        const char* hex;
        const char* compare;
        const char* both;
    };
    // Differences are shown as a sign and a magnitude, so -1 against 1 gives "-0002h" and not
    // FFFEh. In the last row 0 - (-32768) = 32768 is more than a signed word holds, so the
    // subtraction has to be done in a wider type.
    const Case cases[] = {
        {255, 255, "00FFh", "=", "="},
        {16, 18, "0010h", "-2", "-0002h"},
        {18, 16, "0012h", "+2", "+0002h"},
        {-1, 1, "FFFFh", "-2", "-0002h"},
        {0, -32768, "0000h", "+32768", "+8000h"},
    };
    // One row with one column per case, so that the case index is also the column.
    WordCellModel source(1, int(std::size(cases)));
    for (int c = 0; c < int(std::size(cases)); ++c) {
        source.value(0, c) = cases[c].value;
        source.reference(0, c) = cases[c].reference;
    }
    MetaObjectModelProxy proxy;
    proxy.setSource(&source, 0);
    // Without decimals the scaled differences read "+2" and not "+2.0".
    proxy.setDecimalPlaces(0);
    const auto textAt = [&](int c) { return utf8(proxy.text(ModelIndex(0, c), DisplayRole)); };
    // Each switch changes every text already cached.
    for (int c = 0; c < int(std::size(cases)); ++c)
        (void)textAt(c);
    proxy.setRawMode(true);
    for (int c = 0; c < int(std::size(cases)); ++c)
        EXPECT_EQ(textAt(c), cases[c].hex) << c;
    proxy.setRawMode(false);
    proxy.setDifferenceMode(true);
    for (int c = 0; c < int(std::size(cases)); ++c)
        EXPECT_EQ(textAt(c), cases[c].compare) << c;
    proxy.setRawMode(true);
    for (int c = 0; c < int(std::size(cases)); ++c)
        EXPECT_EQ(textAt(c), cases[c].both) << c;
    // The grid sizes its cells for the widest of these texts.
    EXPECT_EQ(utf8(proxy.getWidestText(0)), "+DDDDh");
    proxy.setDifferenceMode(false);
    EXPECT_EQ(utf8(proxy.getWidestText(0)), "DDDDh");
}

TEST(MetaObjectModelProxyTest, AnEmptySourceStillHasACache)
{
    FakeCellModel source(0, 0);
    MetaObjectModelProxy proxy;
    proxy.setSource(&source, 0);
    EXPECT_EQ(proxy.rowCount(), 0);
    // Cell (0, 0) lies outside a grid without rows or columns; the answer is an empty text, in
    // difference mode as well.
    EXPECT_EQ(utf8(proxy.text(ModelIndex(0, 0), DisplayRole)), "");
    proxy.setDifferenceMode(true);
    EXPECT_EQ(utf8(proxy.text(ModelIndex(0, 0), DisplayRole)), "");
}

TEST(MetaObjectModelProxyTest, DisplaySettingsChangeTheCellTexts)
{
    FakeCellModel source(2, 2);
    MetaObjectModelProxy proxy;
    proxy.setSource(&source, 0);
    const ModelIndex cell(1, 1);
    EXPECT_EQ(utf8(proxy.text(cell, DisplayRole)), "11.0");
    proxy.setDecimalPlaces(3);
    EXPECT_EQ(utf8(proxy.text(cell, DisplayRole)), "11.000");
    proxy.setRawMode(true);
    // Cell (1, 1) is 11, its raw value 110, which is 6Eh. The decimal places set above have no
    // effect on hex text.
    EXPECT_EQ(utf8(proxy.text(cell, DisplayRole)), "0000006Eh");
    // Other roles are the source's.
    EXPECT_EQ(utf8(proxy.text(cell, SecondTextRole)), "role text");
}

TEST(MetaObjectModelProxyTest, ASourceChangeRefreshesTheChangedTextAndIsMappedIntoTheProxy)
{
    FakeCellModel source(3, 5);
    MetaObjectModelProxy proxy;
    proxy.setSource(&source, kTranspose);
    const ModelIndex shown(4, 0); // source (0, 4)
    EXPECT_EQ(utf8(proxy.text(shown, DisplayRole)), "4.0");
    // The source counts its formatting calls, so an unchanged count after the second read shows
    // that it wasn't asked again.
    const int before = source.formatCalls;
    EXPECT_EQ(utf8(proxy.text(shown, DisplayRole)), "4.0");
    EXPECT_EQ(source.formatCalls, before) << "a second read comes from the cache";

    std::vector<ModelSelection> seen;
    proxy.changed.connect([&](const ModelSelection& selection) { seen.push_back(selection); });
    // Source (0, 4) must be announced as proxy (4, 0), and the cached "4.0" must be dropped, or
    // the last read would still return it.
    source.change(0, 4, 7.5);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0], ModelSelection(shown));
    EXPECT_EQ(utf8(proxy.text(shown, DisplayRole)), "7.5");
}

TEST(MetaObjectModelProxyTest, PreviewValuesAreShownWithState3)
{
    FakeCellModel source(2, 2);
    MetaObjectModelProxy proxy;
    proxy.setSource(&source, kInvertX);
    // Proxy (0, 0) is source (0, 1) here. Storing a preview value changes nothing yet; the cell
    // shows 1.0 with state 0 until previews are switched on.
    source.setPreview(0, 1, 42.0);
    // Starts at a value that neither check expects, so the 0 below proves that cellText() wrote
    // it.
    int state = -1;
    EXPECT_EQ(utf8(proxy.cellText(ModelIndex(0, 0), state)), "1.0");
    EXPECT_EQ(state, 0);
    source.setPreviewActive(true);
    proxy.setDecimalPlaces(0);
    EXPECT_EQ(utf8(proxy.cellText(ModelIndex(0, 0), state)), "42");
    EXPECT_EQ(state, 3);
}

TEST(MetaObjectModelProxyTest, SelectionEditsReachTheSourceInItsOrientation)
{
    FakeCellModel source(3, 5);
    MetaObjectModelProxy proxy;
    proxy.setSource(&source, kTranspose);
    ModelSelection selection(ModelIndex(4, 0));
    // Proxy cell (4, 0) arrives as source (0, 4), while the step amount passes through unchanged.
    proxy.stepSelection(selection, -2);
    // An empty grid is enough, as only the arrival of the edit is checked.
    proxy.offsetByWeights(WeightGrid{}, 1.5f);
    ASSERT_EQ(source.edits.size(), 2u);
    EXPECT_EQ(source.edits[0].amount, -2.0);
    EXPECT_EQ(source.edits[0].selection, ModelSelection(ModelIndex(0, 4)));
    EXPECT_EQ(std::string(source.edits[1].name), "offset");
}

TEST(MetaObjectModelProxyTest, AnOverlayAnswersTheCellsAndTakesTheEditsToo)
{
    FakeCellModel source(2, 3);
    FakeCellModel overlay(2, 3);
    // Three columns reversed make proxy (0, 0) the site (0, 2). The overlay is read through the
    // same orientation as the source.
    overlay.value(0, 2) = 99.0;
    MetaObjectModelProxy proxy;
    proxy.setSource(&source, kInvertX);
    proxy.setOverlayModel(&overlay);
    EXPECT_EQ(proxy.getScaled(ModelIndex(0, 0), nullptr).toDouble(), 99.0);
    EXPECT_EQ(utf8(proxy.text(ModelIndex(0, 0), DisplayRole)), "99.0");
    // Proxy (1, 0) is site (1, 2). A single value goes to the overlay alone, so the source keeps
    // 10 * 1 + 2 = 12.
    EXPECT_TRUE(proxy.setScaled(vellora::Var::ofDouble(5.0), ModelIndex(1, 0), 2));
    EXPECT_EQ(overlay.value(1, 2), 5.0);
    EXPECT_EQ(source.value(1, 2), 12.0);
    // An edit by weights, unlike the single value above, reaches both models, once each.
    proxy.setByWeights(WeightGrid{}, 3.0);
    EXPECT_EQ(overlay.edits.size(), 1u);
    EXPECT_EQ(source.edits.size(), 1u);
}

TEST(MetaObjectModelProxyTest, AGoneSourceLeavesAnEmptyProxy)
{
    auto source = std::make_unique<FakeCellModel>(2, 2);
    MetaObjectModelProxy proxy;
    proxy.setSource(source.get(), kTranspose);
    // The source is destroyed while the proxy is still attached. The proxy has to notice this by
    // itself, since nobody calls setSource() again, and then answers as an empty model.
    source.reset();
    EXPECT_EQ(proxy.rowCount(), 0);
    EXPECT_EQ(proxy.columnCount(), 0);
    EXPECT_EQ(proxy.flags(ModelIndex(0, 0)), kDefaultModelFlags);
    EXPECT_TRUE(proxy.text(ModelIndex(0, 0), DisplayRole).empty());
    EXPECT_TRUE(proxy.getScaled(ModelIndex(0, 0), nullptr).isUndefined());
    EXPECT_EQ(proxy.sourceModel(), nullptr);
}

TEST(MetaObjectModelProxyTest, WithoutALogMapOnlyTheValueModeIsOffered)
{
    FakeCellModel source(2, 2);
    MetaObjectModelProxy proxy;
    proxy.setSource(&source, 0);
    // The fake has no object set, so there is no log map whose other values could be shown.
    EXPECT_EQ(proxy.availableValueModes(), std::vector<ValueMode>{ValueMode::Value});
    // The names are looked up by the enum's number, so their order has to follow ValueMode.
    EXPECT_STREQ(valueModeNames()[int(ValueMode::CorrectionAbsolute)], "CorrectionAbsolute");
}

TEST(MetaObjectModelProxyTest, AValueModeHasItsOwnColourRange)
{
    struct Case
    {
        ValueMode mode;
        double minimum, maximum;
    };
    const Case cases[] = {
        {ValueMode::Weight, 0.0, 100.0},
        {ValueMode::CorrectionPercent, -200.0, 200.0},
        {ValueMode::CorrectionAbsolute, -100.0, 100.0},
    };
    calmodel_test::TestSession session;
    FakeCellModel source(2, 2);
    source.session = &session;
    // Deliberately unlike the ranges expected above, so that a mode falling back on the source's
    // range would be caught.
    source.range.setFullRange(-5.0, 5.0);
    source.range.setMode(RangeMode::none);
    MetaObjectModelProxy proxy;
    proxy.setSource(&source, 0);
    // One proxy goes through all modes, so each switch must replace the range and the decimals of
    // the mode before.
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.mode));
        proxy.setValueMode(c.mode);
        EXPECT_EQ(proxy.getRange().minimum(), c.minimum);
        EXPECT_EQ(proxy.getRange().maximum(), c.maximum);
        // Values in a value mode show 0 decimals as weights, else 2.
        EXPECT_EQ(proxy.formatScaled(vellora::Var::ofDouble(12.345)).toUtf8(),
                  c.mode == ValueMode::Weight ? "12" : "12.35");
    }
    proxy.setValueMode(ValueMode::Value);
    // Compares addresses: in Value mode the proxy hands out the source's own range object and not
    // a copy.
    EXPECT_EQ(&proxy.getRange(), &source.range);
    EXPECT_EQ(proxy.getRange().maximum(), 5.0);
}

TEST(MetaObjectModelProxyTest, TheClipboardSelectionIsInTheProxyOrientation)
{
    FakeCellModel source(2, 3);
    MetaObjectModelProxy proxy;
    proxy.setSource(&source, kTranspose | kInvertX);
    // A selected source site: (0, 2) is the proxy's (2, 1).
    SiteSelection view;
    // resize() takes the columns first: the source has 2 rows and 3 columns.
    view.resize(3, 2);
    view.select(ModelIndex(0, 2));
    view.setSoftRange(0.5);
    // Source (0, 2) exchanged is (2, 0), and column 0 reversed over 2 columns is 1, which gives
    // proxy (2, 1). The size is exchanged too, and the soft range is carried over.
    SiteSelection copied = proxy.clipboardSelection(view);
    EXPECT_EQ(copied.columns(), 2u);
    EXPECT_EQ(copied.rows(), 3u);
    EXPECT_EQ(copied.softRange(), 0.5);
    EXPECT_TRUE(copied.contains(ModelIndex(2, 1)));
    EXPECT_EQ(copied.weight(2, 1), 1.0f);
    // A live position (x 2, y 0.5) exchanged, then x reversed over 2
    // columns: (0.5, 2).
    SiteSelection live;
    live.resize(3, 2);
    live.setLivePosition(2.0, 0.5);
    copied = proxy.clipboardSelection(live);
    EXPECT_EQ(copied.liveX(), 0.5);
    EXPECT_EQ(copied.liveY(), 2.0);
    // x 0.5 lies halfway between columns 0 and 1 on row 2, so each of the two gets half the
    // weight.
    EXPECT_FLOAT_EQ(copied.weight(2, 0), 0.5f);
    EXPECT_FLOAT_EQ(copied.weight(2, 1), 0.5f);
}

// A log map's views show its target or its base map through the overlay.
TEST(MetaObjectModelProxyTest, TargetAndBaseMapModesOverlayTheirModels)
{
    // Models are made by this function as long as the scope object lives. It stands outside the
    // block below, so the proxy and the manager are gone before it ends.
    const ModelCreatorHook::Scope creator(
        [](ISession&, vellora::MetaObject& object) -> IMetaObjectModel* {
            auto* model = new FakeCellModel(2, 2);
            model->object = &object;
            // A map's model shows 7 and any other object's 3, so the value read tells which
            // overlay is in use.
            model->value(0, 0) = object.asMap() ? 7.0 : 3.0;
            model->range.setFullRange(-8.0, 8.0);
            model->range.setMode(RangeMode::none);
            return model;
        });
    {
        vellora::Vdf vdf;
        vellora::Map* base = vdf.createMap();
        vellora::LogMap* logMap = vdf.createLogMap();
        logMap->setBaseMapIndex(base->vdfIndex());
        calmodel_test::TestSession session;
        session.definition = &vdf;
        ModelManager manager(session);
        // The manager is built from the session and the session points back at it, so this link
        // can only be set afterwards.
        session.manager = &manager;
        FakeCellModel source(2, 2);
        source.session = &session;
        source.object = logMap;
        MetaObjectModelProxy proxy;
        proxy.setSource(&source, 0);
        // With a log map as the source's object, further modes join the plain value.
        EXPECT_EQ(proxy.availableValueModes().size(), 7u);

        proxy.setValueMode(ValueMode::BaseMap);
        ASSERT_NE(proxy.overlayModel(), nullptr);
        EXPECT_EQ(proxy.overlayModel()->getObject(), base);
        EXPECT_EQ(proxy.getScaled(ModelIndex(0, 0), nullptr).toDouble(), 7.0);
        // Two decimals, as in the other value modes, where plain values show one by default.
        EXPECT_EQ(utf8(proxy.text(ModelIndex(0, 0), DisplayRole)), "7.00");
        proxy.setValueMode(ValueMode::Target);
        ASSERT_NE(proxy.overlayModel(), nullptr);
        EXPECT_EQ(proxy.overlayModel()->getObject(), &logMap->target());
        EXPECT_EQ(proxy.getScaled(ModelIndex(0, 0), nullptr).toDouble(), 3.0);
        EXPECT_EQ(utf8(proxy.text(ModelIndex(0, 0), DisplayRole)), "3.00");
        // Target errors spread over the target's range, both ways.
        proxy.setValueMode(ValueMode::TargetError);
        // Target errors are not another model's cells, so the overlay of the mode before must be
        // removed.
        EXPECT_EQ(proxy.overlayModel(), nullptr);
        EXPECT_EQ(proxy.getRange().minimum(), -8.0);
        EXPECT_EQ(proxy.getRange().maximum(), 8.0);
        proxy.setValueMode(ValueMode::Value);
        EXPECT_EQ(proxy.overlayModel(), nullptr);
    }
}

TEST(MetaObjectModelProxyTest, WeightsShowAsPercentOfTheLargestAndTargetsAsStored)
{
    vellora::Vdf vdf;
    vellora::LogMap* logMap = vdf.createLogMap();
    vellora::test::MemoryCalibration cal(0, 0x100, &vdf);
    vellora::Ecu ecu(nullptr);
    ecu.setDefinition(&vdf);
    ecu.setCalibration(&cal);
    // The two cells carry 50 and 200. The largest counts as 100 percent, so the first shows 50 /
    // 200 = 25.
    cal.setLogMapCell(*logMap, 0, 0, 1.0f, 50, 0);
    cal.setLogMapCell(*logMap, 1, 1, 1.0f, 200, 0);
    // Cells are (x, y); the source has x along its columns.
    cal.setLogMapTarget(*logMap, 1, 0, vellora::Var::ofDouble(14.7));
    FakeCellModel source(2, 2);
    source.object = logMap;
    source.ecu = &ecu;
    MetaObjectModelProxy proxy;
    // Transposing leaves cells (0, 0) and (1, 1) where they are, so the weights don't depend on
    // it; the target at x 1, y 0 does.
    proxy.setSource(&source, kTranspose);
    proxy.setValueMode(ValueMode::Weight);
    EXPECT_EQ(utf8(proxy.text(ModelIndex(0, 0), DisplayRole)), "25");
    EXPECT_EQ(utf8(proxy.text(ModelIndex(1, 1), DisplayRole)), "100");
    // A cell without logged data is blank and not "0".
    EXPECT_EQ(utf8(proxy.text(ModelIndex(1, 0), DisplayRole)), "");
    proxy.setValueMode(ValueMode::Target);
    // Proxy (1, 0) is the source's (0, 1): the log map's cell x 1, y 0.
    EXPECT_EQ(utf8(proxy.text(ModelIndex(1, 0), DisplayRole)), "14.70");
    // The mirrored cell has no target and stays blank, which would fail if the exchange were left
    // out.
    EXPECT_EQ(utf8(proxy.text(ModelIndex(0, 1), DisplayRole)), "");
}

TEST(MetaObjectModelProxyTest, ALinkedModelResetsTheProxy)
{
    FakeCellModel source(2, 2);
    FakeCellModel linked(1, 1);
    MetaObjectModelProxy proxy;
    proxy.setSource(&source, 0);
    proxy.setLinkedModel(&linked);
    int resets = 0;
    // An empty selection in the signal stands for a reset of the whole proxy, so only those are
    // counted.
    proxy.changed.connect([&](const ModelSelection& selection) {
        if (selection.isEmpty())
            ++resets;
    });
    // The linked model's cells have no place in the proxy, so its change is not passed on as a
    // cell but as a reset.
    linked.change(0, 0, 1.0);
    EXPECT_EQ(resets, 1);
    // Taking the link away must also end the reaction to that model, so the next change leaves the
    // count at 1.
    proxy.setLinkedModel(nullptr);
    linked.change(0, 0, 2.0);
    EXPECT_EQ(resets, 1);
}

} // namespace
} // namespace korr::proxy_test
