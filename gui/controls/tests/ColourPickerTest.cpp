// The colour picker (typing, keys, the dialog seam and its remembered size),
// the swatch model of its dialog, and the smart colour and gradient
// properties (texts, refused setters, shared editors, checking, archives,
// inheritance).
#include "gui/controls/ColourPicker.h"
#include "gui/controls/AutoCompleteHandler.h"
#include "gui/controls/ColourModels.h"
#include "gui/controls/ColourSwatchModel.h"
#include "gui/controls/SharedPickerSlot.h"
#include "gui/controls/SmartColourProperty.h"
#include "gui/controls/SmartGradientProperty.h"

#include "core/foundation/archivexml/ArchiveXml.h"
#include "core/foundation/base/Exception.h"
#include "core/foundation/ui/ColourGroup.h"
#include "core/models/properties/PropertyModel.h"
#include "gui/graphics/testsupport/Settle.h"
#include "gui/grids/GridCellRenderInfo.h"
#include "gui/widgets/TextEdit.h"
#include "testing/KeyEvents.h"

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/dcmemory.h>
#include <wx/frame.h>
#include <wx/image.h>
#include <wx/panel.h>
#include <wx/sizer.h>

#include <functional>
#include <optional>
#include <vector>

namespace korr::gui::wx {
namespace {

// The Named group has entries of exactly this value and of kBlue, so a picker given either literal
// ends up following the entry, as the tests on source() below rely on.
constexpr ColourRgba kRed{255, 0, 0, 255};
constexpr ColourRgba kBlue{0, 0, 255, 255};
// No "Named" colour has this value.
constexpr ColourRgba kOdd{0x12, 0x34, 0x57, 255};

// Returns the registry's own entry, so tests can compare it by address with SmartColour::source().
// The group pointer is used directly, which means the Named group has to be registered before the
// first call.
IColourSource* named(const char* name)
{
    return ColourGroupRegistry::instance().find(String("Named"))->find(String(name));
}

// Holds one picker in a shown frame and counts its colourChanged signals in changes_. The dialog
// is replaced by a runner hook, so openDialog() returns at once with the answer set by
// answerDialog() and leaves its title and size in the members.
class PickerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The recent list and the dialog size are static and outlive a picker. Without this reset
        // a test would see the colours and the size that an earlier one left behind; (-1, -1)
        // stands for no size remembered yet.
        RecentColours::list().clear();
        ColourPicker::lastDialogSize() = wxSize(-1, -1);
        frame_ = new wxFrame(nullptr, wxID_ANY, "picker");
        picker_ = new ColourPicker(frame_);
        picker_->colourChanged.connect([this](const SmartColour&) { ++changes_; });
        frame_->Show();
    }
    void TearDown() override
    {
        // The runner's lambda writes to this fixture, so its hook is taken down before the window
        // goes. Destroy() merely queues a top-level window for deletion; settling lets that happen
        // inside this test and not during the next.
        runner_.reset();
        frame_->Destroy();
        korr::testing::settle(3);
        RecentColours::list().clear();
    }

    // What the user does: types the text, then presses Enter.
    void type(const char* text)
    {
        TextEdit* edit = picker_->textEdit();
        // With the old text selected, WriteText replaces it instead of inserting into it. The
        // completion list is closed before commit(), so the commit runs with no list open.
        edit->SelectAll();
        edit->WriteText(String(text));
        picker_->completion().hide();
        edit->commit();
    }

    // A dialog that answers `result`, choosing `chosen` and closing at `size`.
    void answerDialog(int result, const SmartColour& chosen, wxSize size)
    {
        runner_.reset();
        // The answer is captured by value because the lambda runs later, when the picker opens its
        // dialog and the arguments of this call are gone.
        runner_.emplace([this, result, chosen, size](ColourPicker::DialogRequest& request) {
            requests_.push_back(request.title);
            // The requested size has to be noted before the answer overwrites it in the same
            // field.
            openedAt_ = request.size;
            request.colour = chosen;
            request.size = size;
            return result;
        });
    }

    wxFrame* frame_ = nullptr;
    // Owned by frame_ as a child window and deleted with it, so no test deletes it.
    ColourPicker* picker_ = nullptr;
    int changes_ = 0;
    std::vector<String> requests_;
    // A default wxSize is (0, 0), so a value of (-1, -1) here can come only from a request that
    // was really made.
    wxSize openedAt_;
    std::optional<ColourPicker::DialogRunnerHook::Scope> runner_;
};

TEST_F(PickerTest, TypedTextFollowsNamedColoursStaysLiteralOrUnsets)
{
    struct Case
    {
        const char* typed;
        IColourSource* source; // null: a literal, or unset
        bool set;
        const char* shown;
    };
    // A hex text equal to a Named value becomes that entry and is shown by name: "#FF0000" turns
    // into "Red". "#123457" matches no entry and stays as typed. Text that is no colour unsets the
    // colour and empties the field.
    const Case cases[] = {
        {"#FF0000", named("Red"), true, "Red"},
        {"#123457", nullptr, true, "#123457"},
        {"no such colour", nullptr, false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        // Starting from blue makes each typed text a real change. The counter is cleared
        // afterwards because this call emits too.
        picker_->setColour(SmartColour(kBlue));
        changes_ = 0;
        type(c.typed);
        const SmartColour now = picker_->colour();
        EXPECT_EQ(now.isSet(), c.set);
        if (c.set) {
            EXPECT_EQ(now.source(), c.source);
        }
        EXPECT_EQ(picker_->textEdit()->text(), String(c.shown));
        EXPECT_EQ(changes_, 1);
        // An unset colour is painted with a transparent brush, so the swatch shows whether there
        // is a colour at all.
        EXPECT_EQ(picker_->swatchBrush().IsTransparent(), !c.set);
        ASSERT_FALSE(RecentColours::list().empty());
        // The new value heads the recent list even when it is unset, as in the third case.
        EXPECT_TRUE(RecentColours::list().front() == now);
    }
}

TEST_F(PickerTest, TheSameColourAgainEmitsNothingAndAddsNoRecentEntry)
{
    picker_->setColour(SmartColour(kOdd));
    ASSERT_EQ(changes_, 1);
    // Taken after the first colour has been recorded, so the final check sees just what the later
    // calls add.
    const std::size_t recent = RecentColours::list().size();

    picker_->setColour(SmartColour(kOdd));
    // A literal of a Named value is that entry, so it is the same colour.
    picker_->setColour(SmartColour(named("Red")));
    // Saved between the two calls so that a failure tells whether the Named entry or the equal
    // literal emitted. The count goes 1 for kOdd, 2 for Red, and stays 2 for the literal red.
    const int afterRed = changes_;
    picker_->setColour(SmartColour(kRed));

    EXPECT_EQ(afterRed, 2);
    EXPECT_EQ(changes_, 2);
    EXPECT_EQ(RecentColours::list().size(), recent + 1);
}

TEST_F(PickerTest, LiteralTextShowsTheHexTextOfANamedColour)
{
    picker_->setColour(SmartColour(named("Red")));
    // This changes the display alone: the picker still holds the Named entry but writes its value
    // instead of its name.
    picker_->setLiteralText(true);
    EXPECT_EQ(picker_->textEdit()->text(), String("#FF0000"));
}

TEST_F(PickerTest, EscapeRestoresTheTextOfTheColour)
{
    picker_->setColour(SmartColour(named("Red")));
    // ChangeValue sends no text event, so the field holds a half-typed "Blu" while the picker's
    // colour is still Red.
    picker_->textEdit()->ChangeValue("Blu");
    wxKeyEvent escape = korr::testing::keyEvent(wxEVT_KEY_DOWN);
    escape.m_keyCode = WXK_ESCAPE;
    picker_->onKey(escape);
    EXPECT_EQ(picker_->textEdit()->text(), String("Red"));
    // The one change is the setColour at the start; restoring the text emits nothing.
    EXPECT_EQ(changes_, 1);
}

TEST_F(PickerTest, KeysThatOpenTheDialogAndArrowsThatDoNothing)
{
    // Cancelling leaves the picker's colour and the remembered size alone, so the keys below all
    // meet the same state. The number of recorded titles tells whether a dialog was opened.
    answerDialog(wxID_CANCEL, SmartColour(), wxSize(1, 1));
    struct Case
    {
        const char* name;
        int key;
        bool alt;
        bool opens;
    };
    const Case cases[] = {
        {"F2", WXK_F2, false, true},          {"F4", WXK_F4, false, true},
        {"Alt+Up", WXK_UP, true, true},       {"Alt+Down", WXK_DOWN, true, true},
        {"Up", WXK_UP, false, false},         {"Down", WXK_DOWN, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        requests_.clear();
        wxKeyEvent event = korr::testing::keyEvent(wxEVT_KEY_DOWN);
        event.m_keyCode = c.key;
        event.SetAltDown(c.alt);
        // The handler is called directly, so the outcome depends neither on the focus nor on the
        // platform's key delivery.
        picker_->onKey(event);
        EXPECT_EQ(requests_.size(), c.opens ? 1u : 0u);
        // Every one of these keys ends at the picker.
        EXPECT_FALSE(event.GetSkipped());
    }
    // Other keys go on; Tab goes on to the parent, which moves the focus.
    for (int key : {int('A'), int(WXK_TAB)}) {
        wxKeyEvent other = korr::testing::keyEvent(wxEVT_KEY_DOWN);
        other.m_keyCode = key;
        // Propagation is switched off first, so that a true ShouldPropagate() afterwards proves
        // the picker turned it on again. That is expected for Tab and not for 'A', although both
        // are skipped.
        other.StopPropagation();
        picker_->onKey(other);
        EXPECT_TRUE(other.GetSkipped()) << key;
        EXPECT_EQ(other.ShouldPropagate(), key == WXK_TAB) << key;
    }
}

TEST_F(PickerTest, TheWheelCountsWholeNotchesAndKeepsTheRest)
{
    struct Case
    {
        std::vector<int> rotations;
        int remainder;
    };
    // With 120 units to a notch, 60 + 60 makes one notch and leaves 0, and 100 + 100 = 200 leaves
    // 80. The remainder keeps its sign: -50 - 100 = -150 is one notch back with -30 left over.
    const Case cases[] = {
        {{60}, 60}, {{60, 60}, 0}, {{100, 100}, 80}, {{-50, -100}, -30}, {{-240}, 0},
    };
    for (const Case& c : cases) {
        // The remainder is state of the picker, so each case needs a fresh one. It lives on the
        // stack and leaves the frame's child list when the round ends, before the frame is
        // destroyed.
        ColourPicker picker(frame_);
        for (int rotation : c.rotations) {
            wxMouseEvent wheel(wxEVT_MOUSEWHEEL);
            wheel.m_wheelRotation = rotation;
            wheel.m_wheelDelta = 120;
            picker.onWheel(wheel);
        }
        EXPECT_EQ(picker.wheelRemainder(), c.remainder) << c.rotations.size();
    }
}

TEST_F(PickerTest, HintsAndAHiddenText)
{
    picker_->setMultipleValues(true);
    EXPECT_EQ(String(picker_->textEdit()->GetHint()), multipleValuesText());
    picker_->setMultipleValues(false);
    // Leaving the mixed state has to remove the hint as well, or an empty field would go on
    // claiming several values.
    EXPECT_TRUE(picker_->textEdit()->GetHint().empty());

    picker_->hideText();
    EXPECT_FALSE(picker_->showText());
    EXPECT_FALSE(picker_->textEdit()->IsShown());
    // Once the text is hidden the swatch gets a sizer proportion, so it grows into the space the
    // field gave up.
    EXPECT_EQ(picker_->GetSizer()->GetItem(picker_->swatch())->GetProportion(), 1);
}

TEST_F(PickerTest, TheDialogSizeIsKeptOnlyAfterOk)
{
    picker_->setColour(SmartColour(kBlue));
    // The runner fills in a colour and a size in spite of the cancel, which shows that the picker
    // ignores both and not merely that nothing was offered.
    answerDialog(wxID_CANCEL, SmartColour(kOdd), wxSize(400, 300));
    picker_->openDialog();
    EXPECT_EQ(ColourPicker::lastDialogSize(), wxSize(-1, -1));
    // Blue is a Named colour: the picker follows that entry.
    EXPECT_EQ(picker_->colour().source(), named("Blue"));

    answerDialog(wxID_OK, SmartColour(kOdd), wxSize(420, 310));
    picker_->openDialog();
    // The second dialog still asks for (-1, -1): the 400 by 300 of the cancelled one was not
    // stored. The third, further down, opens at the 420 by 310 that was accepted here.
    EXPECT_EQ(openedAt_, wxSize(-1, -1));
    EXPECT_TRUE(picker_->colour() == SmartColour(kOdd));
    EXPECT_EQ(ColourPicker::lastDialogSize(), wxSize(420, 310));

    picker_->setDialogTitle(String("Needle"));
    answerDialog(wxID_CANCEL, SmartColour(), wxSize(1, 1));
    picker_->openDialog();
    EXPECT_EQ(openedAt_, wxSize(420, 310));
    // Three dialogs ran: cancelled, accepted, cancelled. The new title was set before the third,
    // so the first has the default title and the last the new one.
    ASSERT_EQ(requests_.size(), 3u);
    EXPECT_EQ(requests_[0], String("Pick Colour"));
    EXPECT_EQ(requests_[2], String("Needle"));
}

TEST_F(PickerTest, SetColourAndDefaultTakesTheCallersDefault)
{
    SmartColour value(named("Red"));
    value.setColour(kOdd); // now a literal whose default is Named/Red
    picker_->setColourAndDefault(value);
    // This is a copy, so the reset below tests the default that came along without changing the
    // picker. If only the colour had been taken over, the reset could not lead back to Named/Red.
    SmartColour held = picker_->colour();
    EXPECT_EQ(held.source(), nullptr);
    held.resetToDefault();
    EXPECT_EQ(held.source(), named("Red"));
}

TEST_F(PickerTest, CompletionLeavesOutTheRecentRows)
{
    picker_->setColour(SmartColour(kOdd));
    ColourModelAutoComplete& model = picker_->completionModel();
    const int recent = model.recentGroup()->count();
    // Without at least one recent row the loop would never meet a row that has to be skipped.
    ASSERT_GT(recent, 0);
    // The recent colours are the leading rows of the completion model, so a row is left out
    // exactly when its number is below their count.
    for (int row = 0; row < model.rowCount(); ++row)
        EXPECT_EQ(picker_->skipsCompletionRow(model.index(row, 0)), row < recent) << row;
}

TEST(ColourSwatchModel, ShowsWholeRowsOfTheSortedNamedColours)
{
    ColourSwatchModel model;
    const ColourGroup* namedGroup = ColourGroupRegistry::instance().find(String("Named"));
    ASSERT_EQ(model.sources().size(), static_cast<std::size_t>(namedGroup->count()));
    const int count = namedGroup->count();
    EXPECT_EQ(model.columnCount(), 16);
    // The row count and the limit of 144 further down are worked out from this number, so adding
    // or removing a Named colour means changing them together: 146 / 16 gives 9 whole rows.
    ASSERT_EQ(count, 146);
    EXPECT_EQ(model.rowCount(), 9);

    // Asking that no entry sorts before its predecessor, rather than that the predecessor is less,
    // lets neighbours that compare equal pass.
    for (std::size_t i = 1; i < model.sources().size(); ++i)
        EXPECT_FALSE(swatchLess(model.sources()[i]->colour(), model.sources()[i - 1]->colour()));

    const ModelIndex first = model.index(0, 0);
    RgbaColour painted;
    EXPECT_TRUE(model.colour(first, 16, painted));
    EXPECT_EQ(painted, model.sources()[0]->colour());
    EXPECT_EQ(model.text(first, 6), model.sources()[0]->name());
    EXPECT_EQ(model.text(first, 5), String());
    EXPECT_EQ(model.colourAt(first).source(), model.sources()[0]);

    // The sorted-last colours past the full rows are not shown.
    // The two sorted last (146 = 9 * 16 + 2) are kept but not shown.
    for (std::size_t i = 0; i < model.sources().size(); ++i) {
        const bool shown = i < 144;
        const ModelIndex at = model.indexOfColour(SmartColour(model.sources()[i]));
        EXPECT_EQ(at.isValid(), shown) << i;
        if (shown) {
            // The cells are filled row by row: entry 35, for example, is found at row 2, column 3,
            // as 2 * 16 + 3 = 35.
            EXPECT_EQ(at.row() * 16 + at.column(), static_cast<int>(i));
        }
    }
    // Past the shown rows (the two unshown colours included), past the
    // columns, before the first row, and no index at all.
    const ModelIndex outside[] = {ModelIndex(model.rowCount(), 0), ModelIndex(model.rowCount(), 1),
                                  ModelIndex(0, 16), ModelIndex(-1, 0), ModelIndex(0, -1),
                                  ModelIndex()};
    for (const ModelIndex& at : outside) {
        SCOPED_TRACE(::testing::Message() << at.row() << ", " << at.column());
        EXPECT_FALSE(model.colour(at, 16, painted));
        EXPECT_FALSE(model.colourAt(at).isSet());
        EXPECT_EQ(model.text(at, 6), String());
    }
}

// --- Properties --------------------------------------------------------------

String writeProperty(Property& property)
{
    ArchiveXml archive(ArchiveWrite);
    {
        // The element lives in an inner scope so that it is closed before the text is taken from
        // the archive.
        ArchiveElement root(L"p", archive);
        property.serialize(archive);
    }
    String text;
    archive.writeToString(text, false);
    return text;
}

void readProperty(const String& text, Property& property)
{
    ArchiveXml archive(ArchiveRead);
    archive.readFromString(text);
    // The element name has to match the one writeProperty() uses. A text of just "<p/>" therefore
    // reads as a property saved without a value.
    ArchiveElement root(L"p", archive);
    property.serialize(archive);
}

// Gives the editors a shown window to live in. The shared picker is reached through a static slot
// and not through this fixture, so it is state that tests have in common; it sits under the
// frame's windows and goes with them.
class ColourPropertyTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        frame_ = new wxFrame(nullptr, wxID_ANY, "properties");
        frame_->Show();
    }
    void TearDown() override
    {
        frame_->Destroy();
        korr::testing::settle(3);
    }

    // The property works on the caller's colour in place, which is how tests see a pick in their
    // local variable. The colour must therefore outlive the property and an editor still open on
    // it.
    RCPtr<SmartColourProperty> make(SmartColour& colour, const char* key = "colour")
    {
        return RCPtr<SmartColourProperty>(
            new SmartColourProperty(String(key), String("Colour"), colour));
    }

    wxFrame* frame_ = nullptr;
};

TEST_F(ColourPropertyTest, ShowsTheNameOfTheColour)
{
    SmartColour red(named("Red"));
    SmartColour blue(kBlue);
    EXPECT_EQ(make(red)->valueText(), String("Red"));
    // A literal in a property is not matched with the Named colours, so it shows hex text here,
    // whereas a picker given the same value would turn it into the entry Blue.
    EXPECT_EQ(make(blue)->valueText(), String("#0000FF"));
    EXPECT_EQ(make(blue)->value().toString(), String("#0000FF"));
    // An empty description is the label.
    EXPECT_EQ(make(blue)->hint(), String("Colour"));
}

TEST_F(ColourPropertyTest, TextAndVariantValuesAreRefused)
{
    SmartColour colour(kBlue);
    SmartGradient gradient;
    auto colourProperty = make(colour);
    RCPtr<SmartGradientProperty> gradientProperty(
        new SmartGradientProperty(String("g"), String("Gradient"), gradient));
    struct Case
    {
        const char* expected;
        std::function<void()> call;
    };
    // Both setters of a colour property end in the same refusal: setValueText reports setValue, so
    // it passes through there, even with an empty text.
    const Case cases[] = {
        {"SmartColourProperty::setValue not expected",
         [&] { colourProperty->setValue(String("Red")); }},
        {"SmartColourProperty::setValue not expected",
         [&] { colourProperty->setValueText(String("")); }},
        {"SmartColourProperty::setValueVariant not expected",
         [&] { colourProperty->setValueVariant(Variant(3)); }},
        {"SmartGradientProperty::setValue not expected",
         [&] { gradientProperty->setValue(String("Predefined/HueShift")); }},
        {"SmartGradientProperty::setValueVariant not expected",
         [&] { gradientProperty->setValueVariant(Variant(String("x"))); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        try {
            c.call();
            ADD_FAILURE() << "no exception";
        } catch (const InternalException& e) {
            EXPECT_EQ(e.message(), String(c.expected));
        }
    }
    // A refused call must leave the edited colour as it was.
    EXPECT_TRUE(colour == SmartColour(kBlue));
}

TEST_F(ColourPropertyTest, ASecondEditorGetsAPrivatePickerDestroyedOnClose)
{
    SmartColour a(kBlue);
    SmartColour b(named("Red"));
    auto first = make(a, "a");
    auto second = make(b, "b");

    // The first edit takes the shared picker. While that is in use, the second property has to
    // make one of its own, or both would edit through one window.
    wxWindow* shared = first->createEditor(nullptr, frame_);
    ASSERT_NE(shared, nullptr);
    EXPECT_EQ(shared, SmartColourProperty::sharedPicker().picker());
    wxWindow* own = second->createEditor(nullptr, frame_);
    ASSERT_NE(own, nullptr);
    EXPECT_NE(own, shared);
    EXPECT_TRUE(static_cast<ColourPicker*>(own)->colour() == b);

    // The weak reference clears itself when the window is deleted. A private picker goes a little
    // after destroyEditor(), hence the settling before the check.
    wxWeakRef<wxWindow> ownRef(own);
    second->destroyEditor(nullptr, own);
    korr::testing::settle(3);
    EXPECT_FALSE(ownRef);

    first->destroyEditor(nullptr, shared);
    // Closing the shared picker only hides and frees it; the window itself stays for the next
    // edit.
    EXPECT_EQ(SmartColourProperty::sharedPicker().picker(), shared);
    EXPECT_FALSE(shared->IsShown());
    EXPECT_FALSE(SmartColourProperty::sharedPicker().inUse());

    // The next edit takes the shared picker again, for the new property only.
    wxWindow* again = second->createEditor(nullptr, frame_);
    EXPECT_EQ(again, shared);
    static_cast<ColourPicker*>(again)->setColour(SmartColour(kOdd));
    EXPECT_TRUE(b == SmartColour(kOdd));
    // The earlier property must be cut off when the picker changes hands, or this pick would also
    // be written to its colour.
    EXPECT_TRUE(a == SmartColour(kBlue));
    second->destroyEditor(nullptr, again);
}

// Several objects' colours edited at once: differing ones show "{Multiple}"
// and an empty colour, equal ones their colour; a pick reaches each member.
TEST_F(ColourPropertyTest, SeveralColoursEditedAtOnce)
{
    SmartColour a(kBlue);
    SmartColour b(kOdd);
    auto first = make(a, "a");
    auto second = make(b, "a");
    int reports = 0;
    second->changed.connect([&reports] { ++reports; });
    // The array holds plain pointers; the two counted pointers above keep the members alive.
    Property* both[] = {first.get(), second.get()};
    RefCountedGuardedPtr<Property> multi = first->makeMulti(both, 2);
    ASSERT_TRUE(multi);
    auto* picker = static_cast<ColourPicker*>(multi->createEditor(nullptr, frame_));
    ASSERT_NE(picker, nullptr);
    EXPECT_TRUE(picker->colour() == SmartColour());
    EXPECT_EQ(String(picker->textEdit()->GetHint()), multipleValuesText());
    picker->setColour(SmartColour(kBlue));
    // The values are compared here, not the sources, because the picker turns literal blue into
    // the Named entry.
    EXPECT_EQ(a.colour(), kBlue);
    EXPECT_EQ(b.colour(), kBlue);
    // One pick makes one report per member, not one for each colour that was written.
    EXPECT_EQ(reports, 1);
    multi->destroyEditor(nullptr, picker);

    // Now alike: the editor shows the colour.
    auto* again = static_cast<ColourPicker*>(multi->createEditor(nullptr, frame_));
    EXPECT_EQ(again->colour().colour(), kBlue);
    EXPECT_TRUE(String(again->textEdit()->GetHint()).empty());
    multi->destroyEditor(nullptr, again);
}

TEST_F(ColourPropertyTest, PickingTheDefaultChecksAndAnotherColourUnchecks)
{
    SmartColour parentColour(kBlue);
    SmartColour own(kOdd);
    auto parent = make(parentColour, "parent");
    auto property = make(own, "own");
    // Being checked means following the parent; being unchecked means having a colour of one's
    // own. Inheriting replaces the kOdd this property began with by a link to the parent's colour.
    property->inheritFrom(parent.get());
    // The parent's colour is the default now, and the colour follows it.
    EXPECT_EQ(own.source(), &parentColour);
    parentColour.setColour(kOdd);
    EXPECT_EQ(own.colour(), kOdd);
    parentColour.setColour(kBlue);
    // Connected after the inheritance and the parent's changes, so the count covers the picks
    // alone.
    int reports = 0;
    property->changed.connect([&reports] { ++reports; });

    auto* picker = static_cast<ColourPicker*>(property->createEditor(nullptr, frame_));
    picker->setColour(SmartColour(kOdd));
    EXPECT_FALSE(property->isChecked());
    EXPECT_EQ(reports, 1);

    // A pick that refers to the parent's colour is the default itself, so it checks the property
    // again. It is still a change, and the total reaches 3: kOdd, the parent's colour, Red.
    picker->setColour(SmartColour(&parentColour));
    EXPECT_TRUE(property->isChecked());
    EXPECT_TRUE(property->isDefault());

    picker->setColour(SmartColour(named("Red")));
    EXPECT_FALSE(property->isChecked());
    EXPECT_EQ(reports, 3);

    // Later changes of the parent reach a checked property.
    property->setChecked(true);
    parentColour.setColour(kRed);
    // Checking goes back to following the parent, so its new red shows through although Red had
    // been picked as an own colour before.
    EXPECT_EQ(property->effectiveValue().colour(), kRed);
    property->destroyEditor(nullptr, picker);
}

TEST_F(ColourPropertyTest, WithoutAParentEveryPickIsReported)
{
    SmartColour own(kOdd); // its own default
    auto property = make(own);
    int reports = 0;
    property->changed.connect([&reports] { ++reports; });
    auto* picker = static_cast<ColourPicker*>(property->createEditor(nullptr, frame_));

    // Away from the default and back, twice: every pick is a change.
    const SmartColour picks[] = {SmartColour(named("Red")), SmartColour(kOdd),
                                 SmartColour(named("Blue")), SmartColour(kOdd)};
    int expected = 0;
    for (const SmartColour& pick : picks) {
        picker->setColour(pick);
        EXPECT_EQ(reports, ++expected);
        EXPECT_FALSE(property->isChecked());
        EXPECT_TRUE(own == pick);
    }
    property->destroyEditor(nullptr, picker);
}

TEST_F(ColourPropertyTest, APrivatePickerClosedByItsOwnPickGoesAfterwardsAndOnce)
{
    // The private picker's deletion is pending when the round settles. Either it runs with the
    // parent still there, or the parent has already taken its child along and the pending deletion
    // must not delete it a second time.
    for (bool parentGoesFirst : {false, true}) {
        SCOPED_TRACE(parentGoesFirst ? "its window goes first" : "its window stays");
        SmartColour a(kBlue);
        SmartColour b(kOdd);
        auto first = make(a, "a");
        auto second = make(b, "b");
        auto* cell = new wxPanel(frame_);
        // This edit keeps the shared picker busy, so the next createEditor() has to make a private
        // one.
        wxWindow* shared = first->createEditor(nullptr, cell);
        auto* own = static_cast<ColourPicker*>(second->createEditor(nullptr, cell));
        ASSERT_NE(own, shared);
        wxWeakRef<wxWindow> ownRef(own);

        // The host ends the edit on the change; the picker's later slots
        // still run with its colour.
        second->changed.connect([&second, own] { second->destroyEditor(nullptr, own); });
        ColourRgba seen{};
        own->colourChanged.connect([&seen](const SmartColour& colour) { seen = colour.colour(); });
        own->setColour(SmartColour(named("Red")));
        EXPECT_EQ(seen, kRed);
        // Still alive after the round of slots, but already hidden.
        ASSERT_TRUE(ownRef);
        EXPECT_FALSE(own->IsShown());
        EXPECT_EQ(b.source(), named("Red"));

        first->destroyEditor(nullptr, shared);
        if (parentGoesFirst)
            cell->Destroy();
        korr::testing::settle(3);
        EXPECT_FALSE(ownRef);
        if (!parentGoesFirst)
            cell->Destroy();
    }
}

TEST_F(ColourPropertyTest, TheSharedPickerOutlivesOrFollowsTheWindowsItEditedIn)
{
    SmartColour a(kBlue);
    wxWeakRef<wxWindow> parked;
    {
        // Parked under the top window, it survives the cell and the
        // property it edited, and edits neither any more.
        auto property = make(a);
        auto* cell = new wxPanel(frame_);
        wxWindow* shared = property->createEditor(nullptr, cell);
        property->destroyEditor(nullptr, shared);
        parked = shared;
        // On closing, the picker moves out of the cell. If it stayed a child, destroying the cell
        // would delete it.
        EXPECT_NE(shared->GetParent(), cell);
        cell->Destroy();
    }
    ASSERT_TRUE(parked);
    static_cast<ColourPicker*>(parked.get())->setColour(SmartColour(kOdd));
    EXPECT_TRUE(a == SmartColour(kBlue));

    // In use when its property goes and then its cell: the next edit makes
    // a shared picker again.
    SmartColour b(named("Red"));
    auto other = make(b, "b");
    {
        auto property = make(a);
        auto* cell = new wxPanel(frame_);
        ASSERT_EQ(property->createEditor(nullptr, cell), parked.get());
        // Dropping the caller's pointer does not end the edit: the pick below still reaches the
        // colour.
        property.reset();
        static_cast<ColourPicker*>(parked.get())->setColour(SmartColour(kOdd));
        EXPECT_TRUE(a == SmartColour(kOdd));
        cell->Destroy();
    }
    // In use, the picker is a child of the cell, so this time it goes with it. The slot has to
    // notice, or it would count as taken for good and hand out a dead window.
    EXPECT_FALSE(parked);
    EXPECT_FALSE(SmartColourProperty::sharedPicker().inUse());
    wxWindow* next = other->createEditor(nullptr, frame_);
    EXPECT_EQ(next, SmartColourProperty::sharedPicker().picker());
    other->destroyEditor(nullptr, next);
}

TEST_F(ColourPropertyTest, ACircularPickPutsThePickerBack)
{
    SmartColour own(named("Red"));
    auto property = make(own);
    auto* picker = static_cast<ColourPicker*>(property->createEditor(nullptr, frame_));
    int reports = 0;
    property->changed.connect([&reports] { ++reports; });

    picker->setColour(SmartColour(&own)); // would make the colour follow itself
    EXPECT_EQ(own.source(), named("Red"));
    // The refused pick must not stay on display, so the picker returns to the colour the property
    // really has, without a report.
    EXPECT_EQ(picker->colour().source(), named("Red"));
    EXPECT_EQ(reports, 0);
    property->destroyEditor(nullptr, picker);
}

TEST_F(ColourPropertyTest, ArchivesTheValueAndChecksWithoutIt)
{
    SmartColour parentColour(kBlue);
    SmartColour own(named("Red"));
    auto parent = make(parentColour, "parent");
    auto property = make(own);
    const String saved = writeProperty(*property);
    EXPECT_NE(saved.find("Named/Red"), String::npos) << saved;

    // After this the colour follows the parent, so finding Named/Red again after the read shows
    // that a saved value overrides the inheritance and unchecks the property.
    property->inheritFrom(parent.get());
    EXPECT_TRUE(own == SmartColour(&parentColour));
    readProperty(saved, *property);
    EXPECT_EQ(own.source(), named("Red"));
    EXPECT_FALSE(property->isChecked());

    own.setColour(kOdd);
    readProperty(String("<p/>"), *property);
    // An archive without a value checks the property but leaves its own colour alone. The text
    // already comes from the parent: the colour is still kOdd while "#0000FF" is shown.
    EXPECT_TRUE(own == SmartColour(kOdd));
    EXPECT_TRUE(property->isChecked());
    EXPECT_EQ(property->valueText(), String("#0000FF"));
}

TEST_F(ColourPropertyTest, DrawsASwatchOfTheEffectiveColourOnlyWhenSet)
{
    struct Case
    {
        const char* name;
        SmartColour colour;
        wxColour expected; // at the swatch's middle
    };
    const Case cases[] = {
        {"named", SmartColour(named("Red")), *wxRED},
        {"unset", SmartColour(), *wxWHITE},
    };
    PropertyGridCellRenderer host(nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The property needs a colour it can modify, and the cases are const, so it gets a copy.
        SmartColour colour(c.colour);
        auto property = make(colour);
        wxBitmap bitmap(120, 24);
        {
            // The DC must be gone before the bitmap is read, as a bitmap still selected into a DC
            // may not be converted; hence the inner scope.
            wxMemoryDC dc(bitmap);
            dc.SetBackground(*wxWHITE_BRUSH);
            dc.Clear();
            GridCellRenderInfo info(nullptr, &dc, wxRect(0, 0, 120, 24), 0, 1, 0);
            info.background = *wxWHITE;
            property->drawValue(host, info);
        }
        const wxImage image = bitmap.ConvertToImage();
        // The point (8, 12) lies halfway down the 24 pixel cell and inside the swatch. An unset
        // colour draws nothing there, so the white background remains.
        EXPECT_EQ(wxColour(image.GetRed(8, 12), image.GetGreen(8, 12), image.GetBlue(8, 12)),
                  c.expected);
    }
}

TEST_F(ColourPropertyTest, GradientPropertyNamesArchivesAndInherits)
{
    Gradient twoColours;
    twoColours.setTwoColours(0.5, SmartColour(ColourRgba{0, 0, 0, 255}), SmartColour(kRed));
    SmartGradient parentGradient(twoColours);
    SmartGradient own;
    RCPtr<SmartGradientProperty> parent(
        new SmartGradientProperty(String("pg"), String("Parent"), parentGradient));
    RCPtr<SmartGradientProperty> property(
        new SmartGradientProperty(String("g"), String("Gradient"), own));

    // The own gradient started out empty, so equality with the two-colour parent can only come
    // from inheriting. It has no name to show, hence the general text.
    property->inheritFrom(parent.get());
    EXPECT_TRUE(own.gradient() == parentGradient.gradient());
    EXPECT_TRUE(own.isDefault());
    EXPECT_EQ(property->valueText(), String("{Gradient}"));

    readProperty(String("<p/>"), *property);
    EXPECT_TRUE(property->isChecked());
    EXPECT_TRUE(property->isDefault());
}

} // namespace
} // namespace korr::gui::wx
