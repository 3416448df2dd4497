#pragma once
// txcore::TachoStyle: the appearance settings of one tachometer (placement
// and scale of the dial, sweep angles, tick layout, font sizes, decimal
// places, opacities, eight colours and five gradients), each a named, typed,
// editable property, so that the same object serves the properties panel,
// the configuration dialog and the saved layout.
//
// Styles form a chain: a document keeps a style of built-in values without
// a parent and its document-wide style linked to it (DocumentTachoStyle,
// attached to the document); every tachometer owns a style linked to its
// document's. A linked setting follows its parent's
// value until it is set, and follows again when it is reset; a change of
// the parent reaches every follower that has not set its own.
//
// The colours and gradients of a style without a parent follow the colour
// scheme's entries "Preferences/TachoBackground" ... "Preferences/
// TachoValueText" and "Preferences/TachoFace" ... "Preferences/
// TachoBezelInner" (the Tacho category of the preferences), so a theme or a
// preference change recolours every tachometer that has not set its own;
// while an entry is not published (no preferences loaded, as in the tests)
// the entry's built-in default is taken instead ("Named/Charcoal",
// "System/ButtonText", "Predefined/ButtonFace", the two-colour gradients).
// The colours and gradients of a linked style follow the parent's.
//
// The style is archived as a property tree (each setting off its default is
// an element named by its key with a "value" attribute; colours and
// gradients a "value" child element): the counts at the top, then the
// categories "label", "data" and "style"; the thresholds' radii and
// show_value are not archived. Reading first makes every setting follow its
// parent again (or take its built-in value); settings of the archive that do
// not read as their type keep that state.
//
// Settings come from layouts and scripts, so every number is checked when it
// is set (by the API, an editor, a text or an archive): a non-finite real
// keeps the setting as it was, and the others are held to these bounds:
//   major_ticks 0 ... 100, minor_ticks 0 ... 50,
//   scale_x, scale_y 0 ... 16,
//   font_size, inner_font_size, value_font_size -1 ... 200 (pixels; 0 or
//     less still means "the next size in the chain"),
//   tick_decimal_places, value_decimal_places -1 ... 10,
//   start_angle, end_angle -36000 ... 36000 (degrees),
//   the opacities 0 ... 1,
//   the positions, lengths, radii and bezel widths -100 ... 100 (fractions
//     of the dial).
//
// Headless: no operation needs a display (the colour and gradient editors
// are made only when a grid asks for them). Errors: the archive's
// exceptions. Main thread only.
#include "core/foundation/base/GuardedObject.h"
#include "core/foundation/base/String.h"
#include "core/foundation/signals/Signal.h"

#include "core/foundation/ui/SmartColour.h"
#include "gui/graphics/SmartGradient.h"

#include <array>
#include <functional>
#include <vector>

namespace korr {
class Archive;
class Attachments;
class Property;
class PropertyModel;
} // namespace korr

namespace txcore {

// The settings by slot.
enum class TachoSetting : int
{
    CenterXView = 0,
    CenterYView = 1,
    CenterX = 2,
    CenterY = 3,
    ArmLength = 4,
    StartAngle = 5,
    EndAngle = 6,
    TickRadius = 7,
    TickRadiusMinor = 8,
    TickRadiusMajor = 9,
    ThresholdRadiusInner = 10,
    ThresholdRadiusOuter = 11,
    BezelWidthOuter = 12,
    BezelWidthInner = 13,
    MajorTicks = 14,
    MinorTicks = 15,
    FontSize = 16,
    InnerFontSize = 17,
    ValueFontSize = 18,
    LabelX = 19,
    LabelY = 20,
    ScaleX = 21,
    ScaleY = 22,
    ShowValue = 23,
    ValueX = 24,
    ValueY = 25,
    TickDecimalPlaces = 26,
    ValueDecimalPlaces = 27,
    LabelOpacity = 28,
    InnerLabelOpacity = 29,
    TickOpacity = 30,
    ArmatureOpacity = 31,
    ArmatureGlowOpacity = 32,
    GlossOpacity = 33,
    ValueOpacity = 34,
    BackgroundColour = 35,
    ArmatureColour = 36,
    ArmatureGlowColour = 37,
    LabelColour = 38,
    InnerLabelColour = 39,
    TickColour = 40,
    GlossColour = 41,
    ValueColour = 42,
    FaceGradient = 43,
    ArmBaseBevelGradient = 44,
    ArmBaseGradient = 45,
    BezelGradient = 46,
    BezelInnerGradient = 47,
};

// The colour members, in order, and the gradient members.
enum class TachoColour : int
{
    Background,
    Armature,
    ArmatureGlow,
    Label,
    InnerLabel,
    Tick,
    Gloss,
    ValueText,
};
enum class TachoGradient : int
{
    Face,
    ArmBaseBevel,
    ArmBase,
    Bezel,
    BezelInner,
};

class TachoStyle
{
public:
    // Slots of the whole style: the values, then the colours and gradients.
    static constexpr int kSlotCount = 48;
    static constexpr int kValueSlots = 35;
    static constexpr int kColourCount = 8;
    static constexpr int kGradientCount = 5;

    // Linked to `parent` when one is given (it must outlive this style).
    explicit TachoStyle(TachoStyle* parent = nullptr);
    ~TachoStyle();
    TachoStyle(const TachoStyle&) = delete;
    TachoStyle& operator=(const TachoStyle&) = delete;

    // Links every setting to the one of the same slot of `parent` (null:
    // none); a linked setting starts following.
    void linkTo(TachoStyle* parent);
    TachoStyle* parent() const { return parent_; }

    // The property of a slot; null outside 0 ... kSlotCount - 1.
    korr::Property* property(int slot) const;
    korr::Property* property(TachoSetting setting) const
    {
        return property(static_cast<int>(setting));
    }
    // The first property with that key, or null.
    korr::Property* property(const korr::String& key) const;

    // The value in force (the parent's while following).
    double real(TachoSetting setting) const;
    int integer(TachoSetting setting) const;
    bool flag(TachoSetting setting) const;
    // Sets the style's own value (the setting stops following).
    void setReal(TachoSetting setting, double value);
    void setInteger(TachoSetting setting, int value);
    void setFlag(TachoSetting setting, bool value);
    // Whether the setting shows its parent's value.
    bool follows(TachoSetting setting) const;

    // The colour and gradient members the colour and gradient settings edit.
    korr::gui::wx::SmartColour& colour(TachoColour which)
    {
        return colours_[static_cast<int>(which)];
    }
    const korr::gui::wx::SmartColour& colour(TachoColour which) const
    {
        return colours_[static_cast<int>(which)];
    }
    // The colour and gradient in force (the parent's while following).
    korr::ColourRgba colourValue(TachoColour which) const;
    korr::gui::wx::Gradient gradientValue(TachoGradient which) const;
    korr::gui::wx::SmartGradient& gradient(TachoGradient which)
    {
        return gradients_[static_cast<int>(which)];
    }
    const korr::gui::wx::SmartGradient& gradient(TachoGradient which) const
    {
        return gradients_[static_cast<int>(which)];
    }

    // Connects `slot` to the change of every setting; the connections end
    // when the slot's receiver or the style goes.
    std::vector<korr::SignalConnectionTemporary> connectChanged(std::function<void()> slot);

    // Adds the properties to a property model in the tree described above.
    void defineProperties(korr::PropertyModel& model);
    // The property tree in the archive; reading first calls followParent.
    void serialize(korr::Archive& archive);
    // Every setting follows its parent again; a style without a parent takes
    // its built-in values.
    void followParent();
    void resetToDefaults() { followParent(); }

private:
    class Setting;
    // Every colour and gradient follows its preference entry (or takes the
    // entry's default), as its default.
    void bindToPreferences();

    TachoStyle* parent_ = nullptr;
    std::array<Setting*, kSlotCount> settings_{};
    std::array<korr::gui::wx::SmartColour, kColourCount> colours_;
    std::array<korr::gui::wx::SmartGradient, kGradientCount> gradients_;
};

// A document's tachometer styles: the built-in values and the document-wide
// style that follows them, which the document's tachometers follow and
// which is written with the document. Made on the document's first use.
struct DocumentTachoStyle
{
    TachoStyle base;
    TachoStyle style{&base};
};
DocumentTachoStyle& documentTachoStyle(korr::Attachments& document);

// The document panel's tachometer style in the panel's "tabs" element.
// Writing: the element "gauge_tacho". Reading: "gauge_tacho2" when present,
// else "gauge_tacho" (what the writer writes), else the style is reset to
// its defaults.
void transferDocumentTachoStyle(korr::Archive& archive, TachoStyle& style);

} // namespace txcore
