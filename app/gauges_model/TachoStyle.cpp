/*
 * Keeps the tachometer's look as a table of slots, each holding one property of a real, integer,
 * flag, colour or gradient kind. The tables give key, texts, default and bounds, and the
 * constructor builds the properties from them after binding the colours and gradients to the
 * preferences. A style linked to a parent shows the parent's values until a setting is written,
 * which gives that setting its own value. Reading goes through typed getters by slot, writing
 * through the property, which bounds the value and reports the change. Saving and loading run over
 * a temporary property model filled by the same function that fills the property tree.
 */
#include "app/gauges_model/TachoStyle.h"

#include "core/foundation/archive/Archive.h"
#include "core/foundation/base/Attachments.h"
#include "core/models/properties/BooleanPolicies.h"
#include "core/models/properties/NumberPolicies.h"
#include "core/models/properties/PropertyModel.h"
#include "core/models/properties/TPropertyBase.h"
#include "gui/controls/SmartColourProperty.h"
#include "gui/controls/SmartGradientProperty.h"
#include "gui/graphics/PresetGradients.h"

#include <algorithm>
#include <cmath>

namespace txcore {

namespace {

using korr::String;

// Selects the property class a slot gets and how its default in the table is read. A new kind
// needs a case in Setting's constructor and a branch in visitSetting.
enum class Kind
{
    Real,
    Integer,
    Flag,
    Colour,
    Gradient,
};

// The bounds of a number set from outside (the header lists them).
constexpr double kRelative = 100.0;
// A hundred full turns in either direction.
constexpr double kDegrees = 36000.0;

// One row describes one slot, and the row's position is the slot number. Rows that name no bounds
// get -100 to 100; the bounds matter only to real and integer rows.
struct SettingInfo
{
    // The property's id, which property(key) compares with; it is not translated, unlike the
    // caption and the help.
    const char* key;
    const char* caption;
    const char* help;
    Kind kind;
    // The meaning depends on the kind: the number itself, for a flag any non-zero value as true,
    // and for a colour or gradient an index into the style's arrays. The 3 of "bezel_gradient" is
    // gradients_[3], not a value.
    double defaultValue;
    double low = -kRelative;
    double high = kRelative;
};

// By slot.
const SettingInfo kSettings[TachoStyle::kSlotCount] = {
    {"center_x_view", "Center View X", "Center the gauge in the X axis of the view.", Kind::Flag,
     1},
    {"center_y_view", "Center View Y", "Center the gauge in the Y axis of the view.", Kind::Flag,
     1},
    {"center_x", "Center X", "X Position of tacho center in relative coordinates.", Kind::Real,
     0.5},
    {"center_y", "Center Y", "Y Position of tacho center in relative coordinates.", Kind::Real,
     0.5},
    {"arm_length", "Armature Length", "Length of the armature in relative coordinates.", Kind::Real,
     0.9},
    {"start_angle", "Start Angle", "Starting angle of the gauge, in radians.", Kind::Real, 45.0,
     -kDegrees, kDegrees},
    {"end_angle", "End Angle", "Ending angle of the gauge, in radians.", Kind::Real, 315.0,
     -kDegrees, kDegrees},
    {"tick_radius", "Outer Tick Radius", "Outer radius of all tick lines, in relative coordinates.",
     Kind::Real, 0.95},
    {"tick_radius_minor", "Minor Tick Radius",
     "Inner radius of minor tick lines, in relative coordinates.", Kind::Real, 0.9},
    {"tick_radius_major", "Major Tick Radius",
     "Inner radius of major tick lines, in relative coordinates.", Kind::Real, 0.85},
    {"thold_radius_inner", "Thresholds Inner Radius",
     "Inner radius of the gauge threshold markers line.", Kind::Real, 0.85},
    {"thold_radius_outer", "Thresholds Outer Radius",
     "Outer radius of the gauge threshold markers line.", Kind::Real, 0.95},
    {"bezel_width_outer", "Outer Bezel Width",
     "Outer radius of the tacho bezel, in relative coordinates.", Kind::Real, 0.0},
    {"bezel_width_inner", "Inner Bezel Width",
     "Inner radius of the tacho bezel, in relative coordinates.", Kind::Real, 0.0},
    {"major_ticks", "Major Ticks", "Maximum number of major ticks.", Kind::Integer, 11, 0, 100},
    {"minor_ticks", "Minor Ticks", "Number of minor ticks per major tick.", Kind::Integer, 10, 0,
     50},
    {"font_size", "Tick Font Size", "Size of the font used to draw the major tick values.",
     Kind::Real, 18.0, -1, 200},
    {"inner_font_size", "Label Font Size", "Size of the font used to draw the inner label.",
     Kind::Real, -1.0, -1, 200},
    {"value_font_size", "Value Font Size", "Size of the font used to draw the current value.",
     Kind::Real, -1.0, -1, 200},
    {"label_x", "Label X", "X Position of label in relative coordinates.", Kind::Real, 0.5},
    {"label_y", "Label Y", "Y Position of label in relative coordinates.", Kind::Real, 0.35},
    {"scale_x", "Scale X", "X Scaling Factor.", Kind::Real, 1.0, 0, 16},
    {"scale_y", "Scale Y", "Y Scaling Factor.", Kind::Real, 1.0, 0, 16},
    {"show_value", "Show Value", "Shows the value as text on the gauge.", Kind::Flag, 1},
    {"value_x", "Value X", "X Position of value text in relative coordinates.", Kind::Real, 0.5},
    {"value_y", "Value Y", "Y Position of value text in relative coordinates.", Kind::Real, 0.8},
    {"tick_decimal_places", "Tick Decimal Places", "Decimal places of tick values.", Kind::Integer,
     -1, -1, 10},
    {"value_decimal_places", "Value Decimal Places", "Decimal places of the current value display.",
     Kind::Integer, -1, -1, 10},
    {"label_opacity", "Label Opacity", "", Kind::Real, 0.8, 0, 1},
    {"inner_label_opacity", "Inner Label Opacity", "", Kind::Real, 0.7, 0, 1},
    {"tick_opacity", "Tick Opacity", "", Kind::Real, 0.8, 0, 1},
    {"armature_opacity", "Armature Opacity", "", Kind::Real, 1.0, 0, 1},
    {"armature_glow_opacity", "Armature Glow Opacity", "", Kind::Real, 0.4, 0, 1},
    {"gloss_opacity", "Gloss Opacity", "", Kind::Real, 0.0, 0, 1},
    {"value_opacity", "Value Opacity", "", Kind::Real, 0.8, 0, 1},
    {"background_colour", "Background Colour", "", Kind::Colour, 0},
    {"armature_colour", "Armature Colour", "", Kind::Colour, 1},
    {"armature_glow_colour", "Armature Glow", "", Kind::Colour, 2},
    {"label_colour", "Label Colour", "", Kind::Colour, 3},
    {"inner_label_colour", "Inner Label Colour", "", Kind::Colour, 4},
    {"tick_colour", "Tick Colour", "", Kind::Colour, 5},
    {"gloss_colour", "Gloss Colour", "", Kind::Colour, 6},
    {"value_colour", "Value Colour", "", Kind::Colour, 7},
    {"face_gradient", "Face Gradient", "", Kind::Gradient, 0},
    {"arm_base_bevel_gradient", "Arm Base Bevel Gradient", "", Kind::Gradient, 1},
    {"arm_base_gradient", "Arm Base Gradient", "", Kind::Gradient, 2},
    {"bezel_gradient", "Bezel Gradient", "", Kind::Gradient, 3},
    {"bezel_inner_gradient", "Inner Bezel Gradient", "", Kind::Gradient, 4},
};

// The preference entries the colours and gradients of a style without a
// parent follow, with what they take while the entry is not published.
struct ColourBinding
{
    // Tried first; `fallback` is parsed only when this one fails.
    const wchar_t* preference;
    const char* fallback;
};
// The position is the colour's index, shared with the colour rows' defaults in kSettings and with
// the offset colourValue adds to its first slot. A new colour has to go to the same place in all
// of them.
const ColourBinding kColourBindings[TachoStyle::kColourCount] = {
    {L"Preferences/TachoBackground", "Named/Charcoal"},
    {L"Preferences/TachoArmature", "Named/Red"},
    {L"Preferences/TachoArmatureGlow", "Named/Black"},
    {L"Preferences/TachoLabel", "System/ButtonText"},
    {L"Preferences/TachoInnerLabel", "System/ButtonText"},
    {L"Preferences/TachoTick", "System/ButtonText"},
    {L"Preferences/TachoGloss", "Named/LightCyan"},
    {L"Preferences/TachoValueText", "System/ButtonText"},
};
// Either `predefined` is set, or it is null and `first`, `midPoint` and `last` describe the
// gradient.
struct GradientBinding
{
    const wchar_t* preference;
    // A predefined gradient, or two colours with the first one's mid point.
    const wchar_t* predefined;
    const char* first;
    double midPoint;
    const char* last;
};
// Ordered like the gradient rows of kSettings and the offsets used by gradientValue.
const GradientBinding kGradientBindings[TachoStyle::kGradientCount] = {
    {L"Preferences/TachoFace", L"Predefined/ButtonFace", nullptr, 0, nullptr},
    {L"Preferences/TachoArmatureBaseBevel", nullptr, "Named/Charcoal", 0.5, "Named/CharcoalDark"},
    {L"Preferences/TachoArmatureBase", nullptr, "Named/CharcoalDark", 0.1, "#7C9CA3"},
    {L"Preferences/TachoBezel", nullptr, "#5A787E", 0.8, "Named/CharcoalDark"},
    {L"Preferences/TachoBezelInner", nullptr, "Named/White", 0.9, "Named/CharcoalDark"},
};

// The order in which the settings are made (the slots of the colours and
// gradients follow it in the complete style).
const int kCreationOrder[] = {0,  1,  2,  3,  21, 22, 5,  6,  4,  7,  8,  9,  10, 11, 12, 13,
                              14, 15, 28, 30, 29, 34, 31, 32, 19, 20, 33, 23, 24, 25, 16, 17,
                              18, 26, 27, 35, 36, 37, 38, 39, 40, 41, 42, 43, 44, 45, 46, 47};

// The property tree: the counts at the root, then the categories; slots 10,
// 11 and 23 stay out.
const int kRootSlots[] = {14, 15};
// The font sizes and the two settings for decimal places.
const int kLabelSlots[] = {16, 17, 18, 26, 27};
// From slot 40 on, each colour but the gradients is followed by its opacity, such as 40 with 30
// and 36 with 31. With the root and label lists this makes 45 of the 48 slots, each listed once.
const int kStyleSlots[] = {0,  1,  2,  3,  21, 22, 19, 20, 24, 25, 4,  5,  6,
                           7,  8,  9,  12, 13, 35, 40, 30, 36, 31, 37, 32, 38,
                           28, 39, 29, 42, 34, 41, 33, 43, 45, 44, 46, 47};

// One setting: its own value, its built-in value and, when linked, the
// parent's setting, whose value it shows while following.
template <class Policy>
class ValueSetting : public korr::TPropertyBase<typename Policy::ValueType>
{
public:
    using T = typename Policy::ValueType;
    using Base = korr::TPropertyBase<T>;
    using PolicyType = Policy;

    ValueSetting(const SettingInfo& info, T defaultValue)
        : Base(String(info.key), korr::translate(String(info.caption)),
               korr::translate(String(info.help))),
          value_(defaultValue), default_(defaultValue), low_(info.low), high_(info.high)
    {
        policy_.setDefault(defaultValue);
    }

    const Policy& policy() const { return policy_; }
    // The own value even while the parent's is shown; typedValue gives the one in effect.
    const T& ownValue() const override { return value_; }
    // A plain store: no bounds, no signal and no change to following. Values from outside have to
    // come through writeValue.
    void setOwnValue(const T& value) override { value_ = value; }
    T typedValue() const { return this->effectiveValue(); }
    // Stores the own value (a non-finite real is refused, a number is held
    // to its bounds) and stops following.
    void writeValue(T value)
    {
        // Non-finite numbers are refused before the clamp, which would pass NaN on and turn an
        // infinity into a bound. A finite one is moved into range, so a start angle of 45000
        // becomes 36000. Flags match neither branch and are stored as they are.
        if constexpr (std::is_same_v<T, double>) {
            if (!std::isfinite(value))
                return;
            value = std::clamp(value, low_, high_);
        } else if constexpr (std::is_same_v<T, int>) {
            value = std::clamp(value, static_cast<int>(low_), static_cast<int>(high_));
        }
        // Both are read before the store, because afterwards typedValue could already return the
        // new value and the comparison would find no change.
        const bool wasFollowing = this->isChecked();
        const T before = typedValue();
        // The value is stored before following ends, so a listener that reads the setting during
        // the signal gets the new value. Writing to a following setting ends the following even
        // when the value equals the parent's; on one that does not follow, an equal value raises
        // no signal.
        value_ = value;
        if (wasFollowing)
            Base::setChecked(false); // reports the change
        else if (!(before == value))
            this->valueChanged();
    }

    void inheritFrom(Base* parent) override
    {
        // The old parent's connection goes first, so that its later changes no longer reach this
        // setting.
        parentConnection_.disconnect();
        Base::inheritFrom(parent);
        if (parent)
            parentConnection_ = parent->changed.connect(this, [this] {
                // A parent's change matters only while its value is shown. Passing it on as a
                // change of its own carries it down a chain of linked styles.
                if (this->isChecked())
                    this->valueChanged();
            });
    }

    String valueText() const override { return policy_.toText(typedValue()); }
    void setValueText(const String& text) override
    {
        T value{};
        // Text the policy cannot read changes nothing, and the setting goes on following if it
        // did. Readable text takes the same bounds and signals as any other write.
        if (policy_.fromText(text, value))
            writeValue(value);
    }
    korr::Variant value() const override { return policy_.toVariant(typedValue()); }
    void setValue(const korr::Variant& value) override
    {
        T typed{};
        // As with text, a variant that cannot be converted leaves value and following alone.
        if (policy_.fromVariant(value, typed))
            writeValue(typed);
    }
    wxWindow* createEditor(korr::Model*, wxWindow* parent) override
    {
        return policy_.createEditor(*this, parent, 0);
    }

    // A linked setting is at its default while it follows; one without a
    // parent while it holds its built-in value.
    bool isDefault() const override
    {
        return this->parentProperty() ? this->isChecked() : value_ == default_;
    }
    bool resetToDefault() override
    {
        // A linked setting returns to the parent's value, not to its built-in one, and its own
        // value stays stored but out of effect.
        if (this->parentProperty()) {
            Base::setChecked(true);
            return true;
        }
        // Without a parent the built-in value comes back, with a signal only when something
        // changes.
        if (!(value_ == default_)) {
            value_ = default_;
            this->valueChanged();
        }
        return true;
    }
    // The attribute "value"; an absent or unreadable one leaves the setting.
    void serialize(korr::Archive& archive) override
    {
        String text;
        if (archive.loading()) {
            // Loading ends in writeValue, so a stored number outside the bounds is brought into
            // them and the setting stops following its parent.
            if (korr::transferAttribute(archive, L"value", text))
                setValueText(text);
            return;
        }
        text = valueText();
        korr::transferAttribute(archive, L"value", text);
    }

    // The name the editors of the policies know the change signal by.
    korr::Signal0& changedSignal = this->changed;

private:
    Policy policy_;
    T value_;
    T default_;
    double low_;
    double high_;
    // Kept as a member because the connected function captures `this`; inheritFrom drops it before
    // it takes another.
    korr::SignalConnectionTemporary parentConnection_;
};

using RealSetting = ValueSetting<korr::RealPropertyPolicy>;
using IntegerSetting = ValueSetting<korr::SignedIntPolicy>;
using FlagSetting = ValueSetting<korr::BoolPropertyPolicy>;

using ColourSetting = korr::SmartColourProperty;
using GradientSetting = korr::SmartGradientProperty;

// Calls `f` with the setting as its real type.
template <class F>
auto visitSetting(korr::Property* property, F&& f)
{
    // `f` is compiled for each of the five types, so it may use only members they all have and
    // must return the same type for each.
    if (auto* real = dynamic_cast<RealSetting*>(property))
        return f(*real);
    if (auto* integer = dynamic_cast<IntegerSetting*>(property))
        return f(*integer);
    if (auto* flag = dynamic_cast<FlagSetting*>(property))
        return f(*flag);
    if (auto* colour = dynamic_cast<ColourSetting*>(property))
        return f(*colour);
    // The last kind is assumed, not tested: the property must be one that Setting made.
    return f(*static_cast<GradientSetting*>(property));
}

void bindColour(korr::gui::wx::SmartColour& colour, const ColourBinding& binding)
{
    // The colour is bound to the preference by name; the fallback is parsed only when that name
    // cannot be.
    if (!colour.parse(String(binding.preference)))
        colour.parse(String(binding.fallback));
    // Called on both paths, so the default is whatever binding was just taken.
    colour.makeCurrentDefault();
}

void bindGradient(korr::gui::wx::SmartGradient& gradient, const GradientBinding& binding)
{
    using namespace korr::gui::wx;
    // Same order as for colours: the preference first, then either a predefined gradient or one
    // built from two colours.
    if (!gradient.parse(String(binding.preference))) {
        if (binding.predefined) {
            // The presets have to be registered before their name is parsed.
            addPresetGradients();
            gradient.parse(String(binding.predefined));
        } else {
            // For the armature base this runs from "Named/CharcoalDark", with its mid point at
            // 0.1, to "#7C9CA3".
            gradient.setGradient(
                Gradient(GradientNode(SmartColour(binding.first), binding.midPoint),
                         GradientNode(SmartColour(binding.last))));
        }
    }
    gradient.makeCurrentDefault();
}

} // namespace

// The slot's property: a real, integer, flag, colour or gradient setting.
class TachoStyle::Setting
{
public:
    // Colour and gradient settings are made from the style's own array entries, so those must be
    // bound before the first Setting is built.
    Setting(const SettingInfo& info, TachoStyle& style)
    {
        switch (info.kind) {
        case Kind::Real:
            property_ = new RealSetting(info, info.defaultValue);
            break;
        case Kind::Integer:
            property_ = new IntegerSetting(info, static_cast<int>(info.defaultValue));
            break;
        case Kind::Flag:
            property_ = new FlagSetting(info, info.defaultValue != 0);
            break;
        case Kind::Colour:
            property_ = new ColourSetting(String(info.key), korr::translate(String(info.caption)),
                                          style.colours_[static_cast<int>(info.defaultValue)]);
            break;
        case Kind::Gradient:
            property_ = new GradientSetting(String(info.key), korr::translate(String(info.caption)),
                                            style.gradients_[static_cast<int>(info.defaultValue)]);
            break;
        }
    }
    // The property is reference counted and others may still hold it, so it is expired before this
    // slot gives up its reference.
    ~Setting() { property_->expire(); }

    korr::Property* property() const { return property_.get(); }
    // Null when the slot holds another kind; the getters and setters of the style build on that.
    template <class S>
    S* as() const
    {
        return dynamic_cast<S*>(property_.get());
    }
    // Links to the parent's setting of the same slot (null: none).
    void linkTo(Setting* parent)
    {
        // The visitor supplies the concrete type, so the parent's property is looked up as the
        // same type. Both sides match because every style builds its slots from the same table.
        visitSetting(property_.get(), [&](auto& setting) {
            using S = std::remove_reference_t<decltype(setting)>;
            S* up = parent ? parent->as<S>() : nullptr;
            setting.inheritFrom(up);
            // Set after the link is in place, so following has a parent to read from. Linking
            // drops an earlier deviation, as the setting follows at once; without a parent it
            // shows its own value again.
            setting.setChecked(up != nullptr);
        });
    }
    bool follows() const
    {
        return visitSetting(property_.get(), [](auto& setting) { return setting.isChecked(); });
    }
    void reset()
    {
        visitSetting(property_.get(), [](auto& setting) {
            // A linked setting with its own value returns to the parent first, so resetToDefault
            // then finds it following already.
            if (setting.parentProperty() && !setting.isChecked())
                setting.setChecked(true);
            setting.resetToDefault();
        });
    }
    // The signal belongs to the property, so the pointer is valid only as long as the property
    // lives.
    korr::Signal0* changed() const
    {
        return visitSetting(property_.get(),
                            [](auto& setting) -> korr::Signal0* { return &setting.changed; });
    }

private:
    korr::RefCountedGuardedPtr<korr::Property> property_;
};

TachoStyle::TachoStyle(TachoStyle* parent)
{
    // Has to come first: the colour and gradient settings built next are made from the bound
    // entries.
    bindToPreferences();
    // Every slot must occur in kCreationOrder exactly once. One left out would not be built, yet
    // linkTo and the lookups use all slots without testing for null.
    for (int slot : kCreationOrder)
        settings_[slot] = new Setting(kSettings[slot], *this);
    if (parent)
        linkTo(parent);
}

void TachoStyle::bindToPreferences()
{
    for (int i = 0; i < kColourCount; ++i)
        bindColour(colours_[i], kColourBindings[i]);
    for (int i = 0; i < kGradientCount; ++i)
        bindGradient(gradients_[i], kGradientBindings[i]);
}

TachoStyle::~TachoStyle()
{
    // The settings go in the destructor's body, while colours_ and gradients_ still exist; members
    // are destroyed only after it.
    for (Setting*& setting : settings_) {
        delete setting;
        setting = nullptr;
    }
}

void TachoStyle::linkTo(TachoStyle* parent)
{
    // Worked out before parent_ is overwritten. It is true only when a linked style loses its
    // parent, not when it changes to another or had none.
    const bool unlinking = parent_ && !parent;
    parent_ = parent;
    // All slots are relinked, so even a change from one parent to another makes every setting
    // follow the new one.
    for (int slot = 0; slot < kSlotCount; ++slot)
        settings_[slot]->linkTo(parent ? parent->settings_[slot] : nullptr);
    if (unlinking)
        bindToPreferences(); // the colours stop following the old parent's
}

korr::Property* TachoStyle::property(int slot) const
{
    // Numbers outside the table give null, while the typed getters below index straight from the
    // enum.
    if (slot < 0 || slot >= kSlotCount)
        return nullptr;
    return settings_[slot]->property();
}

korr::Property* TachoStyle::property(const String& key) const
{
    // A linear search over all slots, including those left out of the property tree; an unknown
    // key gives null.
    for (Setting* setting : settings_)
        if (setting->property()->id() == key)
            return setting->property();
    return nullptr;
}

double TachoStyle::real(TachoSetting setting) const
{
    // The cast doubles as a check of the kind: asking for the minor tick count as a real gives
    // 0.0, because that slot holds an integer. While the setting follows, the result is the
    // parent's value.
    const auto* real = settings_[static_cast<int>(setting)]->as<RealSetting>();
    return real ? real->typedValue() : 0.0;
}

int TachoStyle::integer(TachoSetting setting) const
{
    const auto* integer = settings_[static_cast<int>(setting)]->as<IntegerSetting>();
    return integer ? integer->typedValue() : 0;
}

bool TachoStyle::flag(TachoSetting setting) const
{
    const auto* flag = settings_[static_cast<int>(setting)]->as<FlagSetting>();
    return flag ? flag->typedValue() : false;
}

void TachoStyle::setReal(TachoSetting setting, double value)
{
    // A slot of another kind ignores the call. Otherwise writeValue applies: a gloss opacity of
    // 1.5 is stored as 1, and the setting stops following.
    if (auto* real = settings_[static_cast<int>(setting)]->as<RealSetting>())
        real->writeValue(value);
}

void TachoStyle::setInteger(TachoSetting setting, int value)
{
    if (auto* integer = settings_[static_cast<int>(setting)]->as<IntegerSetting>())
        integer->writeValue(value);
}

void TachoStyle::setFlag(TachoSetting setting, bool value)
{
    if (auto* flag = settings_[static_cast<int>(setting)]->as<FlagSetting>())
        flag->writeValue(value);
}

korr::ColourRgba TachoStyle::colourValue(TachoColour which) const
{
    // The colour slots lie together in the order of TachoColour, so the first one plus the index
    // finds the slot: background is 35 and the colour with index 2 is 37.
    const int slot = static_cast<int>(TachoSetting::BackgroundColour) + static_cast<int>(which);
    if (const auto* colour = settings_[slot]->as<ColourSetting>())
        return colour->effectiveValue().value();
    // Reached only if the slot held no colour setting; this entry is the style's own and knows
    // nothing of a parent.
    return colours_[static_cast<int>(which)].value();
}

korr::gui::wx::Gradient TachoStyle::gradientValue(TachoGradient which) const
{
    // The gradient slots follow the colours in the order of TachoGradient, starting at 43.
    const int slot = static_cast<int>(TachoSetting::FaceGradient) + static_cast<int>(which);
    if (const auto* gradient = settings_[slot]->as<GradientSetting>())
        return gradient->effectiveValue().value();
    return gradients_[static_cast<int>(which)].value();
}

bool TachoStyle::follows(TachoSetting setting) const
{
    return settings_[static_cast<int>(setting)]->follows();
}

std::vector<korr::SignalConnectionTemporary> TachoStyle::connectChanged(std::function<void()> slot)
{
    std::vector<korr::SignalConnectionTemporary> connections;
    // Each setting gets its own connection to the same function, so a reset that touches several
    // settings calls it several times. The caller receives the connections and decides how long
    // they last.
    for (Setting* setting : settings_)
        if (korr::Signal0* changed = setting->changed())
            connections.push_back(changed->connect(slot));
    return connections;
}

void TachoStyle::defineProperties(korr::PropertyModel& model)
{
    // Properties are added in the order of the lists, first those without a category.
    for (int slot : kRootSlots)
        model.addProperty(property(slot));
    korr::PropertyCategory* label =
        model.findOrAddCategory(String("label"), korr::translate(String("Label")));
    for (int slot : kLabelSlots)
        model.addProperty(property(slot), label);
    // No slot goes into this category; asking for it here puts it after "label" and before "style"
    // in a new model.
    model.findOrAddCategory(String("data"), korr::translate(String("Data")));
    korr::PropertyCategory* style =
        model.findOrAddCategory(String("style"), korr::translate(String("Style")));
    for (int slot : kStyleSlots)
        model.addProperty(property(slot), style);
}

void TachoStyle::serialize(korr::Archive& archive)
{
    // An absent attribute leaves its setting alone, so everything is reset first. Otherwise values
    // from before the load would survive wherever the archive is silent.
    if (archive.loading())
        followParent();
    // The model lives only for this call, and the slots put into it by defineProperties are the
    // ones transferred. A new slot has to be in one of the three lists to be saved.
    korr::PropertyModel model;
    defineProperties(model);
    model.serialize(archive);
}

void TachoStyle::followParent()
{
    // Without a parent this restores the built-in values instead.
    for (Setting* setting : settings_)
        setting->reset();
}

namespace {
const korr::AttachmentKey<DocumentTachoStyle> kDocumentTachoStyle;
} // namespace

DocumentTachoStyle& documentTachoStyle(korr::Attachments& document)
{
    return document.attached(kDocumentTachoStyle);
}

void transferDocumentTachoStyle(korr::Archive& archive, TachoStyle& style)
{
    if (!archive.loading()) {
        korr::ArchiveElement element(L"gauge_tacho", archive);
        // When the element could not be opened nothing is written, so the settings do not land in
        // the surrounding element.
        if (element)
            style.serialize(archive);
        return;
    }
    // The writer has always written "gauge_tacho"; "gauge_tacho2" is the
    // name readers looked for.
    for (const wchar_t* name : {L"gauge_tacho2", L"gauge_tacho"}) {
        // The names are tried in order, so "gauge_tacho2" wins when both are present, and the
        // return after the first successful read keeps the second from replacing it.
        if (!archive.hasElement(name))
            continue;
        korr::ArchiveElement element(name, archive);
        if (element) {
            style.serialize(archive);
            return;
        }
    }
    // An archive with neither element resets the style, so it does not keep the look it had before
    // the load.
    style.resetToDefaults();
}

} // namespace txcore
