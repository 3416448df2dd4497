/*
 * Drives the unit selector, its selection dialog and the units overview page against a small fixed
 * set of units, with no window. The selector tests share a fixture that records each announced
 * unit, so they can check both the state after a call and what listeners heard. Typed text goes
 * through matchingRows to row numbers, and these are turned into display texts for comparison. The
 * dialog tests follow one model through a run of calls where each step starts from the choice the
 * last one left, so their order matters. The overview test compares whole pages, character for
 * character.
 */
#include "analysis/math/UnitSelectorModel.h"

#include "UnitsTestModel.h"
#include "core/foundation/ui/SystemColour.h"

#include <gtest/gtest.h>
#include <memory>
#include <vector>

using korr::String;
using korr::units::UnitRef;
using lumo::UnitSelectorDialogModel;
using lumo::UnitSelectorModel;
using lumo::testing::testUnits;

namespace {

class UnitSelector : public ::testing::Test
{
protected:
    // selector is built from units, so units has to stay declared before it: members are
    // initialised in declaration order, not in the order written here.
    UnitSelector() : units(testUnits()), selector(UnitRef(), units)
    {
        // Connected after the selector is built, so emitted holds only what later calls announce.
        selector.unitChanged.connect([this](const UnitRef& ref) { emitted.push_back(ref); });
    }

    // Turns row numbers into texts. Each number indexes items() directly, so it must come from the
    // present list; rows kept from before a filter or unit change may name other units.
    std::vector<String> rowTexts(const std::vector<int>& rows) const
    {
        std::vector<String> texts;
        for (int row : rows)
            texts.push_back(
                selector.completionItems().items()[static_cast<std::size_t>(row)].displayText());
        return texts;
    }
    std::vector<String> offered(const wchar_t* typed) const
    {
        return rowTexts(selector.matchingRows(typed));
    }

    korr::units::UnitsModel units;
    UnitSelectorModel selector;
    // Announced units in order, repeats included; a test that wants to judge a later part alone
    // clears it first.
    std::vector<UnitRef> emitted;
};

TEST_F(UnitSelector, RowsStartWithTheEmptyRowAndFollowTheQuantitiesAndTheFilter)
{
    // Rows 0 to 5, which other tests use by number: 0 is the empty row, 2 is km, 4 is kPa. The
    // speed quantity has no units and so adds no row.
    const std::vector<String> all = {L"",
                                     L"distance:m [m, Metres]",
                                     L"distance:km [km, Kilometres]",
                                     L"distance:mile [mi, Miles]",
                                     L"pressure:kPa [kPa, Kilopascals]",
                                     L"pressure:psi [psi, Pounds per square inch]"};
    EXPECT_EQ(offered(L""), all);
    // The model gives the same text for display.
    const auto& model = selector.completionItems();
    EXPECT_EQ(model.text(model.index(2, 0), korr::DisplayRole), all[2]);
    EXPECT_EQ(model.text(model.index(0, 0), korr::DisplayRole), L"");

    // Keeps the empty row and the two pressure rows, 0, 4 and 5 of the full list.
    selector.setQuantityFilter(L"pressure");
    EXPECT_EQ(offered(L""), (std::vector<String>{all[0], all[4], all[5]}));
    // A filter that names no quantity still leaves the empty row, so "no unit" can be chosen.
    selector.setQuantityFilter(L"nothing");
    EXPECT_EQ(offered(L""), std::vector<String>{L""});
    // An empty filter means no filter, and the full list comes back in its first order.
    selector.setQuantityFilter(L"");
    EXPECT_EQ(offered(L""), all);
}

TEST_F(UnitSelector, RowsAreNeverReadAfterTheirUnitsAreReplaced)
{
    // A view reads every row whenever the list changes.
    std::vector<String> seen;
    // Reads the text of every row, as a view would. A row that still pointed into replaced units
    // would be read here.
    const auto readAll = [&] {
        for (const lumo::UnitsAutoCompleteModelItem& item : selector.completionItems().items())
            seen.push_back(item.displayText());
    };
    // Listening on both sides of a reset matters: the first signal comes while the old rows must
    // still be readable, the second when the new ones must be.
    selector.completionModel()->aboutToReset.connect(readAll);
    selector.completionModel()->reset.connect(readAll);

    korr::units::UnitsModel other = testUnits();
    // Leaves distance with metres alone, so the list shrinks from six rows to four and then grows
    // back to six.
    other.quantity(L"distance")->units.resize(1);
    selector.setUnits(other);
    selector.setUnits(testUnits());
    // The psi row ends the list with either set of units, so it is the last text read.
    EXPECT_EQ(seen.back(), L"pressure:psi [psi, Pounds per square inch]");
}

// Each case lists the complete answer, the empty row first. That row is offered even when nothing
// else matches, as for "klick", an alias of km.
TEST_F(UnitSelector, TypedTextIsAPrefixOfUnitIdQuantityIdOrLongNameInAnyCase)
{
    struct Case
    {
        const wchar_t* typed;
        std::vector<String> rows;
    };
    const Case cases[] = {
        // Unit ids km and kPa, long names Kilometres and Kilopascals.
        {L"k", {L"", L"distance:km [km, Kilometres]", L"pressure:kPa [kPa, Kilopascals]"}},
        {L"KM", {L"", L"distance:km [km, Kilometres]"}},
        // Unit ids m and mile, long names Metres and Miles.
        {L"m", {L"", L"distance:m [m, Metres]", L"distance:mile [mi, Miles]"}},
        // The quantity id offers all of its units.
        {L"PRESS",
         {L"", L"pressure:kPa [kPa, Kilopascals]", L"pressure:psi [psi, Pounds per square inch]"}},
        {L"pounds p", {L"", L"pressure:psi [psi, Pounds per square inch]"}},
        // Display units and aliases are not searched; the prefix is anchored.
        {L"mi", {L"", L"distance:mile [mi, Miles]"}},
        {L"klick", {L""}},
        {L"etres", {L""}},
        {L"\u00e9\U0001F600[:#", {L""}},
    };
    // The typed text is added to the failure message, since all cases share one assertion.
    for (const Case& c : cases)
        EXPECT_EQ(offered(c.typed), c.rows) << String(c.typed);
}

// Covers the two texts the selector shows. For a known unit the edit text is the long name with
// the display unit, and the tool tip has the same form as a row. The tool tip tells an empty
// reference ("No Selection") from one that cannot be resolved (an empty text).
TEST_F(UnitSelector, TextsOfKnownUnknownAndNoUnit)
{
    EXPECT_EQ(selector.editText(), L"");
    EXPECT_EQ(selector.toolTip(), L"No Selection");

    selector.setUnit(UnitRef(L"km"));
    // The reference was given without a quantity; the selector finds km under distance and fills
    // it in.
    EXPECT_EQ(selector.unit(), UnitRef(L"km", L"distance"));
    EXPECT_EQ(selector.editText(), L"Kilometres [km]");
    EXPECT_EQ(selector.toolTip(), L"distance:km [km, Kilometres]");

    // A unit the system does not hold shows its script id.
    selector.setUnit(UnitRef(L"furlong", L"distance"));
    EXPECT_EQ(selector.unit(), UnitRef(L"furlong", L"distance"));
    EXPECT_EQ(selector.editText(), L"distance:furlong");
    EXPECT_EQ(selector.toolTip(), L"");

    // A quantity without a unit.
    selector.setUnit(UnitRef(L"", L"speed"));
    EXPECT_EQ(selector.editText(), L"speed:");
    EXPECT_EQ(selector.toolTip(), L"");

    selector.setUnit(UnitRef());
    EXPECT_EQ(selector.editText(), L"");
    EXPECT_EQ(selector.toolTip(), L"No Selection");
}

// Six calls give three announcements. The comparison is made after the reference is resolved:
// "klick" is an alias of km, so setting it changes nothing, while adding the third part does,
// although the unit stays km.
TEST_F(UnitSelector, ChangesAreAnnouncedOnlyWhenTheShownReferenceDiffers)
{
    selector.setUnit(UnitRef(L"km"));
    // The same unit by another name, and exactly the same reference.
    selector.setUnit(UnitRef(L"klick", L"distance"));
    selector.setUnit(UnitRef(L"km", L"distance"));
    // The third part counts.
    selector.setUnit(UnitRef(L"km", L"distance", L"lap"));
    selector.setUnit(UnitRef());
    selector.setUnit(UnitRef());
    EXPECT_EQ(emitted, (std::vector<UnitRef>{UnitRef(L"km", L"distance"),
                                             UnitRef(L"km", L"distance", L"lap"), UnitRef()}));

    // The initial unit is shown without an announcement.
    UnitSelectorModel other(UnitRef(L"psi"), units);
    // Counts with a listener of its own, because the fixture's listener hears only the fixture's
    // selector.
    int count = 0;
    other.unitChanged.connect([&count] { ++count; });
    EXPECT_EQ(other.unit(), UnitRef(L"psi", L"pressure"));
    EXPECT_EQ(count, 0);
}

// Commits five texts, of which three change the unit. The two that name no unit leave the
// selection as it was and announce nothing.
TEST_F(UnitSelector, CommittingAndChoosingRows)
{
    selector.commitText(L"distance:mile");
    EXPECT_EQ(selector.unit(), UnitRef(L"mile", L"distance"));
    // A text that names no unit shows the current one again.
    selector.commitText(L"Miles [mi]x");
    EXPECT_EQ(selector.unit(), UnitRef(L"mile", L"distance"));
    EXPECT_EQ(selector.editText(), L"Miles [mi]");
    // Both halves exist, but km belongs to distance, so the pair names no unit and mile stays.
    selector.commitText(L"pressure:km");
    EXPECT_EQ(selector.unit(), UnitRef(L"mile", L"distance"));
    // A bare unit id is looked for in every quantity.
    selector.commitText(L"kPa");
    EXPECT_EQ(selector.unit(), UnitRef(L"kPa", L"pressure"));
    // An empty text is a valid entry that clears the selection, unlike a text that cannot be read.
    selector.commitText(L"");
    EXPECT_EQ(selector.unit(), UnitRef());
    EXPECT_EQ(emitted, (std::vector<UnitRef>{UnitRef(L"mile", L"distance"),
                                             UnitRef(L"kPa", L"pressure"), UnitRef()}));

    // Starts a fresh record, so that the row choices are judged apart from the commits above.
    emitted.clear();
    // Row 2 is km and row 0 clears the unit. The rows -1 and 99 lie outside 0 to 5 and announce
    // nothing.
    selector.chooseRow(2);
    selector.chooseRow(0);
    selector.chooseRow(-1);
    selector.chooseRow(99);
    EXPECT_EQ(emitted, (std::vector<UnitRef>{UnitRef(L"km", L"distance"), UnitRef()}));
}

TEST_F(UnitSelector, TheDialogOpensOnTheDefaultQuantityWithoutASelection)
{
    selector.setDefaultQuantity(L"pressure");
    // The default quantity is used only while nothing is selected: the dialog gets a reference
    // with a quantity and no unit. Once m is set, the dialog gets that unit, although it belongs
    // to another quantity.
    EXPECT_EQ(selector.dialogUnit(), UnitRef(L"", L"pressure"));
    selector.setUnit(UnitRef(L"m"));
    EXPECT_EQ(selector.dialogUnit(), UnitRef(L"m", L"distance"));
    EXPECT_EQ(selector.dialogTitle(), L"Select Units");
}

using FakeProvider = lumo::testing::FakeMathInfoProvider;

TEST_F(UnitSelector, AProviderWithUnitsReplacesTheUnitsAndTheRows)
{
    FakeProvider provider;
    // Without information the units stay.
    selector.setMathInfoProvider(&provider);
    // The provider's information is still null here, so the six rows of the fixture's units
    // remain.
    EXPECT_EQ(selector.completionItems().count(), 6);

    korr::units::UnitsModel speed;
    speed.append(lumo::testing::quantityOf(
        L"speed", L"Speed",
        {lumo::testing::unitOf(L"speed", L"kph", L"Kilometres per hour", L"km/h")}));
    // Given a copy of speed in shared ownership, so the information does not depend on the local
    // model.
    provider.info = new lumo::MathInfo(std::make_shared<const korr::units::UnitsModel>(speed), {});
    // The same provider is set a second time, now that it has something to give, and the rows are
    // rebuilt from it.
    selector.setMathInfoProvider(&provider);
    EXPECT_EQ(selector.mathInfoProvider(), &provider);
    // Both the unit id kph and the long name begin with "k", yet the row is offered once.
    EXPECT_EQ(offered(L"k"), (std::vector<String>{L"", L"speed:kph [km/h, Kilometres per hour]"}));
    // km went away with the old units, so the text names nothing and the selection stays empty.
    selector.commitText(L"km");
    EXPECT_EQ(selector.unit(), UnitRef());
}

// --- The selection dialog ----------------------------------------------------

TEST(UnitSelectorDialog, SetUnitSelectsQuantityAndUnit)
{
    const korr::units::UnitsModel units = testUnits();
    UnitSelectorDialogModel dialog(units, L"");
    // An empty filter gives the dialog its quantity list and the larger width; the filtered dialog
    // in the next test has no list and opens at 300.
    EXPECT_TRUE(dialog.hasQuantityList());
    EXPECT_EQ(dialog.initialWidth(), 450);
    EXPECT_EQ(dialog.chosen(), UnitRef());

    dialog.setUnit(UnitRef(L"psi", L"pressure"));
    // Quantity rows count all quantities: distance is 0, pressure 1 and speed 2. Unit rows count
    // within the selected quantity, so psi is row 1 of pressure.
    EXPECT_EQ(dialog.selectedQuantityRow(), 1);
    EXPECT_EQ(dialog.selectedUnitRow(), 1);
    EXPECT_EQ(dialog.chosen(), UnitRef(L"psi", L"pressure"));

    // A quantity alone: its first unit is highlighted, not chosen.
    dialog.setUnit(UnitRef(L"", L"distance"));
    EXPECT_EQ(dialog.selectedQuantityRow(), 0);
    EXPECT_EQ(dialog.selectedUnitRow(), -1);
    EXPECT_EQ(dialog.highlightedUnitRow(), 0);
    EXPECT_EQ(dialog.chosen(), UnitRef(L"", L"distance"));

    // An unknown quantity clears both selections and keeps the choice.
    dialog.setUnit(UnitRef(L"m", L"volume"));
    EXPECT_EQ(dialog.selectedQuantityRow(), -1);
    EXPECT_EQ(dialog.highlightedQuantityRow(), 0);
    EXPECT_EQ(dialog.selectedUnitRow(), -1);
    EXPECT_EQ(dialog.chosen(), UnitRef(L"", L"distance"));

    // A unit id the quantity lacks leaves the quantity chosen.
    dialog.setUnit(UnitRef(L"psi", L"distance"));
    EXPECT_EQ(dialog.chosen(), UnitRef(L"", L"distance"));

    // Speed has no row in the selector's list but can be picked here. With no units there is
    // nothing to highlight, and picking unit row 0 changes nothing.
    dialog.pickQuantity(2);
    EXPECT_EQ(dialog.chosen(), UnitRef(L"", L"speed"));
    EXPECT_EQ(dialog.highlightedUnitRow(), -1);
    dialog.pickUnit(0);
    EXPECT_EQ(dialog.chosen(), UnitRef(L"", L"speed"));
    dialog.pickQuantity(0);
    // Row 2 of distance is mile. Picking a unit completes the reference that picking the quantity
    // began.
    dialog.pickUnit(2);
    EXPECT_EQ(dialog.chosen(), UnitRef(L"mile", L"distance"));
}

// With a filter the quantity is fixed. A reference within it is taken as it stands, and one to
// another quantity becomes the filter's quantity without a unit.
TEST(UnitSelectorDialog, AQuantityFilterReplacesAReferenceToAnotherQuantity)
{
    const korr::units::UnitsModel units = testUnits();
    UnitSelectorDialogModel dialog(units, L"distance");
    EXPECT_FALSE(dialog.hasQuantityList());
    EXPECT_EQ(dialog.initialWidth(), 300);

    dialog.setUnit(UnitRef(L"km", L"distance"));
    EXPECT_EQ(dialog.chosen(), UnitRef(L"km", L"distance"));
    EXPECT_EQ(dialog.selectedUnitRow(), 1);

    dialog.setUnit(UnitRef(L"psi", L"pressure"));
    // Must stop the test on failure, because the next line follows the pointer.
    ASSERT_NE(dialog.currentQuantity(), nullptr);
    EXPECT_EQ(dialog.currentQuantity()->id, L"distance");
    EXPECT_EQ(dialog.selectedUnitRow(), -1);
    // Differs from the unfiltered dialog, where a quantity without a unit highlights its first
    // unit row.
    EXPECT_EQ(dialog.highlightedUnitRow(), -1);
    EXPECT_EQ(dialog.chosen(), UnitRef(L"", L"distance"));
}

// --- The units overview ------------------------------------------------------

TEST(UnitsOverview, BothVersionsOfThePage)
{
    korr::units::UnitsModel units;
    // Long name, display unit and aliases carry characters that HTML must have escaped, so the
    // expected rows show which fields are escaped.
    korr::units::UnitDefinition rankine =
        lumo::testing::unitOf(L"temp", L"R", L"Rankine's <scale>", L"\u00b0R", 1.8);
    rankine.aliases = {L"rank & file", L"'R"};
    // The empty display name makes the heading fall back to "temp".
    units.append(lumo::testing::quantityOf(L"temp", L"", {rankine}));
    units.append(lumo::testing::quantityOf(
        L"speed", L"Speed \"fast\"", {lumo::testing::unitOf(L"speed", L"kph", L"Kph", L"km/h")}));

    // The colour hook is in force only inside this lambda, so the pages must be made there and the
    // real system colours are back before anything is compared.
    const lumo::UnitsOverviewPages pages = [&] {
        const korr::ui::SystemColourHook::Scope systemColours([](int entry) {
            // Puts the entry number into the red byte, so each colour in the page tells which
            // entry was asked for: entry 5 becomes #05AB0C. The fourth byte does not show in the
            // page.
            return korr::RgbaColour{static_cast<std::uint8_t>(entry), 0xAB, 0x0C, 0x10};
        });
        return lumo::unitsOverviewPages(units, L"Bench's tool");
    }();

    const String header = L"<h2>Units Overview</h2><h3>Bench&apos;s tool</h3>";
    const String columns =
        L"<tr><th width=\"50%\" align=\"left\">Name</th><th width=\"20%\" align=\"left\">Unit</th>"
        L"<th width=\"30%\" align=\"left\">Math/Script Name</th></tr>";
    // Left without its closing bracket, because the coloured page inserts the border colours
    // before it and the plain page closes it at once.
    const String table = L"<table width=\"100%\" border=\"1\" cellpadding=\"5\" cellspacing=\"0\"";
    const String border = L" bordercolor =\"#10AB0C\" bordercolorlight=\"#10AB0C\" "
                          L"bordercolordark=\"#10AB0C\"";
    const String temp =
        L"<tr><td valign=\"top\">Rankine&apos;s &lt;scale&gt;</td><td valign=\"top\">&deg;R</td>"
        L"<td valign=\"top\">temp:R<br><br><i>Aliases:</i><br>rank &amp; file<br>&apos;R</td></tr>";
    const String speed = L"<tr><td valign=\"top\">Kph</td><td valign=\"top\">km/h</td>"
                         L"<td valign=\"top\">speed:kph</td></tr>";

    // As narrow text, so that a failure shows where the pages differ.
    EXPECT_EQ(pages.plain.toUtf8(), String(L"<html><body>" + header + L"<p><b>temp Units</b><br>" +
                                           table + L">" + columns + temp + L"</table></p><br><br>" +
                                           L"<p><b>Speed \"fast\" Units</b><br>" + table + L">" +
                                           columns + speed + L"</table></p><br><br></body></html>")
                                        .toUtf8());
    EXPECT_EQ(pages.coloured.toUtf8(),
              String(L"<html><body bgcolor=\"#05AB0C\" text=\"#08AB0C\" link=\"#0DAB0C\">" +
                     header + L"<p><b>temp Units</b><br>" + table + border + L">" + columns + temp +
                     L"</table></p><br><br>" + L"<p><b>Speed \"fast\" Units</b><br>" + table +
                     border + L">" + columns + speed + L"</table></p><br><br></body></html>")
                  .toUtf8());
    EXPECT_EQ(lumo::unitsOverviewTitle(L"Bench"), L"Unit Info - Bench");
}

} // namespace
