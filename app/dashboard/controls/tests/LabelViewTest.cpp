// The label view on a real session under a display: placeholders with the
// units of the session's definition, following unit changes; its properties
// with their escapes and choices; its archive; word wrap and the layout
// hints; the font size; what it paints (dividers, disabled text); its two
// deferred commands; and pictures of it in both themes at 100 and 150 %.
#include "app/dashboard/controls/LabelView.h"
#include "app/dashboard/controls/DashboardControls.h"
#include "app/dashboard/controls/IconPropertyPolicy.h"
#include "app/dashboard/controls/LabelText.h"
#include "app/script_tools/ScriptEditorFrame.h"
#include "app/scripting/JSPlatform.h"
#include "app/session/testsupport/SessionFixture.h"
#include "app/settings/UserSettings.h"
#include "app/views/ViewRegistry.h"
#include "app/views/testsupport/ViewTestSupport.h"
#include "core/foundation/archivexml/ArchiveXml.h"
#include "core/models/properties/PropertyModel.h"
#include "core/units/UnitSystem.h"
#include "ecu/objects/Parameter.h"
#include "ecu/objects/UserScalar.h"
#include "gui/graphics/AppGraphics.h"
#include "gui/graphics/DcDpi.h"
#include "gui/graphics/LoadIcon.h"
#include "gui/graphics/SystemColours.h"
#include "gui/graphics/testsupport/DisplayScale.h"
#include "gui/graphics/testsupport/Settle.h"
#include "gui/widgets/Button.h"
#include "gui/widgets/ButtonEdit.h"
#include "gui/widgets/DragValueController.h"
#include "gui/widgets/Menu.h"
#include "gui/widgets/TextEdit.h"
#include "gui/widgets/WindowSnapshot.h"
#include "gui/widgets/testsupport/ThemeScope.h"
#include "gui/windows/ModalLoop.h"
#include "testing/TestSupport.h"

#include <gtest/gtest.h>
#include <wx/dialog.h>
#include <wx/frame.h>
#include <wx/image.h>
#include <wx/settings.h>
#include <wx/stattext.h>

#include <cmath>
#include <functional>
#include <optional>
#include <set>

namespace label_view_test {

using korr::String;
using txcore::LabelView;
using txcore::UserTextAlign;
using txcore::UserTextVAlign;
namespace gw = korr::gui::wx;

// The script engine for the whole program, as start-up starts it once.
class ScriptEngineEnvironment : public ::testing::Environment
{
public:
    void SetUp() override { initJavaScriptPlatform(); }
    void TearDown() override { shutdownJavaScriptPlatform(); }
};
// The initialiser runs before main, so the environment is registered before the first test starts.
// The test library takes ownership of it and deletes it, so nothing here may. The variable only
// gives the call a place at namespace scope.
[[maybe_unused]] ::testing::Environment* const environment =
    ::testing::AddGlobalTestEnvironment(new ScriptEngineEnvironment);

// Each test gets its own definition objects, session and shown frame. The labels are children of
// the frame and go with it, so a test destroys one itself only where its going is the point or a
// scope must outlive it.
class LabelViewTest : public sessiontest::SessionTest
{
protected:
    // The scalar and both parameters are created before the session is made, so the session starts
    // on a definition that already holds them.
    void SetUp() override
    {
        temperature = vdf->createUserScalar();
        temperature->setName(String("Temperature"));
        temperature->setUnits(vellora::UnitsRecord("C", "temperature"));
        coolant = vdf->createParameter();
        coolant->setName(String("Coolant Temp"));
        coolant->setAddress(sessiontest::kCalStart + 0x20, 1);
        // The coolant parameter gets no units of its own and takes them through this scalar, so a
        // test changes what a coolant placeholder shows by calling setUnits on the scalar. The
        // throttle has its own units record instead.
        coolant->setUserScalar(temperature);
        throttle = vdf->createParameter();
        throttle->setName(String("Throttle"));
        throttle->setAddress(sessiontest::kCalStart + 0x21, 1);
        throttle->setUnits(vellora::UnitsRecord("%", ""));
        SessionTest::SetUp();
        session = makeSession();
        frame = new wxFrame(nullptr, wxID_ANY, "label", wxPoint(20, 20), wxSize(420, 200));
        frame->Show();
    }
    void TearDown() override
    {
        // The frame goes first and takes its labels with it, while the session they hold by plain
        // pointer still exists. Events they left behind are handled before the base class tears
        // down.
        delete frame;
        korr::testing::pumpEvents();
        SessionTest::TearDown();
    }
    // Size and session are set before the text, so the text is first laid out at its final width
    // and with its units at hand. The frame owns the label; callers keep only a plain pointer.
    LabelView* makeLabel(const String& text, wxSize size = wxSize(300, 40))
    {
        auto* label = new LabelView(frame);
        label->SetSize(wxRect(wxPoint(0, 0), size));
        label->setSession(session.get());
        label->setText(text);
        return label;
    }
    // The expected units come from the definition itself rather than from a literal, so the tests
    // hold whatever display unit it settles on.
    String unitsOf(vellora::Parameter* p)
    {
        return vdf->unitsText(p->unitsRecord(p->calibration()));
    }
    // The property of that key (a category may carry a property's name).
    static korr::Property* property(LabelView& view, const char* id)
    {
        // A lambda cannot name itself, so it receives itself as self to recurse. The walk is depth
        // first and returns the first match. A category with the wanted id is passed over, but its
        // children are still searched.
        const auto find = [&](const auto& self, const korr::PropertyNode& node) -> korr::Property* {
            for (const auto& child : node.children) {
                korr::Property* p = child->property.get();
                if (p && !p->isCategory() && p->id() == String(id))
                    return p;
                if (korr::Property* found = self(self, *child))
                    return found;
            }
            return nullptr;
        };
        return find(find, *view.propertyModel()->root());
    }
    // Null means the sheet has no such entry, which differs from an entry with empty text. The
    // pointer leads into the view's own sheet, so callers ask again after each change instead of
    // keeping it.
    static const std::string* style(LabelView& view, const char* key)
    {
        const gw::StyleValue* value = view.defaultStyleSheet().findLocal(gw::findStyleKey(key));
        return value ? &value->text : nullptr;
    }

    // The program's images (the label's icons).
    const gw::ProgramGraphicsScope images;
    vellora::UserScalar* temperature = nullptr;
    vellora::Parameter* coolant = nullptr;
    vellora::Parameter* throttle = nullptr;
    wxFrame* frame = nullptr;
};

TEST_F(LabelViewTest, PlaceholdersShowTheUnitsOfObjectsNamedInAnyCase)
{
    const String coolantUnits = unitsOf(coolant);
    const String throttleUnits = unitsOf(throttle);
    // With empty units the comparisons below would also pass for placeholders that resolved to
    // nothing.
    ASSERT_FALSE(coolantUnits.empty());
    ASSERT_FALSE(throttleUnits.empty());
    // The names differ in case from "Coolant Temp" and "Throttle". The unknown name yields no text
    // at all, so only the space before it and the "!" after it remain: "] !".
    LabelView* label = makeLabel(String("T [$[coolant TEMP]] P [$[THROTTLE]] $[nothing]!"));
    EXPECT_EQ(label->displayText(), String("T [") + coolantUnits + "] P [" + throttleUnits + "] !");

    // "°C $[Coolant Temp]": the scan ends at the degree sign.
    label->setText(String(L"\u00b0C $[Coolant Temp]"));
    EXPECT_EQ(label->displayText(), String(L"\u00b0C $[Coolant Temp]"));
    // A placeholder ahead of the degree sign is still replaced, while the one behind it stays as
    // typed.
    label->setText(String(L"$[Coolant Temp] \u00b0 $[Throttle]"));
    EXPECT_EQ(label->displayText(), coolantUnits + String(L" \u00b0 $[Throttle]"));

    // Without a session the placeholders show nothing; a new label asks for
    // 150 x 20 until its text lays it out.
    LabelView* alone = new LabelView(frame);
    EXPECT_EQ(wxSize(alone->bestWidth(), alone->bestHeight()), gw::scaleByDpi(frame, 150, 20));
    // The brackets tell an empty replacement from a placeholder left standing: the result is "[]",
    // not the raw text.
    alone->setText(String("[$[Throttle]]"));
    EXPECT_EQ(alone->displayText(), String("[]"));
}

TEST_F(LabelViewTest, AUnitChangeShowsAtOnce)
{
    LabelView* label = makeLabel(String("$[Coolant Temp]"));
    const String before = label->displayText();
    // Another display unit for the temperatures, told by the definition.
    vdf->setUnitSystem(korr::units::UnitSystem::createDefault());
    // The unit system and the scalar are both changed before unitsChanged tells the label, so it
    // reads the finished state when it refreshes.
    temperature->setUnits(vellora::UnitsRecord("K", "temperature"));
    vdf->unitsChanged();
    EXPECT_EQ(label->displayText(), unitsOf(coolant));
    // Comparing with the earlier text proves the change was visible; the check above alone would
    // also hold if neither side had moved.
    EXPECT_NE(label->displayText(), before);

    // ... or by the units the session shows.
    temperature->setUnits(vellora::UnitsRecord("F", "temperature"));
    session->unitsModel().changed();
    EXPECT_EQ(label->displayText(), unitsOf(coolant));

    // A label that has gone hears nothing.
    label->Destroy();
    korr::testing::pumpEvents();
    // There is nothing to compare here: the test passes if the call returns. A label still
    // listening would be reached after its deletion.
    vdf->unitsChanged();
}

TEST_F(LabelViewTest, TheTextPropertiesShowAndTakeTheEscapedForm)
{
    // The text holds a real newline, a real tab and one backslash. In the property they become the
    // pairs \n and \t and a doubled backslash, so the text stays on one line for editing.
    LabelView* label = makeLabel(String("two\nlines\twith \\"));
    for (const char* id : {"label", "text"}) {
        SCOPED_TRACE(id);
        korr::Property* p = property(*label, id);
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(p->valueText(), String("two\\nlines\\twith \\\\"));
    }
    korr::Property* text = property(*label, "text");
    // Typed text is unescaped on its way into the label. A doubled backslash gives one, a
    // backslash before an unknown letter disappears together with that letter (a\qb gives ab), a
    // lone one at the end is dropped, and \n becomes a real newline.
    const struct
    {
        const wchar_t* typed;
        const wchar_t* stored;
    } cases[] = {
        {L"a\\\\b", L"a\\b"},
        {L"a\\qb", L"ab"},
        {L"end\\", L"end"},
        {L"x\\ny", L"x\ny"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(String(c.typed));
        text->setValueText(String(c.typed));
        EXPECT_EQ(label->text(), String(c.stored));
        // Both properties stand for the same text, so a value typed into "text" must also show in
        // "label", escaped again.
        EXPECT_EQ(property(*label, "label")->valueText(), txcore::escapeLabelText(label->text()));
    }
    // Typed or set by a script, a text is cut to the bound.
    label->setText(String(std::wstring(txcore::kMaxLabelTextLength * 2, L'x')));
    // Twice the permitted length goes in and exactly the bound comes out: the text is shortened,
    // not refused.
    EXPECT_EQ(label->text().length(), txcore::kMaxLabelTextLength);
    label->setScriptText(String("from a script"));
    EXPECT_EQ(label->scriptText(), String("from a script"));
}

TEST_F(LabelViewTest, AlignmentsReadByNameAndUnknownNamesFallBack)
{
    LabelView* label = makeLabel(String("x"));
    // "Middle" is a name on neither axis, and the fallbacks differ: Center across, Top down. The
    // lower-case "right" shows that case does not matter.
    const struct
    {
        const char* id;
        const char* typed;
        // Held as int so that one table serves both enumerations; the id decides below which
        // getter is compared.
        int value;
    } cases[] = {
        {"text_align", "Middle", int(UserTextAlign::Center)},
        {"text_valign", "Middle", int(UserTextVAlign::Top)},
        {"text_align", "right", int(UserTextAlign::Right)},
        {"text_valign", "Bottom", int(UserTextVAlign::Bottom)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.id) + " " + c.typed);
        property(*label, c.id)->setValueText(String(c.typed));
        const int now = String(c.id) == String("text_align") ? int(label->textAlign())
                                                             : int(label->textVAlign());
        EXPECT_EQ(now, c.value);
    }
}

// A label's layout part written and read into another label: properties,
// the value script and the escapes survive; a stored "Middle" reads by the
// fallbacks.
TEST_F(LabelViewTest, TheArchiveKeepsTheLabelAndItsScript)
{
    // The text carries a tab, a newline and a placeholder. The copy's text() is compared, not its
    // displayText(), so the placeholder must be stored as written and not as the units it shows.
    LabelView* label = makeLabel(String("a\tb\n$[Throttle]"));
    label->setPaddingX(7);
    label->setTextAlign(UserTextAlign::Right);
    label->setTextVAlign(UserTextVAlign::Bottom);
    label->setBold(true);
    label->setDividerLine(true);
    label->setFontSize(14.5);
    label->setLabelIcon(gw::loadIcon("gauge-text.png"));
    label->setScript(String("function onGetValue() { return 'x'; }\n"));

    korr::ArchiveXml out(korr::ArchiveWrite);
    {
        // The element closes at the end of this block, so the XML is complete before it is turned
        // into a string.
        korr::ArchiveElement root(L"view", out);
        label->serialize(out);
    }
    String xml;
    out.writeToString(xml, false);
    EXPECT_TRUE(xml.Contains("<label>")) << xml;

    // The same serialize call reads here because the archive was opened for reading. The root
    // element must have the name used for writing. The returned label belongs to the frame, as the
    // others do.
    const auto read = [&](const String& text) {
        auto* copy = new LabelView(frame);
        copy->setSession(session.get());
        korr::ArchiveXml in(korr::ArchiveRead);
        in.readFromString(text);
        korr::ArchiveElement root(L"view", in);
        copy->serialize(in);
        return copy;
    };
    LabelView* copy = read(xml);
    EXPECT_EQ(copy->text(), label->text());
    EXPECT_EQ(copy->paddingX(), 7u);
    EXPECT_EQ(copy->textAlign(), UserTextAlign::Right);
    EXPECT_EQ(copy->textVAlign(), UserTextVAlign::Bottom);
    EXPECT_TRUE(copy->bold());
    EXPECT_TRUE(copy->dividerLine());
    EXPECT_DOUBLE_EQ(copy->fontSize(), 14.5);
    EXPECT_EQ(copy->labelIcon().name(), label->labelIcon().name());
    EXPECT_EQ(copy->script(), label->script());

    // The replacement runs over the whole XML, which works because neither the label's text nor
    // its script contains "Right" or "Bottom". Keep it so when changing them.
    xml.Replace("Right", "Middle");
    xml.Replace("Bottom", "Middle");
    LabelView* fallback = read(xml);
    EXPECT_EQ(fallback->textAlign(), UserTextAlign::Center);
    EXPECT_EQ(fallback->textVAlign(), UserTextVAlign::Top);

    // A label with the GUI font's size stores none and reads back as such.
    LabelView* plain = makeLabel(String("plain"));
    korr::ArchiveXml plainOut(korr::ArchiveWrite);
    {
        korr::ArchiveElement root(L"view", plainOut);
        plain->serialize(plainOut);
    }
    String plainXml;
    plainOut.writeToString(plainXml, false);
    // 0.0 stands for the GUI font's size. Had the resolved size been stored, the copy would come
    // back with a fixed number here.
    EXPECT_DOUBLE_EQ(read(plainXml)->fontSize(), 0.0) << plainXml;
}

TEST_F(LabelViewTest, WordWrapFollowsTheWidthAndChangesTheLayoutHints)
{
    LabelView* label = makeLabel(String("one two three four five six seven"), wxSize(600, 40));
    // Without wrapping the height is fixed, neither growing nor shrinking, and the label asks for
    // at least the width of its whole text.
    EXPECT_EQ(*style(*label, "layout_grow_y"), "0");
    EXPECT_EQ(*style(*label, "layout_shrink_y"), "0");
    EXPECT_EQ(*style(*label, "min_width"), std::to_string(label->bestWidth()) + "px");
    // Taken before wrapping is switched on, as the measure for the wrapped height further down.
    const int oneLine = label->bestHeight();

    label->setWordWrap(true);
    EXPECT_EQ(*style(*label, "layout_grow_y"), "1");
    // The entry is still there but empty. With its one-line width as a minimum, a wrapped label
    // could never be made narrow enough to wrap.
    EXPECT_TRUE(style(*label, "min_width")->empty());
    EXPECT_EQ(label->wrappedText(), label->displayText()) << "wide enough for one line";

    // Only the size changes here, no text or property, so the resize itself must wrap the text
    // again and bring the height hint up to date. The line breaks stand between lines, with none
    // after the last.
    label->SetSize(wxSize(80, 40));
    EXPECT_TRUE(label->wrappedText().Contains("\n"));
    EXPECT_FALSE(label->wrappedText().EndsWith("\n"));
    EXPECT_GT(label->bestHeight(), oneLine);
    EXPECT_EQ(*style(*label, "min_height"), std::to_string(label->bestHeight()) + "px");

    // The two ends of wrapping: no text gives no lines, and a single word comes back unchanged.
    label->setText(String());
    EXPECT_TRUE(label->wrappedText().empty());
    label->setText(String("word"));
    EXPECT_EQ(label->wrappedText(), String("word"));
}

TEST_F(LabelViewTest, FontSizeZeroIsTheGuiFontsRaisedToTheUsersMinimum)
{
    // These settings are shared by the whole program, so the minimum and the file path are put
    // back at the end. Only EXPECT checks stand in between, because a failing ASSERT would return
    // before the restoring lines.
    korr::UserSettings& user = korr::UserSettings::instance();
    const double minimumBefore = user.fontMinPtSize();
    const double gui = wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT).GetFractionalPointSize();
    // The program's settings save into the test's folder meanwhile.
    const String pathBefore = user.filePath();
    user.setFilePath(korr::testing::pathText(dir / "program_settings.xml"));
    // A minimum of 1 pt lies below the sizes used next, so the GUI font's size and the 9 pt show
    // unraised.
    user.setFontMinPtSize(1.0);
    LabelView* label = makeLabel(String("size"));
    EXPECT_DOUBLE_EQ(label->shownFontSize(), gui);
    EXPECT_NEAR(label->GetFont().GetFractionalPointSize(), gui, 0.01);
    // The property shows the resolved size, although the label holds 0.
    EXPECT_NEAR(property(*label, "font_size")->value().toDouble(), gui, 0.01);

    label->setFontSize(9.0);
    EXPECT_NEAR(label->GetFont().GetFractionalPointSize(), 9.0, 0.01);
    // With a GUI font of 9 pt, for example, the minimum is now 15 pt, so a requested 9 and a
    // requested 0 both show at 15. The size is set again after the minimum has changed, so the
    // font is worked out afresh.
    user.setFontMinPtSize(gui + 6.0);
    label->setFontSize(9.0);
    EXPECT_NEAR(label->GetFont().GetFractionalPointSize(), gui + 6.0, 0.01);
    label->setFontSize(0.0);
    EXPECT_NEAR(label->GetFont().GetFractionalPointSize(), gui + 6.0, 0.01);
    label->setBold(true);
    EXPECT_EQ(label->GetFont().GetNumericWeight(), 700);
    user.setFontMinPtSize(minimumBefore);
    // Pending events run while the path still points into the test's folder, so a save still
    // waiting cannot reach the user's own settings file.
    korr::testing::pumpEvents();
    user.setFilePath(pathBefore);
}

// The colours of the label's pixels inside a rectangle.
std::set<std::uint32_t> coloursIn(wxWindow* window, const wxRect& area)
{
    wxBitmap shot;
    gw::renderWindowToBitmap(window, shot, 24);
    const wxImage image = shot.ConvertToImage();
    std::set<std::uint32_t> colours;
    // Clipping to the picture keeps the pixel reads in range. An area wholly outside gives an
    // empty set, so a check that a colour is absent would pass on it.
    const wxRect inside = area.Intersect(wxRect(image.GetSize()));
    // GetBottom and GetRight name the last row and column inside the rectangle, hence the + 1. For
    // an empty rectangle they lie one before its start, and the loops do not run.
    for (int y = inside.y; y < inside.GetBottom() + 1; ++y)
        for (int x = inside.x; x < inside.GetRight() + 1; ++x)
            colours.insert(std::uint32_t(image.GetRed(x, y)) << 16 |
                           std::uint32_t(image.GetGreen(x, y)) << 8 | image.GetBlue(x, y));
    return colours;
}

// Packs a colour just as coloursIn packs a pixel, red highest: 0x12, 0x34, 0x56 gives 0x123456.
// The two must stay alike or no lookup will match. Alpha is left out.
std::uint32_t rgb(const wxColour& c)
{
    return std::uint32_t(c.Red()) << 16 | std::uint32_t(c.Green()) << 8 | c.Blue();
}

TEST_F(LabelViewTest, CentredDividersKeepTheirScaledGapAndAnIconKeepsOnlyTheRightOne)
{
    for (const int scale : {100, 150}) {
        SCOPED_TRACE(scale);
        // In force before the label is created, so the label is measured at this scale. It ends
        // with the pass, which is why the label is destroyed inside the loop.
        korr::testing::DisplayScale display(scale);
        LabelView* label = makeLabel(String("Heading"), wxSize(300, 40));
        label->setTextAlign(UserTextAlign::Center);
        label->setDividerLine(true);
        korr::testing::settle();
        const wxRect text = label->textBox();
        const txcore::LabelDividers d = label->dividers();
        // 10 pixels at 100 % and 15 at 150 %.
        const int gap = 10 * scale / 100;
        ASSERT_TRUE(d.left);
        ASSERT_TRUE(d.right);
        EXPECT_EQ(d.leftTo, text.x - gap);
        EXPECT_EQ(d.rightFrom, text.x + text.width + gap);
        // The lines are drawn in the button-shadow colour.
        const std::uint32_t shadow = rgb(gw::systemColour(16));
        // Thin strips just inside the outer ends of both lines must contain the line colour.
        EXPECT_TRUE(coloursIn(label, wxRect(d.leftFrom + 1, d.y, 3, 1)).count(shadow));
        EXPECT_TRUE(coloursIn(label, wxRect(d.rightTo - 4, d.y, 3, 1)).count(shadow));
        // The strip lies in the gap between line and text. At 100 % it covers leftTo + 2 to leftTo
        // + 8 while the text starts at leftTo + 10, so neither the line's end nor the first
        // letter's edge falls into it.
        EXPECT_FALSE(coloursIn(label, wxRect(d.leftTo + 2, d.y, gap - 3, 1)).count(shadow));

        label->setLabelIcon(gw::loadIcon("gauge-text.png"));
        // An icon that failed to load would leave both dividers standing and make the checks below
        // fail for the wrong reason.
        ASSERT_FALSE(label->labelIcon().isEmpty());
        EXPECT_FALSE(label->dividers().left);
        EXPECT_TRUE(label->dividers().right);
        EXPECT_GT(label->textBox().x, label->geometry().padded.x);
        label->Destroy();
        korr::testing::pumpEvents();
    }
}

TEST_F(LabelViewTest, ADisabledLabelPaintsItsTextInTheGreyTextColour)
{
    LabelView* label = makeLabel(String("IIII"), wxSize(200, 60));
    // The lookup needs the exact text colour. Large, bold upright strokes have pixels wholly
    // covered by it, whereas thin smoothed letters may show only blends with the background.
    label->setFontSize(24.0);
    label->setBold(true);
    label->SetForegroundColour(*wxBLACK);
    korr::testing::settle();
    const std::uint32_t grey = rgb(gw::systemColour(17));
    std::set<std::uint32_t> colours = coloursIn(label, label->textBox());
    EXPECT_TRUE(colours.count(rgb(*wxBLACK)));
    EXPECT_FALSE(colours.count(grey));
    label->Enable(false);
    korr::testing::settle();
    colours = coloursIn(label, label->textBox());
    EXPECT_TRUE(colours.count(grey));
    // The foreground colour is still black at this point; the disabled state alone must replace
    // it.
    EXPECT_FALSE(colours.count(rgb(*wxBLACK)));
}

TEST_F(LabelViewTest, EditLabelRunsLaterAndOnlyWhileTheViewLives)
{
    LabelView* label = makeLabel(String("old\nline"));
    String shownText;
    String prompt;
    int prompts = 0;
    // While this scope lives, a modal dialog is answered by the function instead of waiting for a
    // user. It notes the text offered, types a new one and returns OK as the dialog's result.
    const gw::ModalRunnerHook::Scope runner([&](wxDialog& dialog) -> int {
        ++prompts;
        for (wxWindow* child : dialog.GetChildren()) {
            if (auto* edit = dynamic_cast<gw::TextEdit*>(child)) {
                shownText = String(edit->GetValue());
                // Typed as a backslash and a t, which the label must turn into a real tab.
                edit->ChangeValue("new\\tone");
            }
            if (auto* text = dynamic_cast<wxStaticText*>(child))
                prompt += String(text->GetLabel());
        }
        return wxID_OK;
    });
    const auto menuOf = [](LabelView& view) {
        auto menu = std::make_unique<gw::MenuPopup>();
        view.addContextMenuItems(*menu, txcore::MenuStyle{}, nullptr);
        return menu;
    };
    const auto run = [](gw::MenuPopup& menu, const char* label) {
        // A missing item returns false, so the ASSERT around each call stops the test instead of
        // sending an event with no valid id.
        const int id = menu.FindItem(label);
        if (id == wxNOT_FOUND)
            return false;
        wxCommandEvent event(wxEVT_MENU, id);
        // The event goes straight to the menu without popping it up, so its handler has finished
        // when this returns. Anything that happens only after pumpEvents was therefore posted.
        menu.ProcessEvent(event);
        return true;
    };

    auto menu = menuOf(*label);
    ASSERT_TRUE(run(*menu, "Edit Label..."));
    EXPECT_EQ(prompts, 0) << "posted, not run inside the menu";
    korr::testing::pumpEvents();
    EXPECT_EQ(prompts, 1);
    EXPECT_EQ(shownText, String("old\\nline"));
    EXPECT_TRUE(prompt.Contains("Enter label text:")) << prompt;
    EXPECT_EQ(label->text(), String("new\tone"));

    // Chosen, then the view goes before the command runs: nothing happens.
    menu = menuOf(*label);
    // Both commands are waiting when the label and the menu go. Pumping then delivers them with no
    // view left, and the prompt count must stay at 1.
    ASSERT_TRUE(run(*menu, "Edit Label..."));
    ASSERT_TRUE(run(*menu, "Edit Script..."));
    label->Destroy();
    menu.reset();
    korr::testing::pumpEvents();
    EXPECT_EQ(prompts, 1);
}

// The icon property: its text is the icon's name, a typed program icon's
// name sets it and an unknown one changes nothing; its editor's "..." runs
// the owner's choice, and a cancelled choice keeps the icon.
TEST_F(LabelViewTest, TheIconPropertyTakesNamesAndRunsTheChoiceFromItsButton)
{
    LabelView* label = makeLabel(String("icon"));
    korr::Property* icon = property(*label, "icon");
    ASSERT_NE(icon, nullptr);
    EXPECT_TRUE(icon->valueText().empty());
    EXPECT_TRUE(icon->isDefault());
    // The rows build on each other: the unknown name in the second must leave the icon set by the
    // first, and the empty text in the last clears the one set by the third.
    const struct
    {
        const char* typed;
        const char* name;
    } cases[] = {
        {"gauge-text.png", "gauge-text.png"},
        {"no-such-icon.png", "gauge-text.png"},
        {"script.png", "script.png"},
        {"", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        icon->setValueText(String(c.typed));
        EXPECT_EQ(label->labelIcon().name(), String(c.name));
        EXPECT_EQ(icon->valueText(), String(c.name));
    }

    // The editor over a policy whose choice answers what the test says.
    std::optional<gw::Icon> answer = gw::loadIcon("script.png");
    int asked = 0;
    txcore::IconPropertyPolicy policy;
    // The answer is captured by reference, so resetting it later changes what the next press
    // receives. An empty optional stands for a cancelled choice.
    policy.choose = [&](wxWindow*, const gw::Icon&) {
        ++asked;
        return answer;
    };
    // This variable takes the place of a view: the property reads and writes it through the two
    // functions it is given.
    gw::Icon value;
    auto own = korr::makeRC<txcore::IconProperty>(
        policy, korr::describeProperty(String("icon"), String("Icon")), [&] { return value; },
        [&](const gw::Icon& i) { value = i; });
    wxWindow* editor = own->createEditorWith(frame);
    auto* edit = dynamic_cast<gw::ButtonEdit*>(editor);
    ASSERT_NE(edit, nullptr);
    // Sends the click from the button itself, with its id and object, so it takes the way a real
    // press would.
    const auto press = [&] {
        wxCommandEvent click(wxEVT_BUTTON, edit->button()->GetId());
        click.SetEventObject(edit->button());
        edit->button()->ProcessWindowEvent(click);
    };
    press();
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(value.name(), String("script.png"));
    EXPECT_EQ(edit->text(), String("script.png")) << "the field follows the property";
    answer.reset();
    press();
    EXPECT_EQ(asked, 2);
    EXPECT_EQ(value.name(), String("script.png")) << "a cancelled choice keeps the icon";
    // The editor goes before the policy, the answer and the value, which its property reaches by
    // reference, leave scope.
    editor->Destroy();
}

TEST_F(LabelViewTest, EditScriptStartsTheDefaultScriptAndOpensItsEditor)
{
    LabelView* label = makeLabel(String("scripted"));
    EXPECT_EQ(label->valueScript(), nullptr);
    // Called directly, so there is nothing to pump first: the script and its editor must exist on
    // return.
    label->editScript();
    ASSERT_NE(label->valueScript(), nullptr);
    EXPECT_EQ(label->script(), String(LabelView::kDefaultScript));
    txcore::ScriptEditorFrame* editor = txcore::ScriptEditorFrame::find(label);
    ASSERT_NE(editor, nullptr);
    EXPECT_TRUE(editor->GetTitle().Contains("Script"));
    // Destroying a frame only schedules its deletion, which the pumpEvents at the end carries out.
    // An empty script meanwhile removes the value script altogether.
    editor->Destroy();
    label->setScript(String());
    EXPECT_EQ(label->valueScript(), nullptr);
    korr::testing::pumpEvents();
}

// The value script's onGetValue result becomes the label's text.
TEST_F(LabelViewTest, TheValueScriptWritesTheText)
{
    LabelView* label = makeLabel(String("before"));
    label->setScript(String("function onGetValue() { return 'from $[Throttle]'; }\n"));
    ASSERT_NE(label->valueScript(), nullptr);
    // The test drives the script by hand, preparing it before evaluating it. The returned string
    // is stored as the label's text with its placeholder intact, and the units appear only in
    // displayText.
    label->valueScript()->prepare();
    label->valueScript()->evaluate();
    EXPECT_EQ(label->text(), String("from $[Throttle]"));
    EXPECT_EQ(label->displayText(), String("from ") + unitsOf(throttle));
}

TEST_F(LabelViewTest, TheDragTargetOwnsAControllerOnlyWhileItIsSet)
{
    LabelView* label = makeLabel(String("drag"));
    EXPECT_EQ(label->dragController(), nullptr);
    label->setDragTarget(String("edit_boost"));
    ASSERT_NE(label->dragController(), nullptr);
    // A target name that matches no view still creates the controller; only its target is null.
    EXPECT_EQ(label->dragController()->target(), nullptr) << "no page holds such a view";
    label->setDragTarget(String());
    EXPECT_EQ(label->dragController(), nullptr);
    label->setDragTarget(String("again"));
    // The label goes while it still owns a controller, and the controller must go with it without
    // trouble.
    label->Destroy();
    korr::testing::pumpEvents();
}

// Every setter that changes what is stored marks the layout changed; the
// alignments, bold, wrap and dividers set to what they hold, and the same
// text, change nothing.
TEST_F(LabelViewTest, SettersMarkTheLayoutChangedOnlyForAChange)
{
    // Declared before the frame that refers to it. The frame is destroyed and the events pumped at
    // the end of the test, before this host leaves scope.
    txcore::testing::FakeHost viewHost;
    auto* services = new txcore::testing::ServicesFrame(txcore::testing::hostServices(viewHost),
                                                        "host", wxPoint(0, 0), wxSize(300, 80));
    auto* label = new LabelView(services);
    label->setText(String("text"));
    // The rows run in order on one label. Each "same" or "not" row relies on the value the label
    // starts with (Left, Top, not bold, no wrap, no dividers), so it must stay ahead of the row
    // that changes that value.
    const struct
    {
        const char* what;
        std::function<void(LabelView&)> set;
        int marks;
    } cases[] = {
        {"same text", [](LabelView& v) { v.setText(String("text")); }, 0},
        {"new text", [](LabelView& v) { v.setText(String("other")); }, 1},
        {"same alignment", [](LabelView& v) { v.setTextAlign(UserTextAlign::Left); }, 0},
        {"centred", [](LabelView& v) { v.setTextAlign(UserTextAlign::Center); }, 1},
        {"same vertical", [](LabelView& v) { v.setTextVAlign(UserTextVAlign::Top); }, 0},
        {"bottom", [](LabelView& v) { v.setTextVAlign(UserTextVAlign::Bottom); }, 1},
        {"not bold", [](LabelView& v) { v.setBold(false); }, 0},
        {"bold", [](LabelView& v) { v.setBold(true); }, 1},
        {"no wrap", [](LabelView& v) { v.setWordWrap(false); }, 0},
        {"wrap", [](LabelView& v) { v.setWordWrap(true); }, 1},
        {"no dividers", [](LabelView& v) { v.setDividerLine(false); }, 0},
        {"dividers", [](LabelView& v) { v.setDividerLine(true); }, 1},
        {"padding", [](LabelView& v) { v.setPaddingX(9); }, 1},
        {"font size", [](LabelView& v) { v.setFontSize(12.0); }, 1},
        {"icon", [](LabelView& v) { v.setLabelIcon(gw::loadIcon("gauge-text.png")); }, 1},
        {"script", [](LabelView& v) { v.setScript(String("function onGetValue() {}")); }, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Reset for each row, so the count covers that one setter: a change must mark the layout
        // exactly once, even where it also alters the layout hints.
        viewHost.layoutModifiedCount = 0;
        c.set(*label);
        EXPECT_EQ(viewHost.layoutModifiedCount, c.marks);
    }
    services->Destroy();
    korr::testing::pumpEvents();
}

TEST(LabelViewRegistry, TheDashboardsRegistrationRegistersTheLabelOnce)
{
    txcore::registerDashboardControls();
    // The second call shows that registering again is harmless. The registry is shared by the
    // whole program, so the registration remains for the tests that follow.
    txcore::registerDashboardControls();
    EXPECT_TRUE(korr::ViewRegistry::instance().isRegistered(String("LabelView")));
}

// Pictures of a label with an icon, centred text and dividers, and of a
// wrapped two-line label, in the light and the dark theme at 100 and 150 %.
TEST_F(LabelViewTest, Pictures)
{
    // PNG files can be saved only with this handler, which another test may have added already.
    // The image library takes ownership of it.
    if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG))
        wxImage::AddHandler(new wxPNGHandler);
    for (const int scale : {100, 150})
        for (const int mode : {0, 1}) {
            // Theme and scale are set before the controls exist and undone when the pass ends,
            // after the panel and its labels are gone.
            korr::testing::ThemeScope theme(mode);
            korr::testing::DisplayScale display(scale);
            // Places are given for 100 % and scaled by the frame: at 150 %, (0, 34, 200, 40)
            // becomes (0, 51, 300, 60).
            const auto place = [&](int x, int y, int w, int h) {
                return wxRect(wxPoint(gw::scaleByDpiValue(frame, x), gw::scaleByDpiValue(frame, y)),
                              gw::scaleByDpi(frame, w, h));
            };
            frame->SetClientSize(gw::scaleByDpi(frame, 330, 120));
            auto* panel =
                new wxPanel(frame, wxID_ANY, wxPoint(0, 0), gw::scaleByDpi(frame, 320, 110));
            auto* heading = new LabelView(panel);
            heading->setSession(session.get());
            heading->SetSize(place(0, 0, 320, 30));
            heading->setText(String("Coolant [$[Coolant Temp]]"));
            heading->setTextAlign(UserTextAlign::Center);
            heading->setTextVAlign(UserTextVAlign::Center);
            heading->setDividerLine(true);
            heading->setBold(true);
            heading->setLabelIcon(gw::loadIcon("gauge-text.png"));
            auto* wrapped = new LabelView(panel);
            wrapped->setSession(session.get());
            wrapped->SetSize(place(0, 34, 200, 40));
            wrapped->setWordWrap(true);
            wrapped->setText(String("Throttle in $[Throttle], wrapped to the width"));
            auto* disabled = new LabelView(panel);
            disabled->SetSize(place(0, 78, 320, 28));
            disabled->setText(String("Disabled label $$5"));
            disabled->setTextAlign(UserTextAlign::Right);
            disabled->Enable(false);
            korr::testing::settle();
            wxBitmap shot;
            gw::renderWindowToBitmap(panel, shot, 24);
            const std::string name = std::string("label_view_") + (mode ? "dark_" : "light_") +
                                     std::to_string(scale) + ".png";
            // Only the saving is checked; how the labels look is left to whoever opens the four
            // pictures, from label_view_light_100.png to label_view_dark_150.png.
            EXPECT_TRUE(shot.ConvertToImage().SaveFile(korr::testing::screenshotPath(name).string(),
                                                       wxBITMAP_TYPE_PNG));
            panel->Destroy();
            korr::testing::settle();
        }
}

} // namespace label_view_test
