/*
 * Turns a tachometer's settings, style and handler state into pixels, and reports changes to them.
 * Edits reach announce() through the setters or the style, which emits changed and then runs the
 * modified hook; colour and gradient notices emit changed alone. For drawing, data() takes a fresh
 * snapshot, the paint functions render it on an AGG canvas, and copyToBitmap() moves the result
 * into the wxBitmap. draw() composes over the cached background_, so a change to the dial shows
 * only after drawBackground() has run again. defineProperties() offers the same setters to a
 * property model.
 */
#include "app/dashboard/gauges/TachoRenderer.h"

#include "app/dashboard/gauges/GaugeThresholdsProperty.h"
#include "app/live_data/ticks/ParameterHandler.h"
#include "core/models/properties/NumberPolicies.h"
#include "core/models/properties/PropertyModel.h"
#include "ecu/objects/Parameter.h"

#include <wx/bitmap.h>
#include <wx/rawbmp.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace txcore {

namespace {

using korr::String;
using S = TachoSetting;

// Slots of the style placed around the renderer's own properties.
constexpr int kRootLeadSlots[] = {23};
constexpr int kRootTailSlots[] = {14, 15};
constexpr int kLabelSlots[] = {16, 17, 18, 26, 27};
// The order is the order in which the properties are added, not a numeric one. No slot stands in
// two of these lists, so each is added once.
constexpr int kStyleSlots[] = {0,  1,  2,  3,  21, 22, 19, 20, 24, 25, 4,  5,  6,
                               7,  8,  9,  12, 13, 35, 40, 30, 36, 31, 37, 32, 38,
                               28, 39, 29, 42, 34, 41, 33, 43, 45, 44, 46, 47};

// Undefined passes because it means "not set"; NaN and infinity are refused before they can reach
// the angle calculation.
bool finiteVar(const vellora::Var& value)
{
    return value.isUndefined() || std::isfinite(value.toDouble());
}

// The opaque pixels of the canvas into a bitmap of the toolkit (the part
// both cover).
void copyToBitmap(const korr::gui::wx::AggCanvas& canvas, wxBitmap& bitmap)
{
    if (!bitmap.IsOk())
        return;
    // The smaller size bounds both loops, so a canvas and a bitmap of different sizes are never
    // read or written past their ends.
    const int w = std::min(canvas.width(), bitmap.GetWidth());
    const int h = std::min(canvas.height(), bitmap.GetHeight());
    if (w < 1 || h < 1 || !canvas.pixels())
        return;
    // Raw access needs the pixel type that matches the bitmap's depth, hence the two nearly equal
    // loops.
    if (bitmap.GetDepth() == 32) {
        wxAlphaPixelData data(bitmap);
        if (!data)
            return;
        wxAlphaPixelData::Iterator row(data);
        for (int y = 0; y < h; ++y, row.OffsetY(data, 1)) {
            const std::uint8_t* in = canvas.pixels() + std::ptrdiff_t(y) * canvas.stride();
            // The inner loop advances a copy, since row has to stay at the start of its line for
            // OffsetY to step down from.
            wxAlphaPixelData::Iterator p = row;
            for (int x = 0; x < w; ++x, ++p, in += 4) {
                p.Red() = in[0];
                p.Green() = in[1];
                p.Blue() = in[2];
                // The canvas's fourth byte is not carried over; each copied pixel is made fully
                // opaque.
                p.Alpha() = 255;
            }
        }
        return;
    }
    // Without an alpha channel only three bytes are written, while the source still advances by
    // four.
    wxNativePixelData data(bitmap);
    if (!data)
        return;
    wxNativePixelData::Iterator row(data);
    for (int y = 0; y < h; ++y, row.OffsetY(data, 1)) {
        const std::uint8_t* in = canvas.pixels() + std::ptrdiff_t(y) * canvas.stride();
        wxNativePixelData::Iterator p = row;
        for (int x = 0; x < w; ++x, ++p, in += 4) {
            p.Red() = in[0];
            p.Green() = in[1];
            p.Blue() = in[2];
        }
    }
}

} // namespace

// ---- RealVarPropertyPolicy ------------------------------------------------

String RealVarPropertyPolicy::toText(const vellora::Var& value) const
{
    // Unset becomes empty text, which fromText() reads back as unset. A double is written plainly
    // and other types in typed form, so the type can be told from the text.
    if (value.isUndefined())
        return String();
    return value.isDouble() ? value.toString() : value.toTypedString();
}

// Writes out only on success, so the caller's value survives text that is refused. Blank text
// succeeds and clears the limit.
bool RealVarPropertyPolicy::fromText(const String& text, vellora::Var& out) const
{
    const String trimmed = text.trimmed();
    if (trimmed.empty()) {
        out = vellora::Var();
        return true;
    }
    vellora::Var value = vellora::Var::fromString(trimmed);
    if (value.isUndefined() || !std::isfinite(value.toDouble()))
        return false;
    // A plain number is a real number, whatever it looks like.
    if (trimmed.wc_str()[0] != L'@')
        value = vellora::Var::ofDouble(value.toDouble());
    out = value;
    return true;
}

korr::Variant RealVarPropertyPolicy::toVariant(const vellora::Var& value) const
{
    return korr::Variant(toText(value));
}

// Accepts finite numbers only and yields a double; on failure out is left as it was.
bool RealVarPropertyPolicy::fromVariant(const korr::Variant& variant, vellora::Var& out) const
{
    bool ok = false;
    const double number = variant.toDouble(&ok);
    if (!ok || !std::isfinite(number))
        return false;
    out = vellora::Var::ofDouble(number);
    return true;
}

// ---- TachoRenderer --------------------------------------------------------

TachoRenderer::TachoRenderer(ParameterHandler* handler, TachoStyle* documentStyle)
    : handler_(handler)
{
    style_ = std::make_unique<TachoStyle>(documentStyle);
    // Colours and gradients are observed one by one because their resolved values can change, as
    // with a theme, without a style setting being edited.
    for (int i = 0; i < TachoStyle::kColourCount; ++i)
        style_->colour(TachoColour(i)).addObserver(this);
    for (int i = 0; i < TachoStyle::kGradientCount; ++i)
        style_->gradient(TachoGradient(i)).addObserver(this);
    // The slot holds a guarded pointer rather than this, so a late call finds null instead of a
    // destroyed renderer.
    korr::GuardedPtr<TachoRenderer> self(this);
    styleConnections_ = style_->connectChanged([self] {
        if (self)
            self->announce();
    });
}

// The body runs while style_ still exists, which removeObserver() needs. Whatever the constructor
// registers has to be undone here over the same ranges.
TachoRenderer::~TachoRenderer()
{
    for (korr::SignalConnectionTemporary& connection : styleConnections_)
        connection.disconnect();
    for (int i = 0; i < TachoStyle::kColourCount; ++i)
        style_->colour(TachoColour(i)).removeObserver(this);
    for (int i = 0; i < TachoStyle::kGradientCount; ++i)
        style_->gradient(TachoGradient(i)).removeObserver(this);
}

void TachoRenderer::announce()
{
    // A slot of changed may destroy the renderer. The guard is tested before modified_ is read, as
    // that member would be gone too.
    korr::GuardedPtr<TachoRenderer> self(this);
    changed.emit();
    if (self && modified_)
        modified_();
}

void TachoRenderer::onColourChanged(korr::gui::wx::IColourSource*)
{
    // The modified hook is left out: a colour resolving differently alters the picture, not the
    // stored layout.
    changed.emit();
}

void TachoRenderer::onGradientChanged(korr::gui::wx::IGradientSource*)
{
    changed.emit();
}

// An identical value returns without a signal, so writing back what is shown causes no repaint. An
// undefined value is accepted and removes the override.
void TachoRenderer::setMinimum(const vellora::Var& value)
{
    if (minimum_.isIdentical(value) || !finiteVar(value))
        return;
    minimum_ = value;
    announce();
}

void TachoRenderer::setMaximum(const vellora::Var& value)
{
    if (maximum_.isIdentical(value) || !finiteVar(value))
        return;
    maximum_ = value;
    announce();
}

// There is no equality test: each finite value is stored and announced, zero and negative ones
// included.
void TachoRenderer::setMultiplier(double value)
{
    if (!std::isfinite(value))
        return;
    multiplier_ = value;
    announce();
}

// An empty label is valid and makes data() ask the handler for its default.
void TachoRenderer::setInnerLabel(const String& label)
{
    label_ = label;
    announce();
}

void TachoRenderer::setThresholds(const GaugeThresholdList& list)
{
    if (list == thresholds_)
        return;
    thresholds_ = list;
    announce();
}

// Without a handler low and high stay undefined, and the flag tells effectiveRange() that there is
// no input to fall back on.
void TachoRenderer::limits(vellora::Var& minimum, vellora::Var& maximum) const
{
    vellora::Var low, high;
    if (handler_)
        handler_->limits(&low, &high);
    effectiveRange(minimum_, maximum_, handler_ != nullptr, low, high, minimum, maximum);
}

// Value and limits are both in the input's own units; the multiplier plays no part in the angle.
double TachoRenderer::valueAngle(const vellora::Var& value) const
{
    vellora::Var minimum, maximum;
    limits(minimum, maximum);
    return needleAngle(value.toDouble(), minimum.toDouble(), maximum.toDouble(),
                       style_->real(S::StartAngle), style_->real(S::EndAngle));
}

// Collects what the painter needs into one snapshot, so painting never reads the renderer itself.
// It is rebuilt on each call and is not updated by later changes.
TachoData TachoRenderer::data() const
{
    TachoData d;
    limits(d.minimum, d.maximum);
    d.multiplier = multiplier_;
    String text = label_;
    if (text.empty() && handler_)
        handler_->defaultLabel(text);
    d.label = text.toStdWString();
    for (const GaugeThreshold& threshold : thresholds_) {
        TachoBand band;
        band.minimum = threshold.minimum;
        band.maximum = threshold.maximum;
        // The colour is resolved now, so a theme change shows only in the next snapshot.
        band.colour = threshold.colour.value();
        band.gradient = threshold.gradient.value();
        band.shading = threshold.shadingType;
        d.thresholds.push_back(std::move(band));
    }
    // A handler may have no parameter. The source decimals and formatter then keep TachoData's
    // defaults and hasSource is false, though the handler still supplies value and live state.
    vellora::Parameter* parameter = handler_ ? handler_->parameter() : nullptr;
    d.floatOutput = handler_ ? handler_->isFloatOutput() : true;
    d.hasSource = parameter != nullptr;
    if (parameter) {
        d.sourceDecimals = parameter->decimals();
        // Captures the bare pointer, so the snapshot must not be used after the parameter is gone.
        d.sourceFormat = [parameter](double v) {
            return parameter->formatReal(vellora::Var::ofDouble(v)).toStdWString();
        };
    }
    d.live = handler_ && handler_->isLive();
    d.value = handler_ ? handler_->currentValue().toDouble() : 0.0;
    d.fontScale = fontScale_;
    return d;
}

// Formats from a full snapshot, so the text follows the same multiplier, source and decimals data
// as the dial.
String TachoRenderer::formatValue(const vellora::Var& value, int decimals) const
{
    TachoData d = data();
    return String(tachoValueText(d, value.toDouble(), decimals));
}

void TachoRenderer::paintBackground(korr::gui::wx::AggCanvas& background, int width, int height)
{
    background.resize(width, height);
    paintTachoBackground(background, *style_, data());
}

// The two canvases must be distinct, since composed is resized and then filled by memcpy from
// background.
void TachoRenderer::paintForeground(const korr::gui::wx::AggCanvas& background,
                                    korr::gui::wx::AggCanvas& composed)
{
    composed.resize(background.width(), background.height());
    // One block copy is right only when the rows are equally long: a stride of 3200 over 600 rows
    // copies 1,920,000 bytes. The product is formed in size_t to avoid int overflow.
    if (background.pixels() && composed.stride() == background.stride())
        std::memcpy(const_cast<std::uint8_t*>(composed.pixels()), background.pixels(),
                    std::size_t(background.stride()) * std::size_t(background.height()));
    paintTachoForeground(composed, *style_, data());
}

void TachoRenderer::drawBackground(wxBitmap& bitmap)
{
    ++backgroundDraws_;
    // A bitmap that is not valid gives a 0 by 0 canvas, which copyToBitmap() then skips.
    paintBackground(background_, bitmap.IsOk() ? bitmap.GetWidth() : 0,
                    bitmap.IsOk() ? bitmap.GetHeight() : 0);
    copyToBitmap(background_, bitmap);
}

void TachoRenderer::draw(wxBitmap& bitmap)
{
    ++foregroundDraws_;
    const int w = bitmap.IsOk() ? bitmap.GetWidth() : 0;
    const int h = bitmap.IsOk() ? bitmap.GetHeight() : 0;
    // Only a size mismatch repaints the background here, for example 300x300 cached and 320x300
    // asked for. Such a repaint is not counted in backgroundDraws_.
    if (background_.width() != w || background_.height() != h)
        paintBackground(background_, w, h);
    paintForeground(background_, foreground_);
    copyToBitmap(foreground_, bitmap);
}

// Adds the properties in display order. Getters and setters go through the guarded pointer, so a
// property that outlives the renderer reads a default and ignores writes.
void TachoRenderer::defineProperties(korr::PropertyModel& model)
{
    using korr::describeProperty;
    using korr::translate;
    korr::GuardedPtr<TachoRenderer> self(this);
    TachoStyle& style = *style_;
    for (int slot : kRootLeadSlots)
        model.addProperty(style.property(slot));

    RealVarPropertyPolicy limitPolicy;
    model.add(korr::makeProperty(
                  limitPolicy,
                  describeProperty(String("minimum"), translate(String("Minimum")),
                                   translate(String("Minimum value."))),
                  [self] { return self ? self->minimum() : vellora::Var(); },
                  [self](const vellora::Var& v) {
                      if (self)
                          self->setMinimum(v);
                  })
                  .get());
    model.add(korr::makeProperty(
                  limitPolicy,
                  describeProperty(String("maximum"), translate(String("Maximum")),
                                   translate(String("Maximum value."))),
                  [self] { return self ? self->maximum() : vellora::Var(); },
                  [self](const vellora::Var& v) {
                      if (self)
                          self->setMaximum(v);
                  })
                  .get());
    korr::RealPropertyPolicy multiplierPolicy;
    // Matches the initial multiplier_ and the getter's fallback, so an untouched gauge counts as
    // default.
    multiplierPolicy.setDefault(1.0);
    model.add(korr::makeProperty(
                  multiplierPolicy,
                  describeProperty(
                      String("multiplier"), translate(String("Multiplier")),
                      translate(String("Values are multipled by the given value before display. "
                                       "RPM would typically be multiplied by 0.001 for a x1000 "
                                       "tacho."))),
                  [self] { return self ? self->multiplier() : 1.0; },
                  [self](double v) {
                      if (self)
                          self->setMultiplier(v);
                  })
                  .get());
    // The list is read and replaced as a whole; setThresholds() drops a write that changes
    // nothing.
    auto thresholds = korr::makeRC<GaugeThresholdsProperty>(
        [self] { return self ? self->thresholds() : GaugeThresholdList(); },
        [self](const GaugeThresholdList& list) {
            if (self)
                self->setThresholds(list);
        });
    model.add(thresholds.get());
    for (int slot : kRootTailSlots)
        model.addProperty(style.property(slot));

    korr::PropertyCategory* label =
        model.findOrAddCategory(String("label"), translate(String("Label")));
    for (int slot : kLabelSlots)
        model.addProperty(style.property(slot), label);
    korr::StringPropertyPolicy labelPolicy;
    labelPolicy.setDefault(String());
    model.addProperty(korr::makeProperty(
                          labelPolicy,
                          describeProperty(String("inner_label"), translate(String("Inner Label")),
                                           translate(String("Label in the center of the tacho.  "
                                                            "Leave blank for default display."))),
                          [self] { return self ? self->innerLabel() : String(); },
                          [self](const String& text) {
                              if (self)
                                  self->setInnerLabel(text);
                          })
                          .get(),
                      label);
    // Makes sure the category exists before "style" is requested; this method puts no property of
    // its own into it.
    model.findOrAddCategory(String("data"), translate(String("Data")));
    korr::PropertyCategory* styleCategory =
        model.findOrAddCategory(String("style"), translate(String("Style")));
    for (int slot : kStyleSlots)
        model.addProperty(style.property(slot), styleCategory);
}

} // namespace txcore
