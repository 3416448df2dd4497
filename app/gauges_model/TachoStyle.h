#pragma once
// txcore::TachoStyle: the appearance settings of one tachometer (placement
// and scale of the dial, sweep angles, tick layout, font sizes, decimal
// places, opacities), each a named, typed, editable property, so that the
// same object serves the properties panel, the configuration dialog and the
// saved layout.
//
// Styles form a chain: the document panel keeps a style of built-in values
// without a parent and a global style linked to it; every tachometer owns a
// style linked to the global one. A linked setting follows its parent's
// value until it is set, and follows again when it is reset; a change of
// the parent reaches every follower that has not set its own.
//
// The style is archived as a property tree (each setting off its default is
// an element named by its key with a "value" attribute): the counts at the
// top, then the categories "label", "data" and "style"; the thresholds'
// radii and show_value are not archived. Reading first makes every setting
// follow its parent again (or take its built-in value); settings of the
// archive that do not read as their type keep that state.
//
// In this form the style carries the settings of slots 0 to 34; the eight
// colours and five gradients (slots 35 to 47) come with the gauges
// themselves. Headless: no operation needs a display. Errors: the archive's
// exceptions. Main thread only.
#include "core/foundation/base/GuardedObject.h"
#include "core/foundation/base/String.h"
#include "core/foundation/signals/Signal.h"

#include <array>
#include <functional>
#include <vector>

namespace korr {
class Archive;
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
};

class TachoStyle
{
public:
    // Slots of the whole style; this form fills the first kValueSlots.
    static constexpr int kSlotCount = 48;
    static constexpr int kValueSlots = 35;

    // Linked to `parent` when one is given (it must outlive this style).
    explicit TachoStyle(TachoStyle* parent = nullptr);
    ~TachoStyle();
    TachoStyle(const TachoStyle&) = delete;
    TachoStyle& operator=(const TachoStyle&) = delete;

    // Links every setting to the one of the same slot of `parent` (null:
    // none); a linked setting starts following.
    void linkTo(TachoStyle* parent);
    TachoStyle* parent() const { return parent_; }

    // The property of a slot; null outside the slots this form fills.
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

    TachoStyle* parent_ = nullptr;
    std::array<Setting*, kValueSlots> settings_{};
};

// The document panel's tachometer style in the panel's "tabs" element.
// Writing: the element "gauge_tacho". Reading: "gauge_tacho2" when present,
// else "gauge_tacho" (what the writer writes), else the style is reset to
// its defaults.
void transferDocumentTachoStyle(korr::Archive& archive, TachoStyle& style);

} // namespace txcore
