/*
 * Builds the preset table and turns descriptions into entries of gradient groups.
 * addPresetGradients makes the group, then passes each description to addCustomGradient, which
 * builds a literal gradient and appends it. Named and numbered stops are made from colour entries
 * rather than fixed bytes, which lets a preset follow them. A preference gradient takes another
 * way: its entry refers to the caller's gradient and goes into the preferences group.
 */
#include "gui/graphics/PresetGradients.h"

#include "core/foundation/ui/ColourGroups.h"
#include "core/foundation/ui/ColourSourceTint.h"

namespace korr::gui::wx {

namespace {

// Saved references carry this name as their first part, as in Predefined/HueShift, so a change
// here would leave them without a match.
const char* const predefinedGroup = "Predefined";

// A stop colour from its table text: a "#" literal or a Named entry.
GradientNode stop(const char* text, double bias = 0.5)
{
    return GradientNode(SmartColour(String(text)), bias);
}

GradientNode system(int entry, double bias = 0.5)
{
    // The int selects the System entry of that number, where stop() goes through text.
    return GradientNode(SmartColour(entry), bias);
}

std::vector<GradientNode> literals(std::initializer_list<const char*> texts)
{
    std::vector<GradientNode> nodes;
    for (const char* text : texts)
        nodes.push_back(stop(text));
    return nodes;
}

// The tint of the Margin preset: System 15 towards white.
SmartColour marginTint()
{
    // The tint below is given this colour's address, so it must outlive the call; a local would
    // leave the pointer dangling.
    static SmartColour white(ColourRgba{255, 255, 255, 255});
    IColourSource* buttonFace = ColourGroupSystem::instance().entry(15);
    return SmartColour(new ColourSourceTint(0.5f, buttonFace, &white));
}

} // namespace

std::vector<GradientDescription> presetGradientDescriptions()
{
    // Rows without an invalid colour of their own share this default-made one.
    const SmartColour unset;
    const SmartColour paleYellow(String("#FFEE99"));
    const SmartColour grey(String("#999999"));
    // Rows are name, nodes, invalid colour. Their order is the order of the entries, since
    // addPresetGradients appends them one after another, and a renamed row would no longer be
    // found by references saved under the old name.
    return {
        {"Black", {stop("Black")}, unset},
        {"White", {stop("White")}, unset},
        {"CharcoalDark", {stop("CharcoalDark")}, unset},
        {"CharcoalBlend", {stop("Charcoal", 0.6), stop("CharcoalDark")}, unset},
        {"WhiteToCharcoal", {stop("White"), stop("Charcoal")}, unset},
        {"YellowToRed", {stop("Yellow", 0.2), stop("Red")}, unset},
        {"RedYellowGreen", {stop("Red"), stop("Yellow"), stop("Lime")}, unset},
        {"GreenOrangeRed", {stop("Green"), stop("Orange"), stop("Red")}, unset},
        {"BlackWhite", {stop("Black"), stop("White")}, unset},
        {"FadedBlue", {stop("DarkBlue"), stop("LightBlue")}, unset},
        {"WhiteToRed", {stop("White"), stop("Red")}, unset},
        {"WhiteToDarkSeaGreen", {stop("White"), stop("DarkSeaGreen")}, unset},
        {"HueShift", {stop("Blue"), stop("Cyan"), stop("Lime"), stop("Yellow"), stop("Red")}, unset},
        {"LightHueShift",
         {stop("DodgerBlue"), stop("LightSkyBlue"), stop("LightGreen"), stop("Khaki"),
          stop("Tomato")},
         unset},
        {"BlueWhiteRed", {stop("Blue"), stop("White"), stop("Red")}, unset},
        {"Temperature", {stop("Blue"), stop("Cyan"), stop("Red"), stop("Orange"), stop("Yellow")},
         unset},
        {"TemperatureDark",
         {stop("Black"), stop("Cyan"), stop("Red"), stop("Orange"), stop("Yellow")},
         unset},
        {"TemperatureLight", {stop("Cyan"), stop("Red"), stop("Orange"), stop("Yellow")}, unset},
        {"BlueGreenOrange", {stop("Blue"), stop("Green"), stop("Orange")}, unset},
        {"DefaultActiveCaption", {stop("GoldenYellow"), stop("GoldenYellow")}, unset},
        {"DefaultInactiveCaption", {system(15), system(15)}, unset},
        {"OSActiveCaption", {system(2, 0.8), system(27)}, unset},
        {"OSInactiveCaption", {system(3, 0.8), system(28)}, unset},
        {"WindowActiveCaption", {system(2, 0.8), system(5)}, unset},
        {"WindowInactiveCaption", {system(3, 0.8), system(5)}, unset},
        {"ButtonFace", {system(15)}, unset},
        {"AppWorkspace", {system(12)}, unset},
        {"ControlLight", {system(22)}, unset},
        {"Margin", {GradientNode(marginTint(), 0.6), system(15)}, unset},
        {"Sunset",
         literals({"#364B9A", "#4A7BB7", "#6EA6CD", "#98CAE1", "#C2E4EF", "#EAECCC", "#FEDA8B",
                   "#FDB366", "#F67E4B", "#DD3D2D", "#A50026"}),
         SmartColour(String("#FFFFFF"))},
        {"BuRd",
         literals({"#2166AC", "#4393C3", "#92C5DE", "#D1E5F0", "#F7F7F7", "#FDDBC7", "#F4A582",
                   "#D6604D", "#B2182B"}),
         paleYellow},
        {"PRGn",
         literals({"#762A83", "#9970AB", "#C2A5CF", "#E7D4E8", "#F7F7F7", "#D9F0D3", "#ACD39E",
                   "#5AAE61", "#1B7837"}),
         paleYellow},
        {"YlOrBr",
         literals({"#FFFFE5", "#FFF7BC", "#FEE391", "#FEC44F", "#FB9A29", "#EC7014", "#CC4C02",
                   "#993404", "#662506"}),
         SmartColour(String("#888888"))},
        {"Iridescent",
         literals({"#FEFBE9", "#FCF7D5", "#F5F3C1", "#EAF0B5", "#DDECBF", "#D0E7CA",
                   "#CDE3D2", "#B5DDD8", "#A8D8DC", "#98D2E1", "#8DCBE4", "#81C4E7",
                   "#7BBCE7", "#7EB2E4", "#88A5DD", "#9398D2", "#9B8AC4", "#9D7DB2",
                   "#9A709E", "#903388", "#805779", "#684957", "#46353A"}),
         grey},
        {"Incandescent",
         literals({"#CEFFFF", "#C6F7D6", "#A2F49B", "#BBE453", "#D5CE04", "#E7B503", "#F19903",
                   "#F6790B", "#F94902", "#E40515", "#A80003"}),
         grey},
    };
}

GradientSourceCustom* addCustomGradient(const GradientDescription& description,
                                        GradientGroupCustomBase& group)
{
    // Spacing comes from the node count: the three nodes of RedYellowGreen lie at 0, 0.5 and 1.
    Gradient gradient = Gradient::fromStops(description.nodes);
    gradient.setInvalidColour(description.invalidColour);
    auto* entry = new GradientSourceCustom(SmartGradient(gradient), description.name, &group);
    try {
        // The group owns the entry only once push_back has returned. If it throws, the entry is
        // still ours, so it is deleted before the exception goes on.
        group.push_back(entry);
    } catch (...) {
        delete entry;
        throw;
    }
    return entry;
}

void addPresetGradients()
{
    GradientGroupRegistry& registry = GradientGroupRegistry::instance();
    // A negative result means no group was added, as when the name is taken; stopping here keeps a
    // second call from appending the presets again.
    const int added = registry.addGroup(String(predefinedGroup));
    if (added < 0)
        return;
    // group() is asked for the index one above addGroup's result, so 0 leads to group 1. The cast
    // is unchecked and relies on that group being a GradientGroupCustomBase.
    auto* group = static_cast<GradientGroupCustomBase*>(registry.group(added + 1));
    for (const GradientDescription& description : presetGradientDescriptions())
        addCustomGradient(description, *group);
}

GradientSourcePreference* addPreferenceGradient(SmartGradient* gradient, const String& name)
{
    // The entry gets the caller's pointer, not a copy as in addCustomGradient.
    auto* entry = new GradientSourcePreference(gradient, name);
    GradientGroupPreferences::instance().push_back(entry);
    return entry;
}

} // namespace korr::gui::wx
