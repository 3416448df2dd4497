// Gradient values: interpolation, the stop rules, sharing and the archive form.
#include "core/foundation/archivexml/ArchiveXml.h"
#include "gui/graphics/Gradient.h"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>

namespace korr::gui::wx {
namespace {

const ColourRgba black{0, 0, 0, 255};
const ColourRgba white{255, 255, 255, 255};

// The bias sits on the lower stop, the one that shapes the blend up to the next stop. The upper
// stop keeps the default bias.
Gradient blackToWhite(double bias = 0.5)
{
    return Gradient(GradientNode(SmartColour(black), bias), GradientNode(SmartColour(white)));
}

// Takes a copy because serialize works in both directions and so needs a gradient it may change.
// This also lets callers pass a temporary.
String write(Gradient gradient)
{
    ArchiveXml archive(ArchiveWrite);
    {
        // The root element lives in its own block so that it is closed before the text is taken
        // from the archive.
        ArchiveElement root(L"gradient", archive);
        gradient.serialize(archive);
    }
    String text;
    archive.writeToString(text, false);
    return text;
}

// Opens the same root element as write and passes on the verdict of serialize, which can be false
// even though the gradient was filled.
bool read(const String& text, Gradient& gradient)
{
    ArchiveXml archive(ArchiveRead);
    archive.readFromString(text);
    ArchiveElement root(L"gradient", archive);
    return gradient.serialize(archive);
}

TEST(Gradient, DefaultIsOpaqueBlackEverywhereAndNanGivesTheInvalidColour)
{
    Gradient gradient;
    ASSERT_EQ(gradient.stopCount(), 2);
    // Positions outside 0 to 1 take the colour of the nearer end. Only a position that is not a
    // number gets the invalid colour.
    for (double x : {-1.0, 0.0, 0.3, 0.999, 1.0, 5.0})
        EXPECT_EQ(gradient.colourAt(x), black) << x;
    gradient.setInvalidColour(SmartColour(ColourRgba{1, 2, 3, 4}));
    EXPECT_EQ(gradient.colourAt(std::numeric_limits<double>::quiet_NaN()),
              (ColourRgba{1, 2, 3, 4}));
}

TEST(Gradient, BlendsWithTheBiasOfTheLowerStop)
{
    struct Case
    {
        double bias;
        double x;
        int grey;
    };
    // Halfway between the stops the blend equals the bias: 0.25 of 255 is 63.75, cut to 63, and
    // 0.8 gives 204. Fractions are dropped, not rounded, so 0.5 gives 127.
    const Case cases[] = {
        {0.5, 0.5, 127}, {0.25, 0.5, 63}, {0.5, 0.0, 0}, {0.5, -3, 0},
        {0.5, 1.0, 255}, {0.5, 7.0, 255}, {0.8, 0.5, 204},
        // Biases outside (0, 1] are held inside: above 1 is a step at once,
        // at or below 0 stays near the lower colour until the end.
        {3.0, 0.01, 255}, {0.0, 0.99, 0}, {-2.0, 0.5, 0},
        // A zero bias would make the factor infinite and the blend at the
        // next stop not a number.
        {0.0, 1.0, 255},
    };
    for (const Case& c : cases) {
        const ColourRgba colour = blackToWhite(c.bias).colourAt(c.x);
        EXPECT_EQ(colour.red, c.grey) << c.bias << " at " << c.x;
        EXPECT_EQ(colour.green, c.grey);
        EXPECT_EQ(colour.alpha, 255);
    }
    GradientNode node;
    // A bias that is not a number cannot be held to a range, so it becomes the linear 0.5.
    node.setBias(std::numeric_limits<double>::quiet_NaN());
    EXPECT_EQ(node.bias(), 0.5);
}

TEST(Gradient, EqualPositionsMakeAHardEdge)
{
    Gradient gradient = blackToWhite();
    const ColourRgba red{255, 0, 0, 255};
    const ColourRgba blue{0, 0, 255, 255};
    gradient.insertStop(0.5, GradientNode(SmartColour(red)));
    // A stop inserted at a taken position goes after the one already there, so red stays at index
    // 1 and blue follows at 2.
    gradient.insertStop(0.5, GradientNode(SmartColour(blue)));
    ASSERT_EQ(gradient.stopCount(), 4);
    EXPECT_EQ(gradient.stopNode(1).colour.colour(), red);
    EXPECT_EQ(gradient.stopNode(2).colour.colour(), blue);
    // Exactly on the edge the first of the equal stops wins. Just past it the blend starts from
    // the last one, blue, with no mix of the two.
    EXPECT_EQ(gradient.colourAt(0.5), red);
    EXPECT_EQ(gradient.colourAt(0.5 + 1e-9).blue, 255);
    EXPECT_EQ(gradient.colourAt(0.5 + 1e-9).red, 0);
}

TEST(Gradient, StopsAreClampedSortedAndTheEndsStay)
{
    Gradient gradient = blackToWhite();
    // 1.7 is held to 1 and lands behind the white end, at index 2. A position that is not finite
    // goes to 0 instead, even positive infinity, and lands behind the stops already there.
    EXPECT_EQ(gradient.insertStop(1.7, GradientNode()), 2);
    EXPECT_EQ(gradient.stopPosition(2), 1.0);
    EXPECT_EQ(gradient.insertStop(std::numeric_limits<double>::quiet_NaN(), GradientNode()), 1);
    EXPECT_EQ(gradient.stopPosition(1), 0.0);
    EXPECT_EQ(gradient.stopPosition(
                  gradient.insertStop(std::numeric_limits<double>::infinity(), GradientNode())),
              0.0);
    const int middle = gradient.insertStop(0.4, GradientNode(SmartColour(ColourRgba{9, 9, 9, 255})));
    EXPECT_EQ(middle, 3);
    // Three stops now stand at 0, so the moved one sorts in behind them and keeps index 3. The
    // returned index is the one to use after a move, and -1 means there was no such stop.
    EXPECT_EQ(gradient.setStopPosition(middle, 0.0), 3); // after the equal ones before it
    EXPECT_EQ(gradient.setStopPosition(99, 0.5), -1);

    const int count = gradient.stopCount();
    // Removing either end or an index out of range does nothing, so the count holds until an inner
    // stop is removed.
    gradient.removeStop(0);
    gradient.removeStop(count - 1);
    gradient.removeStop(-1);
    EXPECT_EQ(gradient.stopCount(), count);
    gradient.removeStop(1);
    EXPECT_EQ(gradient.stopCount(), count - 1);
}

TEST(Gradient, SetTwoColoursTakesTheGradientsOwnColours)
{
    // Swapping the ends of a gradient that holds its data alone: the
    // arguments live in the data that setTwoColours replaces.
    Gradient gradient = blackToWhite();
    // Writing the new ends one by one into the old data would turn both white: the first write
    // would replace the black that the second argument still refers to.
    gradient.setTwoColours(0.25, gradient.stopNode(1).colour, gradient.stopNode(0).colour);
    ASSERT_EQ(gradient.stopCount(), 2);
    EXPECT_EQ(gradient.colourAt(0.0), white);
    EXPECT_EQ(gradient.colourAt(1.0), black);
    EXPECT_EQ(gradient.stopNode(0).bias(), 0.25);
}

TEST(Gradient, FromStopsSpacesTheNodesEvenly)
{
    std::vector<GradientNode> nodes;
    // The red channel carries the index, so the loop below checks order as well as spacing: five
    // nodes stand at 0, 0.25, 0.5, 0.75 and 1.
    for (int i = 0; i < 5; ++i)
        nodes.emplace_back(SmartColour(ColourRgba{std::uint8_t(i), 0, 0, 255}));
    const Gradient five = Gradient::fromStops(nodes);
    ASSERT_EQ(five.stopCount(), 5);
    for (int i = 0; i < 5; ++i) {
        EXPECT_DOUBLE_EQ(five.stopPosition(i), i / 4.0);
        EXPECT_EQ(five.stopNode(i).colour.colour().red, i);
    }
    // A single node serves as both ends, which gives one flat colour. An empty list gives the
    // default gradient.
    const Gradient one = Gradient::fromStops({GradientNode(SmartColour(white))});
    ASSERT_EQ(one.stopCount(), 2);
    EXPECT_EQ(one.colourAt(0.5), white);
    EXPECT_EQ(Gradient::fromStops(std::vector<GradientNode>{}), Gradient());
}

TEST(Gradient, CopiesShareUntilModifiedAndEditedDataIsNotShared)
{
    Gradient a = blackToWhite();
    Gradient b = a;
    EXPECT_EQ(a.shareCount(), 2);
    // The first change to a shared gradient gives it data of its own, so a keeps two stops and is
    // again the sole holder.
    b.insertStop(0.5, GradientNode(SmartColour(white)));
    EXPECT_EQ(a.stopCount(), 2);
    EXPECT_EQ(b.stopCount(), 3);
    EXPECT_EQ(a.shareCount(), 1);

    // node hands out a reference that can be written through at any later time. Data exposed this
    // way is copied at once instead of shared, or the write to a below would also change c.
    a.node(0).colour = SmartColour(white); // edited data stays with `a`
    Gradient c = a;
    EXPECT_EQ(c.shareCount(), 1);
    a.node(0).colour = SmartColour(black);
    EXPECT_EQ(c.colourAt(0.0), white);
    EXPECT_EQ(a.colourAt(0.0), black);
}

TEST(Gradient, EqualityComparesPositionsColoursAndBiasesOnly)
{
    Gradient a = blackToWhite();
    EXPECT_EQ(a, blackToWhite());
    EXPECT_NE(a, blackToWhite(0.3));
    Gradient b = blackToWhite();
    b.setInvalidColour(SmartColour(white));
    EXPECT_EQ(a, b);
    // Inserts at 0.2 and moves to 0.3, so b differs from c by the position of one stop. The
    // invalid colour set above is already shown not to count.
    b.setStopPosition(b.insertStop(0.2, GradientNode()), 0.3);
    Gradient c = blackToWhite();
    c.insertStop(0.2, GradientNode());
    EXPECT_NE(b, c);
}

TEST(Gradient, ArchiveRoundTrip)
{
    Gradient gradient = blackToWhite(0.3);
    gradient.insertStop(0.25, GradientNode(SmartColour(ColourRgba{10, 20, 30, 40}), 0.7));
    gradient.setInvalidColour(SmartColour(white));
    const String text = write(gradient);
    // The invalid colour first, then one node per stop in order.
    int from = 0;
    // Each search starts just past the previous match, so the parts must appear in this order. The
    // alpha comes first in a colour and is left out when opaque: alpha 40 with 10, 20, 30 is
    // written as 280A141E.
    for (const char* part : {R"(<invalid value="#FFFFFF"/>)", R"(<node x="0" colour="#000000" t="0.3"/>)",
                             R"(<node x="0.25" colour="#280A141E" t="0.7"/>)",
                             R"(<node x="1" colour="#FFFFFF" t="0.5"/>)"}) {
        const int at = text.Mid(from).Find(String(part));
        ASSERT_NE(at, wxNOT_FOUND) << part << " in " << text.toUtf8();
        from += at + 1;
    }

    Gradient back;
    ASSERT_TRUE(read(text, back));
    EXPECT_EQ(back, gradient);
    EXPECT_EQ(back.invalidColour().colour(), white);
    // The unset colour of the default gradient reads back too.
    Gradient unset;
    EXPECT_TRUE(read(write(Gradient()), unset));
    EXPECT_EQ(unset, Gradient());
}

TEST(Gradient, ReadingMendsMissingAndBadValues)
{
    struct Case
    {
        const char* xml;
        bool ok;
        int stops;
        int greyAtHalf;
    };
    // A missing or unreadable t counts as 0.5, and 9 is held to 1, a step that gives 255 at half.
    // With no second x both nodes stand at 0.2 until the ends are pulled apart. An unknown colour
    // makes the read fail but still leaves two usable stops, with black in its place.
    const Case cases[] = {
        // No "t": linear, never the infinite factor of a zero bias.
        {R"(<gradient><node x="0" colour="#000000"/><node x="1" colour="#FFFFFF"/></gradient>)",
         true, 2, 127},
        // No "x" keeps the previous position; ends are pulled to 0 and 1.
        {R"(<gradient><node x="0.2" colour="#000000" t="0.5"/><node colour="#FFFFFF"/></gradient>)",
         true, 2, 127},
        {R"(<gradient><node x="nan" colour="#000000"/><node x="1" colour="#FFFFFF" /></gradient>)",
         true, 2, 127},
        {R"(<gradient><node x="0" colour="#000000" t="9"/><node x="1" colour="#FFFFFF"/></gradient>)",
         true, 2, 255},
        {R"(<gradient><node x="0" colour="#000000" t="nan"/><node x="1" colour="#FFFFFF"/></gradient>)",
         true, 2, 127},
        {R"(<gradient><node x="0" colour="NoSuchColour"/><node x="1" colour="#FFFFFF"/></gradient>)",
         false, 2, 127},
        {R"(<gradient/>)", true, 2, 0},
    };
    for (const Case& c : cases) {
        // Starts from a gradient that is 127 at half, so the 0 expected for the empty element
        // shows that reading replaces the old stops with the default black.
        Gradient gradient = blackToWhite();
        EXPECT_EQ(read(String::fromUtf8(c.xml), gradient), c.ok) << c.xml;
        EXPECT_EQ(gradient.stopCount(), c.stops) << c.xml;
        EXPECT_EQ(gradient.colourAt(0.5).red, c.greyAtHalf) << c.xml;
    }
}

TEST(Gradient, ReadingRefusesMoreThanTheStopLimit)
{
    struct Case
    {
        std::size_t nodes;
        bool ok;
        int stops;
    };
    // The bound itself is still accepted. One node more refuses the whole text instead of cutting
    // it off at the bound.
    const Case cases[] = {
        {Gradient::maxStops, true, int(Gradient::maxStops)},
        {Gradient::maxStops + 1, false, 2},
    };
    for (const Case& c : cases) {
        std::string xml = "<gradient>";
        for (std::size_t i = 0; i < c.nodes; ++i)
            xml += "<node x=\"0.5\" colour=\"#FFFFFF\"/>";
        xml += "</gradient>";
        Gradient gradient = blackToWhite();
        EXPECT_EQ(read(String::fromUtf8(xml), gradient), c.ok) << c.nodes;
        EXPECT_EQ(gradient.stopCount(), c.stops) << c.nodes;
        if (!c.ok) {
            // Two stops alone would also fit the black to white gradient from before the read. The
            // comparison shows that a refused read leaves the default.
            EXPECT_EQ(gradient, Gradient());
        }
    }
}

} // namespace
} // namespace korr::gui::wx
