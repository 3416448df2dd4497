// The GUI half of the system colours: the change notice from the
// application's signal to the System colour group, colour mixing and the
// conversions between smart colours and wxColour.
#include "gui/graphics/SystemColours.h"

#include "core/foundation/ui/ColourGroups.h"
#include "gui/graphics/testsupport/GuiTestSupport.h"

#include <gtest/gtest.h>
#include <limits>
#include <vector>
#include <wx/settings.h>

using namespace korr::gui::wx;
using korr::RgbaColour;

namespace {

// Records the sources it is told about, in order.
struct Recorder : IColourObserver
{
    // Every call is kept, repeats included, so comparing sizes or whole lists also catches a
    // source that is told twice.
    void onColourChanged(IColourSource* source) override { told.push_back(source); }
    void onColourSourceReplaced(IColourSource*, IColourSource*) override {}
    std::vector<IColourSource*> told;
};

TEST(SystemColours, TheChangeSignalTellsEachSystemEntryOnceAndLiteralsNever)
{
    // The colour source below captures this variable by reference, so assigning to it later
    // changes what the source answers without installing a new one.
    RgbaColour window{10, 20, 30, 255};
    korr::testing::SystemColourScope colours([&window](int entry) {
        return entry == wxSYS_COLOUR_WINDOW ? window : RgbaColour{1, 1, 1, 255};
    });
    ColourGroupSystem& system = ColourGroupSystem::instance();
    Recorder entries;
    for (int i = 0; i < system.count(); ++i)
        system.entry(i)->addObserver(&entries);
    SmartColour follower(wxSYS_COLOUR_WINDOW);
    SmartColour face(wxSYS_COLOUR_BTNFACE);
    // Starts with the same value as the window colour. It must still stay out of the record,
    // because it holds a plain value and follows no system entry.
    SmartColour literal(RgbaColour{10, 20, 30, 255});
    Recorder colourRecorder;
    for (SmartColour* c : {&follower, &face, &literal})
        c->addObserver(&colourRecorder);

    korr::Signal0 changed;
    connectSystemColourChanges(changed);
    // The new value has to be in place before the signal is emitted, since the observers' colours
    // are read again from the source.
    window = RgbaColour{40, 50, 60, 255};
    changed.emit();

    // Asserted rather than expected, because the loop below indexes 31 elements and would read
    // past a shorter list.
    ASSERT_EQ(entries.told.size(), 31u);
    for (int i = 0; i < 31; ++i)
        EXPECT_EQ(entries.told[std::size_t(i)], system.entry(i)) << i;
    EXPECT_EQ(follower.toWxColour(), wxColour(40, 50, 60));
    EXPECT_EQ(systemColour(wxSYS_COLOUR_WINDOW), wxColour(40, 50, 60));
    // Only the colour whose value changed is told.
    EXPECT_EQ(colourRecorder.told, std::vector<IColourSource*>{&follower});

    // The entries belong to the shared group while the recorders are locals, so each observer is
    // taken off again before it goes out of scope.
    for (int i = 0; i < system.count(); ++i)
        system.entry(i)->removeObserver(&entries);
    for (SmartColour* c : {&follower, &face, &literal})
        c->removeObserver(&colourRecorder);
}

TEST(SystemColours, SystemColoursAreThePlatformsUnlessASourceIsInstalled)
{
    // With a null source nothing stands in for the platform, so the expected values can come
    // straight from wxSystemSettings.
    korr::testing::SystemColourScope none(nullptr);
    const PlatformSystemColours platform;
    EXPECT_EQ(systemColour(wxSYS_COLOUR_BTNFACE),
              wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE));
    EXPECT_EQ(SmartColour("ButtonText").toWxColour(),
              wxSystemSettings::GetColour(wxSYS_COLOUR_BTNTEXT));
    // Valid entries run from 0 to 30; the indices just outside either end give black.
    EXPECT_EQ(systemColour(31), wxColour(0, 0, 0));
    EXPECT_EQ(systemColour(-1), wxColour(0, 0, 0));
}

TEST(SystemColours, MixingTruncatesClampsAndIsOpaque)
{
    struct Case
    {
        const char* name;
        wxColour a, b;
        double weight;
        wxColour expected;
    };
    // Each channel is a + (b - a) * weight, cut to a whole number and held within 0..255. At 0.5,
    // 0 and 255 give 127.5, so 127; at 1.5, 0 and 200 give 300, so 255; at -1, 100 and 250 give
    // -50, so 0.
    const Case cases[] = {
        {"weight 0", wxColour(10, 20, 30, 40), wxColour(200, 0, 0), 0.0, wxColour(10, 20, 30)},
        {"weight 1", wxColour(10, 20, 30), wxColour(200, 0, 0, 7), 1.0, wxColour(200, 0, 0)},
        {"truncated", wxColour(0, 255, 0), wxColour(255, 0, 1), 0.5, wxColour(127, 127, 0)},
        {"beyond: clamped", wxColour(0, 200, 100), wxColour(200, 0, 100), 1.5,
         wxColour(255, 0, 100)},
        {"before: clamped", wxColour(100, 200, 0), wxColour(250, 0, 0), -1.0, wxColour(0, 255, 0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const wxColour mixed = mixColours(c.a, c.b, c.weight);
        EXPECT_EQ(mixed, c.expected);
        // The first two cases pass alphas of 40 and 7, and neither may reach the result.
        EXPECT_EQ(mixed.Alpha(), 255);
    }

    korr::testing::SystemColourScope colours([](int entry) {
        return entry == 15 ? RgbaColour{200, 200, 200, 255} : RgbaColour{0, 0, 100, 255};
    });
    // From 200 a fifth of the way to 0 is 160, and a fifth of the way to 100 is 180.
    EXPECT_EQ(mixSystemColours(15, 18, 0.2), wxColour(160, 160, 180));
    EXPECT_EQ(mixSystemColours(15, 13, 0.6), wxColour(80, 80, 140));
}

TEST(SystemColours, SmartColoursAndWxColours)
{
    const wxColour translucent(1, 2, 3, 4);
    const SmartColour literal = toSmartColour(translucent);
    EXPECT_EQ(literal.colour(), (RgbaColour{1, 2, 3, 4}));
    EXPECT_EQ(RgbaColour::fromWxColour(translucent), (RgbaColour{1, 2, 3, 4}));
    EXPECT_EQ(SmartColour(translucent).colour(), (RgbaColour{1, 2, 3, 4}));
    EXPECT_TRUE(SmartColour(translucent).isDefault());
    EXPECT_EQ(RgbaColour::fromWxColour(wxColour()), RgbaColour{});
    EXPECT_EQ(toColour(literal), translucent);
    EXPECT_EQ(literal.toWxColour(), translucent);
    // The invalid colour and the unset colour stand for each other.
    EXPECT_FALSE(toSmartColour(wxColour()).isSet());
    // toColour keeps "unset" visible as an invalid colour, while toWxColour below replaces it with
    // black, so only the former lets a caller tell the two apart.
    EXPECT_FALSE(toColour(SmartColour()).IsOk());
    EXPECT_EQ(SmartColour().toWxColour(), *wxBLACK);
    EXPECT_EQ(colourOf(ColourGroupStatic::instance(), korr::String("dodgerblue")),
              wxColour(0x1E, 0x90, 0xFF));
    EXPECT_EQ(colourOf(ColourGroupStatic::instance(), korr::String("Nothing")), *wxBLACK);
}

} // namespace
