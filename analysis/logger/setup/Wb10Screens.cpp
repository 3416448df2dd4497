// The display screens a WB10 assembly generates: Diagnostics and Min / Max
// screens of the chosen outputs, and the ring of screen navigation keys.
#include "analysis/logger/setup/Wb10Items.h"
#include "analysis/logger/setup/Wb10Setup.h"

#include <algorithm>
#include <array>

namespace lumo {

using namespace wb10;

namespace {

// Must stay twice kRowsPerColumn: the layout has two columns, and the second one takes every index
// from 12 up.
constexpr int kOutputsPerScreen = 24;
constexpr int kRowsPerColumn = 12;
constexpr std::uint32_t kKeyCaptionColour = 0x404080;
// Lies in the gap from 10 to 19 that isOrdinaryScreen leaves out, so no generated screen takes
// this number.
constexpr std::uint16_t kMenuScreen = 10;

enum : std::uint16_t
{
    kKindValue = 6,
    kKindLabel = 7,
    kKindLink = 10,
    kKindRectangle = 14,
};

enum : std::uint8_t
{
    kKeyMenu = 1,
    kKeyMinMax = 2,
    kKeyPrevious = 4,
    kKeyNext = 5,
};

// The sources are those of Wb10Output: 4 and 5 are the first two further fragments, and any later
// one is drawn in white. Legends and rows use the same colour, which ties a row to its source.
std::uint32_t sourceColour(std::uint32_t source)
{
    switch (source) {
    case 1:
        return 0x00FF00;
    case 2:
        return 0x00D8FF;
    case 3:
        return 0xFF9400;
    case 4:
        return 0x7F7F00;
    case 5:
        return 0xFF00B2;
    default:
        return 0xFFFFFF;
    }
}

constexpr std::uint32_t kLastOrdinaryScreen = 127;

// Screens 1 to 9 and 20 to 127 take part in numbering and in the key ring. Screen 0, which holds
// the logger element, stays out of both.
bool isOrdinaryScreen(std::uint32_t number)
{
    return (number >= 1 && number <= 9) || (number >= 20 && number <= kLastOrdinaryScreen);
}

// Coordinates are 16-bit; a legend pushed past the left edge keeps its
// two's-complement position.
void setPosition(const Zephrin5::Item& element, int x, int y)
{
    setU16(element, kVidX, std::uint16_t(x));
    setU16(element, kVidY, std::uint16_t(y));
}

void addTextLabel(const Zephrin5::Item& screen, const korr::String& name, const korr::String& text,
                  int x, int y, std::uint32_t colour)
{
    const Zephrin5::Item label = screen.appendChild(kTidElement);
    setU16(label, kVidKind, kKindLabel);
    setName(label, name);
    setPosition(label, x, y);
    setU32(label, kVidColour, colour);
    setText(label, kVidText, text);
    setU16(label, kVidFontSize, 18);
    setText(label, kVidFontName, "Arial");
    setU8(label, kVidLabelFlag, 0);
    setU32(label, kVidElementZero, 0);
}

void addValueField(const Zephrin5::Item& screen, const korr::String& name, int x, int y,
                   std::uint32_t colour, const korr::String& format, const Zephrin5::Item& output)
{
    const Zephrin5::Item field = screen.appendChild(kTidElement);
    setU16(field, kVidKind, kKindValue);
    setName(field, name);
    setPosition(field, x, y);
    setU32(field, kVidColour, colour);
    setU32(field, kVidColour2, 0);
    setText(field, kVidFormat, format);
    setU16(field, kVidFontSize, 18);
    setText(field, kVidFontName, "Arial");
    setU8(field, kVidValueStyle, 2);
    setU32(field, kVidElementZero, 0);
    link(field, kRefFirst, output);
}

// The two boxes, at 20 and 242, span 20 to 238 and 242 to 460. With a top of 25 and a height of
// 242 they end at 267, which encloses row positions from 28 to 248.
void addRectangle(const Zephrin5::Item& screen, const korr::String& name, int x)
{
    const Zephrin5::Item rect = screen.appendChild(kTidElement);
    setU16(rect, kVidKind, kKindRectangle);
    setU8(rect, kVidRectFlag1, 1);
    setU8(rect, kVidRectFlag2, 1);
    setName(rect, name);
    setPosition(rect, x, 25);
    setU16(rect, kVidWidth, 218);
    setU16(rect, kVidHeight, 242);
    setU32(rect, kVidColour4, 0);
    setU32(rect, kVidColour3, 64);
}

// Returns the key so that the caller can add the target screen or a link that only some keys have.
Zephrin5::Item addKey(const Zephrin5::Item& screen, std::uint8_t type, std::uint8_t action)
{
    const Zephrin5::Item key = screen.appendChild(kTidKey);
    setU8(key, kVidKeyType, type);
    setU8(key, kVidKeyAction, action);
    setU16(key, kVidNumber, 0);
    setU16(key, kVidKeyZero, 0);
    return key;
}

// The display format of an output by the range of the sensor it shows.
korr::String valueFormat(const Zephrin5::Item& output)
{
    const Zephrin5::Item sensor = reference(output, kRefSensor);
    if (sensor.isDetached())
        return "#.##";
    // A sensor without an upper limit counts as 0 and gets two decimals, like one without a
    // sensor. Limits of 99, 150 and 14000 give "#.##", "#.#" and "#".
    const double high = readDouble(sensor, kVidHigh).value_or(0.0);
    if (high < 100)
        return "#.##";
    if (high < 1000)
        return "#.#";
    return "#";
}

} // namespace

// Continues after the highest ordinary number and jumps the gap: no screens gives 1, highest 5
// gives 6, and highest 9 gives 20.
std::uint16_t Wb10Setup::nextFreeScreenNumber(const Zephrin5::Item& setupItem)
{
    std::uint32_t highest = 0;
    std::array<bool, kLastOrdinaryScreen + 1> used{};
    for (Zephrin5::Item screen : Zephrin5::ItemChildren(setupItem, kTidScreen)) {
        const std::optional<std::uint32_t> number = readUInt(screen, kVidNumber);
        // The test also keeps the index within the array, which ends at 127.
        if (number && isOrdinaryScreen(*number)) {
            highest = std::max(highest, *number);
            used[*number] = true;
        }
    }
    if (highest >= 9 && highest <= 18)
        return 20;
    if (highest < kLastOrdinaryScreen)
        return std::uint16_t(highest + 1);
    // Past the last ordinary number a screen would fall among the templates,
    // outside the key ring, and every further one on the same number: the
    // lowest free ordinary number is taken instead while there is one.
    for (std::uint32_t number = 1; number <= kLastOrdinaryScreen; ++number) {
        if (isOrdinaryScreen(number) && !used[number])
            return std::uint16_t(number);
    }
    // Reached when every ordinary number is taken; the result, 128, lies outside the key ring.
    return std::uint16_t(highest + 1);
}

// Spreads the given outputs over as many screens as they need and builds each one completely
// except for the targets of its next and previous keys, which linkScreenKeys fills in. It
// therefore has to run before that method.
void Wb10Setup::addGeneratedScreens(Zephrin5::LegacySession& session, const Zephrin5::Item& setup,
                                    const korr::String& title,
                                    const std::vector<const Wb10Output*>& shown, bool minMax)
{
    // Rounds up: 24 outputs need one screen, 25 need two, and an empty list creates none.
    const std::size_t screenCount = (shown.size() + kOutputsPerScreen - 1) / kOutputsPerScreen;
    for (std::size_t k = 0; k < screenCount; ++k) {
        const auto first = shown.begin() + std::ptrdiff_t(k * kOutputsPerScreen);
        const auto last =
            shown.begin() + std::ptrdiff_t(std::min(shown.size(), (k + 1) * kOutputsPerScreen));
        // Asked for before the new screen exists and written to it below, so the next round sees
        // this number as taken.
        const std::uint16_t number = nextFreeScreenNumber(setup);
        const Zephrin5::Item screen = setup.appendChild(kTidScreen);
        korr::String name = title;
        // The title is numbered only when there are several screens, as in "Diagnostics 1" and
        // "Diagnostics 2".
        if (screenCount > 1)
            name = korr::String(title + " %0").arg(unsigned(k + 1));
        setName(screen, name);
        setU16(screen, kVidNumber, number);

        addTextLabel(screen, name, name, 20, 5, 0x0000FF);

        std::vector<std::uint32_t> sources;
        for (auto it = first; it != last; ++it)
            sources.push_back((*it)->source);
        std::sort(sources.begin(), sources.end());
        // Removes only neighbouring duplicates, hence the sort before it; each source then gets
        // one legend.
        sources.erase(std::unique(sources.begin(), sources.end()), sources.end());
        // Legends are laid from the right edge of the second box to the left, the highest source
        // first, so they read in ascending order. A text 50 wide starts at 410, and the next one
        // must end at 400.
        int right = 460;
        for (auto source = sources.rbegin(); source != sources.rend(); ++source) {
            korr::String text;
            for (auto it = first; it != last; ++it) {
                // The first qualifier found speaks for the whole source on this screen.
                if ((*it)->source == *source && !(*it)->qualifier.empty()) {
                    text = (*it)->qualifier;
                    break;
                }
            }
            const int x = right - measure(text);
            addTextLabel(screen, "Legend" + text, text, x, 5, sourceColour(*source));
            right = x - 10;
        }

        setU16(addKey(screen, kKeyMenu, 6), kVidWord, kMenuScreen);
        addKey(screen, kKeyNext, 6);
        addKey(screen, kKeyPrevious, 6);
        if (minMax)
            link(addKey(screen, kKeyMinMax, 17), kRefDisplay,
                 outputByName(session, setup, "min max toggle"));

        setU32(screen, kVidColour5, 0);
        setU32(screen, kVidColour2, 0x808000);
        setU32(screen, kVidColour3, 0xFF0000);
        setU32(screen, kVidColour4, 0xFFFF00);
        setU32(screen, kVidColour, 0xFFFF00);
        setU32(screen, kVidColour6, 0x0000FF);
        setText(screen, kVidFontName, "Arial");
        setU16(screen, kVidFontSize, 18);

        addRectangle(screen, "rect1", 20);
        addRectangle(screen, "rect2", 242);

        addTextLabel(screen, "KeyMenu", "M", 5, 70, kKeyCaptionColour);
        addTextLabel(screen, "KeyUp", "+", 470, 70, kKeyCaptionColour);
        addTextLabel(screen, "KeyDown", "-", 470, 200, kKeyCaptionColour);

        int i = 0;
        for (auto it = first; it != last; ++it, ++i) {
            const Wb10Output& output = **it;
            const bool secondColumn = i >= kRowsPerColumn;
            // Output 13 falls in the second column, second row: y = 28 + 20 * 1 = 48, label at 246
            // and value at 456.
            const int y = 28 + 20 * (i % kRowsPerColumn);
            const std::uint32_t colour = sourceColour(output.source);
            const Zephrin5::Item item = outputByName(session, setup, output.name);
            addTextLabel(screen, korr::String("Text%0").arg(i), output.label,
                         secondColumn ? 246 : 24, y, colour);
            addValueField(screen, korr::String("Value%0").arg(i), secondColumn ? 456 : 234, y,
                          colour, valueFormat(item), item);
        }

        if (minMax)
            addTextLabel(screen, "KeyReset", "R", 5, 200, kKeyCaptionColour);
    }
}

void Wb10Setup::addDiagnosticsScreens(Zephrin5::LegacySession& session)
{
    // The pointers refer into outputs, which must not grow or shrink until the screens are built.
    std::vector<const Wb10Output*> shown;
    for (const Wb10Output& output : outputs) {
        if (output.enabled && !output.hasStatistic() && !output.qualifier.empty())
            shown.push_back(&output);
    }
    addGeneratedScreens(session, setupItem(session), "Diagnostics", shown, false);
}

void Wb10Setup::addMinMaxScreens(Zephrin5::LegacySession& session)
{
    const Zephrin5::Item setup = setupItem(session);
    // Each minimum or maximum is listed once, however many selected outputs
    // share its channel and qualifier.
    std::vector<const Wb10Output*> shown;
    for (const Wb10Output& output : outputs) {
        if (!output.hasStatistic() || output.qualifier.empty())
            continue;
        // An output can be its own match: a selected "min oil temp (A)" has the channel "oil temp"
        // and the qualifier "A" and is listed even if the plain channel is not selected. Both
        // comparisons respect case.
        const bool watched = std::any_of(outputs.begin(), outputs.end(), [&](const Wb10Output& o) {
            return o.selected && o.channel == output.channel && o.qualifier == output.qualifier;
        });
        if (watched)
            shown.push_back(&output);
    }
    const Zephrin5::Item screen0 = screenByNumber(session, setup, 0);
    if (!screen0.isDetached()) {
        // Every listed output also gets a link element on screen 0, whichever generated screen
        // shows it.
        for (const Wb10Output* output : shown) {
            const Zephrin5::Item element = screen0.appendChild(kTidElement);
            setU16(element, kVidKind, kKindLink);
            link(element, kRefDisplay, outputByName(session, setup, output->name));
        }
    }
    addGeneratedScreens(session, setup, "Min / Max", shown, true);
}

// Closes the ordinary screens into a ring through their next and previous keys. It has to run
// after screens are added or renumbered, because the keys store plain numbers.
void Wb10Setup::linkScreenKeys(Zephrin5::LegacySession& session)
{
    const Zephrin5::Item setup = setupItem(session);
    std::vector<std::pair<Zephrin5::Item, std::uint32_t>> ordinary;
    std::uint32_t highest = 0;
    // A full pass comes first, since wrapping around needs the highest number before any key is
    // written.
    for (Zephrin5::Item screen : Zephrin5::ItemChildren(setup, kTidScreen)) {
        const std::optional<std::uint32_t> number = readUInt(screen, kVidNumber);
        if (number && isOrdinaryScreen(*number)) {
            ordinary.emplace_back(screen, *number);
            highest = std::max(highest, *number);
        }
    }
    // A screen that lacks the key gets one, so screens from a fragment join the ring as well.
    auto keyOf = [](const Zephrin5::Item& screen, std::uint8_t type) {
        Zephrin5::Item key = keyByType(screen, type);
        return key.isDetached() ? addKey(screen, type, 6) : key;
    };
    for (const auto& [screen, number] : ordinary) {
        // With screens 1 to 3, next on screen 3 leads to 1 and previous on screen 1 leads to 3.
        setU16(keyOf(screen, kKeyNext), kVidWord,
               std::uint16_t(number + 1 > highest ? 1 : number + 1));
        setU16(keyOf(screen, kKeyPrevious), kVidWord,
               std::uint16_t(number == 1 ? highest : number - 1));
    }
}

} // namespace lumo
