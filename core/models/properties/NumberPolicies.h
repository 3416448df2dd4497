#pragma once
// Value policies of number properties: reals with a number of decimals, integers
// in a radix, and integers kept within bounds.
#include "core/models/properties/PropertyPolicy.h"

#include <cmath>
#include <limits>
#include <optional>
#include <type_traits>

namespace korr {

// ---------------------------------------------------------------------------
// Numbers
// ---------------------------------------------------------------------------

// Doubles shown with a number of decimals, with optional fixed digits and an
// empty text standing for NaN. With decimals d >= 0 every value read from a
// text or a Variant is rounded to d decimals, halves away from zero.
//
// A span other than 0 gives the values a range, minimum to minimum + span,
// and the editor is a knob over it (RealPropertyEditorTarget) instead of the
// number edit; a span of 0 (the default) sets no range. The knob holds what
// it sets to the range; values from texts and Variants are not held (their
// setters hold what their users cannot take).
struct RealPropertyPolicy : PropertyPolicy, PolicyDefault<double>
{
    using ValueType = double;

    // Carried for the framework's use; the policy and its editors do not
    // read it.
    unsigned char flags = 0;
    int decimals = -1;
    int fixedDigits = -1;
    bool emptyIsNaN = false;
    double minimum = 0.0;
    double span = 0.0;

    // Sets the range minimum .. maximum (equal ends: no limits).
    void setLimits(double lowest, double highest)
    {
        minimum = lowest;
        span = highest - lowest;
    }
    bool hasLimits() const { return span != 0.0 && std::isfinite(span) && std::isfinite(minimum); }
    // The value held to the range, when there is one.
    double limit(double value) const;

    String toText(double value) const;
    bool fromText(const String& text, double& out) const;
    static Variant toVariant(double value) { return Variant(value); }
    bool fromVariant(const Variant& v, double& out) const;
    // Two NaNs are the same value.
    static bool same(double a, double b) { return a == b || (std::isnan(a) && std::isnan(b)); }
    double round(double value) const;

    // The number of decimal places of a value (0 to 15).
    static int decimalPlaces(double value);

    template <class P>
    wxWindow* createEditor(P& property, wxWindow* parent, int style) const;
};

namespace property_detail {

// The number as the integer a real-valued integer property stores: rounded
// to `digits` decimals when they are 0 or more, then truncated; none when
// it is not finite or does not fit.
inline std::optional<int> truncatedInteger(double x, int digits)
{
    if (digits >= 0 && std::isfinite(x)) {
        const double scale = std::pow(10.0, digits);
        if (std::isfinite(x * scale))
            x = std::round(x * scale) / scale;
    }
    if (!std::isfinite(x))
        return std::nullopt;
    const double t = std::trunc(x);
    if (t < double(std::numeric_limits<int>::min()) || t > double(std::numeric_limits<int>::max()))
        return std::nullopt;
    return static_cast<int>(t);
}

} // namespace property_detail

// What the knob of a ranged real property turns: the property's value, held
// to minimum .. minimum + span and rounded to the policy's decimals. The
// knob's position 0 .. 1 covers the range; an arrow step moves it by 1 / R,
// R being the span multiplied by 10 until it is at least 10 (a span of 0.9
// steps by 1/90, 0.01 of value). Writes nothing once the property is gone
// or read-only. A whole-number property takes the held value truncated,
// and nothing when it does not fit an int.
template <class P>
class RealPropertyEditorTarget final : public ui::KnobTarget
{
public:
    RealPropertyEditorTarget(P& property, const RealPropertyPolicy& policy)
        : property_(&property), minimum_(policy.minimum), span_(policy.span),
          decimals_(policy.decimals)
    {}

    void setText(const String& text) override
    {
        if (P* p = alive())
            p->setValueText(text);
    }
    void setPosition(double position) override
    {
        position_ = position;
        write(minimum_ + span_ * position);
    }
    void setValue(double value) override { write(value); }
    String text() const override
    {
        P* p = alive();
        return p ? p->valueText() : String();
    }
    double position() const override
    {
        P* p = alive();
        if (!p || span_ == 0.0)
            return 0.0;
        const double v = p->typedValue();
        // The last position still stands for the value when it maps to it.
        if (position_ >= 0 && std::fabs(stored(minimum_ + span_ * position_) - v) < 1e-6)
            return position_;
        position_ = (v - minimum_) / span_;
        return position_;
    }
    double value() const override
    {
        P* p = alive();
        return p ? p->typedValue() : 0.0;
    }
    void step(int n) override
    {
        if (!alive())
            return;
        setPosition(position() + n / stepsPerRange());
    }

    // The last position set or worked out, -1 before the first use.
    double cachedPosition() const { return position_; }

    // R: the span times 10 until it is at least 10.
    double stepsPerRange() const
    {
        double r = std::fabs(span_);
        if (!(r > 0) || !std::isfinite(r))
            return 10.0;
        for (int i = 0; r < 10.0 && i < 400; ++i)
            r *= 10.0;
        return r;
    }

private:
    P* alive() const
    {
        P* p = property_.get();
        return p && !p->isExpired() ? p : nullptr;
    }
    using Value = std::decay_t<decltype(std::declval<P&>().typedValue())>;

    // A value as the property would hold it: rounded to the decimals, held
    // to the range and, for a whole-number property, truncated (NaN when it
    // does not fit an int).
    double stored(double value) const
    {
        RealPropertyPolicy held;
        held.decimals = decimals_;
        held.setLimits(minimum_, minimum_ + span_);
        const double x = held.limit(held.round(value));
        if constexpr (std::is_integral_v<Value>) {
            const std::optional<int> v = property_detail::truncatedInteger(x, -1);
            return v ? double(*v) : std::nan("");
        } else {
            return x;
        }
    }
    void write(double value)
    {
        P* p = alive();
        if (!p || std::isnan(value) || p->isReadOnly())
            return;
        const double x = stored(value);
        if (std::isnan(x))
            return;
        // Unchanged values are not written (PropertyBase2::writeValue).
        p->writeValue(static_cast<Value>(x));
    }

    GuardedPtr<P> property_;
    double minimum_;
    double span_;
    int decimals_;
    // The last position set, -1 for none.
    mutable double position_ = -1.0;
};

template <class P>
wxWindow* RealPropertyPolicy::createEditor(P& property, wxWindow* parent, int style) const
{
    auto* factory = ui::editorControls();
    if (!factory)
        return nullptr;
    if (hasLimits()) {
        ui::KnobEditor* knob = factory->createKnobEdit(parent, style);
        if (!knob)
            return nullptr;
        knob->setRange(minimum, span);
        knob->setTarget(RCPtr<ui::KnobTarget>(new RealPropertyEditorTarget<P>(property, *this)));
        // A knob that takes no target reports plain values.
        knob->changed.connect(&property, [&property](double value) {
            const RealPropertyPolicy& policy = property.policy();
            if (!std::isnan(value))
                property.writeValue(policy.limit(policy.round(value)));
        });
        property_detail::followProperty(
            property, *knob,
            [](const RealPropertyPolicy&, ui::KnobEditor& k, P& p) { k.setValue(p.typedValue()); },
            [](ui::KnobEditor& k) { k.setMultipleValues(); });
        return knob->window();
    }
    ui::NumberEditor* edit = factory->createNumberEdit(parent, style, ui::NumberEditor::Real);
    if (!edit)
        return nullptr;
    edit->setRealFormat(decimals, emptyIsNaN);
    edit->committed.connect(&property,
                            [&property](const String& text) { property.setValueText(text); });
    property_detail::followProperty(
        property, *edit,
        [](const RealPropertyPolicy& policy, ui::NumberEditor& e, P& p) {
            // No number: an empty edit.
            const double v = p.typedValue();
            e.setText(std::isnan(v) ? String() : policy.toText(v));
        },
        [](ui::NumberEditor& e) { e.setMultipleValues(); });
    return edit->window();
}

// Integers in a radix: 2 as "0b" and binary digits, 16 as "0x" and
// upper-case hexadecimal digits (an unsigned type as many as its width
// holds, 16-bit: 16 and 4; a signed one 32 and 8), 8 and 10 as plain digits,
// and -1 reading the base from the text (written in decimal). Negative
// values show their 32-bit two's complement in radix 2 and 16.
template <class T>
struct IntegerPolicy : PropertyPolicy, PolicyDefault<T>
{
    static_assert(std::is_integral_v<T> && sizeof(T) <= 4, "32-bit integers at most");
    using ValueType = T;

    int radix = 10;
    // The other editor: for unsigned values the edit with the "hex" display
    // option, for signed ones the knob.
    bool alternativeEditor = false;

    bool hexOption() const { return std::is_unsigned_v<T> && alternativeEditor; }

    String toText(T value) const
    {
        const auto bits = static_cast<std::uint32_t>(static_cast<std::int64_t>(value));
        // An unsigned value shows the digits of its own width; a signed
        // one its 32-bit pattern.
        constexpr int width = std::is_signed_v<T> ? 32 : int(sizeof(T) * 8);
        switch (radix) {
        case 2:
            return String(L"0b") + FormatArgs::unsignedText(bits, width, 2, '0');
        case 16:
            return String(L"0x") + FormatArgs::unsignedText(bits, width / 4, 16, '0');
        case 8:
            return FormatArgs::unsignedText(bits, 0, 8, ' ');
        default:
            return std::is_signed_v<T> ? FormatArgs::signedText(value, 0, 10, ' ')
                                       : FormatArgs::unsignedText(bits, 0, 10, ' ');
        }
    }
    bool fromText(const String& text, T& out) const
    {
        String digits = text.trimmed();
        if (radix == 2 && digits.length() > 2 && digits[0] == L'0' &&
            (digits[1] == L'b' || digits[1] == L'B'))
            digits = digits.mid(2);
        bool ok = true;
        std::int64_t value;
        // Radix 10 and the automatic one read a sign; the others carry
        // 32-bit patterns.
        if (std::is_signed_v<T> && (radix == 10 || radix == -1))
            value = digits.toInt(&ok, radix);
        else if (std::is_signed_v<T>)
            value = static_cast<std::int32_t>(digits.toUInt(&ok, radix));
        else
            value = digits.toUInt(&ok, radix);
        if (!ok || value < std::numeric_limits<T>::min() || value > std::numeric_limits<T>::max())
            return false;
        out = static_cast<T>(value);
        return true;
    }
    static Variant toVariant(T value)
    {
        if constexpr (std::is_signed_v<T>)
            return Variant(static_cast<std::int32_t>(value));
        else
            return Variant(static_cast<std::uint32_t>(value));
    }
    static bool fromVariant(const Variant& v, T& out)
    {
        bool ok = false;
        std::int64_t value;
        if constexpr (std::is_signed_v<T>)
            value = v.toInt(&ok);
        else
            value = v.toUInt(&ok);
        if (!ok || value < std::numeric_limits<T>::min() || value > std::numeric_limits<T>::max())
            return false;
        out = static_cast<T>(value);
        return true;
    }

    template <class P>
    wxWindow* createEditor(P& property, wxWindow* parent, int style) const
    {
        auto* factory = ui::editorControls();
        if (!factory)
            return nullptr;
        if (std::is_signed_v<T> && alternativeEditor) {
            ui::KnobEditor* knob = factory->createKnobEdit(parent, style);
            if (!knob)
                return nullptr;
            knob->changed.connect(&property, [&property](double value) {
                const double r = std::round(value);
                if (r >= std::numeric_limits<T>::min() && r <= std::numeric_limits<T>::max())
                    property.writeValue(static_cast<T>(r));
            });
            property_detail::followProperty(
                property, *knob,
                [](const IntegerPolicy&, ui::KnobEditor& k, P& p) {
                    k.setValue(static_cast<double>(p.typedValue()));
                },
                [](ui::KnobEditor& k) { k.setText(String()); });
            return knob->window();
        }
        ui::IntegerEditor::Options options;
        options.isSigned = std::is_signed_v<T>;
        options.radix = radix;
        options.hexOption = hexOption();
        options.minimum = std::numeric_limits<T>::min();
        options.maximum = std::numeric_limits<T>::max();
        ui::IntegerEditor* edit = factory->createIntegerEdit(parent, style, options);
        if (!edit)
            return nullptr;
        edit->setEditable(!property.isReadOnly() && !property.isLocked());
        edit->changed.connect(&property, [&property](std::int64_t value) {
            if (value >= std::numeric_limits<T>::min() && value <= std::numeric_limits<T>::max())
                property.writeValue(static_cast<T>(value));
        });
        property_detail::followProperty(
            property, *edit,
            [](const IntegerPolicy&, ui::IntegerEditor& e, P& p) {
                e.setValue(static_cast<std::int64_t>(p.typedValue()));
            },
            [](ui::IntegerEditor& e) { e.setMultipleValues(); });
        return edit->window();
    }
};

using UnsignedIntPolicy = IntegerPolicy<unsigned>;
using UInt16Policy = IntegerPolicy<std::uint16_t>;
using SignedIntPolicy = IntegerPolicy<int>;

// A 16-bit unsigned value within bounds, edited in a spin box. Values read
// from text or Variants are limited to the bounds.
struct BoundedIntPolicy : PropertyPolicy, PolicyDefault<std::uint16_t>
{
    using ValueType = std::uint16_t;

    std::uint16_t minimum = 0;
    std::uint16_t maximum = 0xFFFF;

    static String toText(std::uint16_t value) { return toString(unsigned(value)); }
    bool fromText(const String& text, std::uint16_t& out) const;
    static Variant toVariant(std::uint16_t value) { return Variant(unsigned(value)); }
    bool fromVariant(const Variant& v, std::uint16_t& out) const;
    std::uint16_t limit(std::int64_t value) const;

    template <class P>
    wxWindow* createSpinBox(P& property, wxWindow* parent, int style) const
    {
        auto* factory = ui::editorControls();
        if (!factory)
            return nullptr;
        ui::SpinBoxEditor* spin = factory->createSpinBox(parent, style, minimum, maximum);
        if (!spin)
            return nullptr;
        spin->changed.connect(&property, [&property](int value) {
            property.writeValue(property.policy().limit(value));
        });
        property_detail::followProperty(
            property, *spin,
            [](const BoundedIntPolicy&, ui::SpinBoxEditor& s, P& p) { s.setValue(p.typedValue()); },
            [](ui::SpinBoxEditor& s) { s.setText(String()); });
        return spin->window();
    }
    template <class P>
    wxWindow* createEditor(P& property, wxWindow* parent, int style) const
    {
        return createSpinBox(property, parent, style);
    }
};

} // namespace korr
