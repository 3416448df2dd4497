// The scope widget and its view over the real session: painting only on a
// tick while dirty and shown, what a render lays out and draws (cursor,
// legend band, axis band, low windows), channels keeping their data across
// a reconfiguration, the view's defaults, properties, title, live rows and
// saved layout.
#include "app/dashboard/gauges/ScopePanel.h"

#include "app/dashboard/gauges/TachoView.h"
#include "app/session/Session.h"
#include "app/session/testsupport/SessionFixture.h"
#include "app/views/IViewSession.h"
#include "app/views/ViewRegistry.h"
#include "core/foundation/archivexml/ArchiveXml.h"
#include "core/models/properties/PropertyModel.h"
#include "ecu/objects/Parameter.h"
#include "gui/graphics/testsupport/DisplayScale.h"
#include "gui/graphics/testsupport/Settle.h"
#include "gui/widgets/testsupport/ThemeScope.h"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>
#include <wx/dcmemory.h>
#include <wx/frame.h>
#include <wx/image.h>
#include <wx/imagpng.h>

namespace scope_panel_test {

using korr::String;
using txcore::Scope;
using txcore::ScopeChannelInfo;
using txcore::ScopePanel;
using txcore::ScopeType;
using vellora::Var;

class ScopePanelTest : public sessiontest::SessionTest
{
protected:
    void SetUp() override
    {
        rpm = addParameter("RPM", 0, 8000);
        coolant = addParameter("Coolant", -40, 140);
        SessionTest::SetUp();
        session = makeSession();
        frame = new wxFrame(nullptr, wxID_ANY, "scope", wxPoint(40, 40), wxSize(420, 320));
        view = new ScopePanel(frame);
        frame->Show();
        view->setSession(session.get());
        korr::testing::pumpEvents();
    }
    void TearDown() override
    {
        delete frame;
        SessionTest::TearDown();
    }
    vellora::Parameter* addParameter(const char* name, double low, double high)
    {
        vellora::Parameter* p = vdf->createParameter();
        p->setName(String(name));
        p->setAddress(sessiontest::kCalStart + 0x20 + 4 * vdf->parameterCount(), 1);
        p->setViewRange({Var::ofDouble(low), true}, {Var::ofDouble(high), true});
        return p;
    }
    ScopeChannelInfo channelOf(vellora::Parameter* p, const char* colour = "#1E90FF")
    {
        ScopeChannelInfo c;
        c.param = korr::TMetaObjectID<vellora::Parameter>::fromObject(p);
        ScopeChannelInfo::ownRange(p, c.min, c.max);
        c.colour = korr::gui::wx::SmartColour(colour);
        return c;
    }
    Scope& scope() { return *view->scope(); }
    // A render at the widget's size, as its paint does.
    wxImage rendered()
    {
        const wxSize size = scope().GetClientSize();
        wxBitmap bitmap(size.x, size.y, 24);
        scope().render(bitmap);
        return bitmap.ConvertToImage();
    }
    int axisLabelHeight()
    {
        wxBitmap bitmap(10, 10, 24);
        wxMemoryDC dc(bitmap);
        wxFont font = scope().GetFont();
        font.SetPointSize(scope().axisFontSize());
        dc.SetFont(font);
        return dc.GetTextExtent("0123456789.").y;
    }
    korr::Property* property(korr::PropertyModel& model, const char* name)
    {
        korr::PropertyNode* node = model.findNode(String(name));
        return node ? node->property.get() : nullptr;
    }

    std::shared_ptr<txcore::Session> session;
    vellora::Parameter* rpm = nullptr;
    vellora::Parameter* coolant = nullptr;
    wxFrame* frame = nullptr;
    ScopePanel* view = nullptr;
};

TEST_F(ScopePanelTest, ANewScopeReadsAsTheDefaults)
{
    ASSERT_EQ(view->channels().size(), 1u);
    EXPECT_TRUE(view->channels().front().param.isEmpty());
    EXPECT_EQ(view->amplitude(), 1.0);
    EXPECT_EQ(view->offset(), 0.0);
    EXPECT_EQ(view->timePerDivision(), 100.0);
    EXPECT_TRUE(view->drawAxes());
    EXPECT_TRUE(view->drawLegend());
    EXPECT_EQ(view->scopeType(), ScopeType::Normal);
    EXPECT_EQ(scope().amplitude(), 1.0);
    EXPECT_EQ(view->GetName(), wxString("ScopePanel"));
    EXPECT_EQ(scope().GetName(), wxString("Scope"));
    EXPECT_EQ(view->defaultTitle(), String("Scope"));
    EXPECT_NE(dynamic_cast<txcore::IScopeScriptView*>(static_cast<txcore::AppView*>(view)),
              nullptr);

    // Without a parameter the limits are plain numbers.
    double low = 5, span = 5;
    ScopePanel::limitsRange(view->channels(), low, span);
    EXPECT_EQ(low, 0.0);
    EXPECT_EQ(span, 0.0);
    ScopePanel::limitsRange({channelOf(coolant)}, low, span);
    EXPECT_EQ(low, -40.0);
    EXPECT_EQ(span, 180.0);
}

TEST_F(ScopePanelTest, ThePropertiesInOrderAndWhatTheySet)
{
    korr::PropertyModel model;
    view->defineProperties(model);
    struct Row
    {
        const char* id;
        const char* label;
        const char* help;
    };
    const std::vector<Row> rows = {
        {"parameter", "Channel", "The parameter that will be monitored by the scope."},
        {"amplitude", "Amplitude", "Vertical amplitude (multiplier)"},
        {"offset", "Offset", "Vertical offset"},
        {"minimum", "Minimum", "Minimum value"},
        {"maximum", "Maximum", "Maximum value"},
        {"time_per_division", "Time Per Division (ms)", "Time scaling factor"},
        {"draw_axes", "Draw Axes", "Draw axes on the scope"},
        {"draw_legend", "Draw Legend", "Draw channels legend"},
        {"axis_font_size", "Axis Font Size", "Point size of the axis labels"},
        {"scope_type", "Scope Type", "Scope type"},
    };
    const korr::PropertyNode* root = model.root();
    ASSERT_NE(root, nullptr);
    std::vector<const korr::Property*> ours;
    for (const Row& row : rows) {
        korr::Property* p = property(model, row.label);
        ASSERT_NE(p, nullptr) << row.label;
        EXPECT_EQ(p->id(), String(row.id));
        EXPECT_EQ(p->hint(), String(row.help));
        ours.push_back(p);
    }

    property(model, "Scope Type")->setValueText(String("ScrollFromRight"));
    EXPECT_EQ(view->scopeType(), ScopeType::ScrollFromRight);
    property(model, "Scope Type")->setValueText(String("Sideways"));
    EXPECT_EQ(view->scopeType(), ScopeType::Normal);
    property(model, "Time Per Division (ms)")->setValueText(String("250"));
    EXPECT_EQ(scope().timePerDivision(), 250.0);
    property(model, "Draw Legend")->setValue(korr::Variant(false));
    EXPECT_FALSE(scope().drawLegend());
    property(model, "Amplitude")->setValue(korr::Variant(0.5));
    EXPECT_EQ(scope().amplitude(), 0.5);
    property(model, "Axis Font Size")->setValue(korr::Variant(14));
    EXPECT_EQ(scope().axisFontSize(), 14);

    // The channel: the first channel takes the parameter and its range.
    view->setParameter(coolant);
    EXPECT_EQ(view->channels().front().parameter(), coolant);
    EXPECT_EQ(view->minimum(), -40.0);
    EXPECT_EQ(view->maximum(), 140.0);
    EXPECT_EQ(property(model, "Channel")->valueText(), String("Coolant"));
    property(model, "Maximum")->setValue(korr::Variant(100.0));
    EXPECT_TRUE(view->channels().front().max.isDouble());
    EXPECT_EQ(view->maximum(), 100.0);
    EXPECT_EQ(view->defaultTitle(), String("Coolant : Scope"));
    view->setTitle(String("Warm-up"));
    EXPECT_EQ(scope().GetToolTipText(), wxString("Warm-up"));

    // Without channels "parameter" changes nothing.
    view->setChannels({});
    view->setParameter(rpm);
    EXPECT_TRUE(view->channels().empty());
    EXPECT_TRUE(view->parameter().isEmpty());
    EXPECT_EQ(view->minimum(), 0.0);
    EXPECT_EQ(view->maximum(), 1.0);
    EXPECT_EQ(view->defaultTitle(), String("Scope"));
}

TEST_F(ScopePanelTest, PaintsOnlyOnATickWhileDirtyAndShown)
{
    view->setParameter(rpm);
    ASSERT_TRUE(korr::testing::settleUntil([&] { return !scope().isDirty(); }));
    const int before = scope().renders();
    EXPECT_GT(before, 0);

    // Clean: a tick paints nothing.
    scope().onAnimTick();
    korr::testing::pumpEvents();
    EXPECT_EQ(scope().renders(), before);

    // A sample only marks the widget dirty; hidden, a tick paints nothing.
    view->putData(0u, 1000000, Var::ofDouble(100));
    EXPECT_TRUE(scope().isDirty());
    frame->Hide();
    scope().onAnimTick();
    korr::testing::pumpEvents();
    EXPECT_EQ(scope().renders(), before);
    EXPECT_TRUE(scope().isDirty());

    // Shown again, the next tick paints it once.
    frame->Show();
    ASSERT_TRUE(korr::testing::settleUntil([&] {
        scope().onAnimTick();
        return !scope().isDirty();
    }));
    EXPECT_GT(scope().renders(), before);
}

TEST_F(ScopePanelTest, ARenderDrawsTheCursorOnlyInTheSweep)
{
    view->setChannels({channelOf(rpm, "#0000FF")});
    rendered();
    const wxRect plot = scope().plotRect();
    ASSERT_GT(plot.width, 100);
    EXPECT_TRUE(scope().axesShown());
    EXPECT_EQ(scope().timeTitle(), String("Time [ms]"));
    EXPECT_EQ(scope().timeLabels()[1], String("100"));

    // A sweep written to its middle: the cursor at the write position.
    const std::uint64_t p = scope().buffers().bucketPeriod();
    ASSERT_EQ(scope().buffers().bucketCount(), std::uint32_t(plot.width));
    view->putData(0u, 0, Var::ofDouble(4000));
    view->putData(0u, 50 * p, Var::ofDouble(4000));
    wxImage image = rendered();
    const int cx = plot.x + 50;
    const int cy = plot.y + plot.height / 4;
    const auto reddish = [&](int x, int y) {
        return image.GetRed(x, y) - image.GetGreen(x, y) > 60;
    };
    EXPECT_TRUE(reddish(cx, cy) || reddish(cx - 1, cy));
    // The trace: blue at half height, left of the cursor.
    bool blue = false;
    for (int y = plot.y + plot.height / 2 - 3; y <= plot.y + plot.height / 2 + 3; ++y)
        blue = blue || image.GetBlue(plot.x + 20, y) - image.GetRed(plot.x + 20, y) > 60;
    EXPECT_TRUE(blue);

    view->setScopeType(ScopeType::ScrollFromRight);
    image = rendered();
    EXPECT_FALSE(reddish(cx, cy) || reddish(cx - 1, cy)) << "no cursor while rolling";
    EXPECT_EQ(scope().timeLabels()[1], String("-100"));
}

TEST_F(ScopePanelTest, TheLegendAndAxisBands)
{
    ScopeChannelInfo first = channelOf(rpm);
    first.axisColumn = 0;
    ScopeChannelInfo second = channelOf(coolant);
    ScopeChannelInfo third = channelOf(rpm);
    ScopeChannelInfo empty;
    view->setChannels({first, second, third, empty});
    rendered();
    EXPECT_EQ(scope().axisColumns(), (std::vector<int>{0, 1, 2, -1}));
    const int ah = axisLabelHeight();
    EXPECT_EQ(scope().plotRect().x, 3 * (ah + 6));

    // The channel without a parameter has no legend entry; the band is
    // that of the entries above it.
    const auto& legend = scope().legendEntries();
    ASSERT_EQ(legend.size(), 4u);
    EXPECT_TRUE(legend[3].rect.IsEmpty());
    EXPECT_EQ(legend[1].text, String("Coolant"));
    const int bottom = legend[0].rect.GetBottom() + 1;
    EXPECT_EQ(scope().plotRect().y, 5 + bottom + 7);

    // A window too low for the axes.
    frame->SetClientSize(420, 24);
    frame->Layout();
    korr::testing::pumpEvents();
    rendered();
    EXPECT_FALSE(scope().axesShown());
    EXPECT_EQ(scope().plotRect().y, 0);
}

TEST_F(ScopePanelTest, ReconfiguredChannelsKeepTheirData)
{
    view->setChannels({channelOf(rpm), channelOf(coolant)});
    rendered();
    view->putData(0u, 0, Var::ofDouble(1000));
    view->putData(1u, 0, Var::ofDouble(20));
    std::vector<ScopeChannelInfo> list = view->channels();
    list[0].colour = korr::gui::wx::SmartColour("#B22222");
    list[1].param = korr::TMetaObjectID<vellora::Parameter>::fromObject(rpm);
    std::swap(list[0], list[1]);
    view->setChannels(list);
    const auto& buffers = scope().buffers().buffers();
    EXPECT_FALSE(buffers[0][0].valid) << "a changed parameter starts empty";
    EXPECT_TRUE(buffers[1][0].valid);
    EXPECT_EQ(buffers[1][0].first, 1000.0);

    // The rows follow the channels.
    EXPECT_EQ(view->parameterModel().itemCount(), 2);

    // Data beyond the channels moves the time only; clear forgets the data.
    const std::uint64_t p = scope().buffers().bucketPeriod();
    view->putData(std::int32_t(5), 3 * p, Var::ofDouble(1));
    view->putData(std::int32_t(-1), 4 * p, Var::ofDouble(1));
    EXPECT_EQ(scope().buffers().writeIndex(), 4u);
    view->clearScope();
    EXPECT_FALSE(scope().buffers().buffers()[1][0].valid);
}

TEST_F(ScopePanelTest, AHiddenViewTakesNoLiveValuesButKeepsItsData)
{
    view->setChannels({channelOf(rpm), ScopeChannelInfo(), channelOf(coolant)});
    rendered();
    txcore::ScopeParamModel& rows = view->parameterModel();
    EXPECT_EQ(rows.itemCount(), 2);
    EXPECT_EQ(rows.requestCount(), 2);
    // The second row is the third channel.
    rows.onLiveValue(1, 20);
    EXPECT_TRUE(scope().buffers().buffers()[2][scope().buffers().writeIndex()].valid);

    view->Show(false);
    EXPECT_EQ(rows.requestCount(), 0);
    EXPECT_TRUE(scope().buffers().buffers()[2][scope().buffers().writeIndex()].valid);
    view->Show(true);
    EXPECT_EQ(rows.requestCount(), 2);
}

// Whatever a layout or a script hands the view, a render draws without
// undefined arithmetic (the sanitizer build checks the conversions).
TEST_F(ScopePanelTest, HostileSettingsStillRender)
{
    const double nan = std::nan("");
    const double inf = std::numeric_limits<double>::infinity();
    ScopeChannelInfo a = channelOf(rpm);
    a.min = Var::ofDouble(nan);
    a.percentMul = 0;
    ScopeChannelInfo b = channelOf(coolant);
    b.max = Var::ofDouble(inf);
    b.percentOffset = -1e308;
    b.axisColumn = std::numeric_limits<std::int32_t>::max();
    ScopeChannelInfo c = channelOf(rpm);
    c.min = Var::ofDouble(-1e308);
    c.max = Var::ofDouble(1e308);
    c.percentMul = 1e308;
    view->setChannels({a, b, c});
    for (double timePerDivision : {nan, -5.0, 1e300, 0.01, 100.0})
        for (double amplitude : {0.0, -1.0, nan, 1e-300, 1.0})
            for (ScopeType type : {ScopeType::Normal, ScopeType::ScrollFromRight}) {
                view->setTimePerDivision(timePerDivision);
                view->setAmplitude(amplitude);
                view->setOffset(amplitude == 1.0 ? 0.0 : 5.0);
                view->setScopeType(type);
                rendered();
                for (unsigned ch = 0; ch < 4; ++ch)
                    view->putData(ch, 1000 * ch, Var::ofDouble(ch == 1 ? inf : nan));
                view->putData(0u, UINT64_MAX, Var::ofDouble(1));
                rendered();
            }
    EXPECT_EQ(scope().channels().size(), 3u);
}

TEST_F(ScopePanelTest, SamplesBeforeTheFirstRenderAreIgnored)
{
    auto* fresh = new Scope(frame);
    fresh->addSample(0, 12345, Var::ofDouble(1));
    EXPECT_EQ(fresh->buffers().bucketCount(), 0u);
    EXPECT_TRUE(fresh->buffers().resetPending());
    fresh->Destroy();
}

TEST_F(ScopePanelTest, TheLayoutKeepsTheChannelsByTheirKeys)
{
    txcore::registerDashboardViews();
    ASSERT_TRUE(korr::ViewRegistry::instance().isRegistered(String("ScopePanel")));
    ScopeChannelInfo first = channelOf(rpm, "#B22222");
    first.min = Var::ofInt32(-5);
    first.percentMul = 50;
    first.percentOffset = 25;
    first.drawAxis = false;
    first.axisColumn = 3;
    ScopeChannelInfo gone = channelOf(coolant, "#228B22");
    view->setChannels({first, gone});
    view->setTimePerDivision(20);

    korr::ArchiveXml out(korr::ArchiveWrite);
    {
        korr::ArchiveElement element(L"window", out);
        wxWindow* window = view;
        korr::ViewRegistry::instance().archiveWindow(out, window, frame);
    }
    String xml;
    out.writeToString(xml, false);
    for (const char* key :
         {"<channels>", "<channel>", "<param>", "<id ", "<min>", "<min_t>", "<max>", "<max_t>",
          "<percent_mul>", "<percent_offset>", "<draw_axis>", "<axis_column>", "<colour "})
        EXPECT_NE(xml.find(String(key)), String::npos) << key << "\n" << xml.toUtf8();

    // The second channel's parameter is not in the definition any more.
    xml.Replace(String("Coolant"), String("Oil Temp"));
    korr::ArchiveXml in(korr::ArchiveRead);
    in.readFromString(xml);
    const txcore::ViewSessionArchiveScope inSession(in, session.get());
    korr::ArchiveElement element(L"window", in);
    wxWindow* window = nullptr;
    korr::ViewRegistry::instance().archiveWindow(in, window, frame);
    auto* copy = dynamic_cast<ScopePanel*>(window);
    ASSERT_NE(copy, nullptr) << xml.toUtf8();
    ASSERT_EQ(copy->channels().size(), 2u);
    const ScopeChannelInfo& a = copy->channels()[0];
    EXPECT_EQ(a.parameter(), rpm);
    EXPECT_TRUE(a.min.isIdentical(Var::ofInt32(-5)));
    EXPECT_EQ(a.max.toDouble(), 8000.0);
    EXPECT_EQ(a.percentMul, 50.0);
    EXPECT_EQ(a.percentOffset, 25.0);
    EXPECT_FALSE(a.drawAxis);
    EXPECT_EQ(a.axisColumn, 3);
    EXPECT_EQ(a.colour.qualifiedName(), String("#B22222"));
    EXPECT_NE(a.channelId, first.channelId);
    const ScopeChannelInfo& b = copy->channels()[1];
    EXPECT_EQ(b.parameter(), nullptr);
    EXPECT_EQ(b.colour.qualifiedName(), String("#228B22"));
    EXPECT_EQ(copy->timePerDivision(), 20.0);
    EXPECT_EQ(copy->parameterModel().itemCount(), 2);
    EXPECT_EQ(copy->defaultTitle(), String("RPM : Scope"));
}

TEST_F(ScopePanelTest, ScreenshotsOfBothModes)
{
    if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG))
        wxImage::AddHandler(new wxPNGHandler);
    for (const bool dark : {false, true})
        for (const int scale : {100, 150}) {
            const std::string name = std::string(dark ? "dark-" : "light-") + std::to_string(scale);
            SCOPED_TRACE(name);
            const korr::testing::ThemeScope theme(dark ? 1 : 0);
            const korr::testing::DisplayScale display(scale);
            const wxSize size(scale * 9 / 2, scale * 3);
            wxBitmap sheet(size.x * 2 + 30, size.y + 20, 24);
            wxMemoryDC out(sheet);
            out.SetBackground(*wxGREY_BRUSH);
            out.Clear();
            for (const ScopeType type : {ScopeType::Normal, ScopeType::ScrollFromRight}) {
                auto* panel = new ScopePanel(frame);
                panel->setSession(session.get());
                panel->SetSize(size);
                panel->Layout();
                ScopeChannelInfo speed = channelOf(rpm);
                ScopeChannelInfo temp = channelOf(coolant, "#B22222");
                temp.percentMul = 50;
                temp.percentOffset = 50;
                panel->setChannels({speed, temp});
                panel->setScopeType(type);
                panel->setTimePerDivision(50);
                Scope& s = *panel->scope();
                wxBitmap target(size.x, size.y, 24);
                s.render(target); // the layout gives the buckets
                const std::uint64_t p = s.buffers().bucketPeriod();
                const std::uint64_t n = s.buffers().bucketCount();
                for (std::uint64_t i = 0; i < n * 7 / 10; ++i)
                    for (int k = 0; k < 4; ++k) {
                        const std::uint64_t t = i * p + std::uint64_t(k) * p / 4;
                        const double phase = double(t) * 1e-6;
                        s.addSample(0, t,
                                    Var::ofDouble(4000 + 3000 * std::sin(phase * 14.0) +
                                                  60 * ((i * 7 + k) % 3)));
                        s.addSample(1, t, Var::ofDouble(60 + 40 * std::sin(phase * 5.0)));
                    }
                s.render(target);
                out.DrawBitmap(target, 10 + (type == ScopeType::Normal ? 0 : size.x + 10), 10);
                panel->Destroy();
            }
            out.SelectObject(wxNullBitmap);
            EXPECT_TRUE(sheet.ConvertToImage().SaveFile(
                korr::testing::screenshotPath("scope-" + name + ".png").string(),
                wxBITMAP_TYPE_PNG));
        }
}

} // namespace scope_panel_test
