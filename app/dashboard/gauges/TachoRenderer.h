#pragma once
// TachoRenderer: the drawing engine of the tachometer view. It owns the
// gauge's TachoStyle (linked to its document's tachometer style when it has
// one, DocumentTachoStyle) and its data settings: the limits
// (unset: the input's), the multiplier of the tick values, the threshold
// bands and the inner label (empty: the input's units). It turns them and
// the view's ParameterHandler into what the painter draws (TachoPainter.h)
// and draws it in two layers: the background (dial, bands, ticks, labels)
// only when the view marks it dirty, the foreground (value text, needle,
// hub, gloss) over a copy of it on every repaint.
//
// `changed` is emitted after every change that alters the picture: a data
// setter that changes something, a style setting, a style colour or
// gradient (a theme or preference change). Setters also run the
// layout-modified hook the view gives.
//
// Without a handler the stored limits and label are used, values are
// float-valued and the needle is dimmed. Without live data the needle and
// its outline are drawn at half their opacity; the value text is not.
// Layouts are outside input: limits and the multiplier that are not finite
// are refused (the old value kept). Main thread only.
#include "app/dashboard/gauges/GaugeThreshold.h"
#include "app/gauges_model/TachoPainter.h"
#include "app/gauges_model/TachoStyle.h"
#include "core/foundation/base/GuardedObject.h"
#include "core/foundation/base/String.h"
#include "core/foundation/signals/Signal.h"
#include "core/foundation/ui/IColourObserver.h"
#include "core/models/properties/TextPolicies.h"
#include "ecu/values/Var.h"
#include "gui/graphics/AggCanvas.h"
#include "gui/graphics/SmartGradient.h"

#include <functional>
#include <memory>
#include <vector>

class wxBitmap;

namespace korr {
class PropertyModel;
}

namespace txcore {

class ParameterHandler;

// A gauge's drawing engine.
class GaugeRenderer
{
public:
    virtual ~GaugeRenderer() = default;
    virtual void defineProperties(korr::PropertyModel& model) = 0;
    // The background layer into the bitmap (its whole size).
    virtual void drawBackground(wxBitmap& bitmap) = 0;
    // The foreground layer over the last background, into the bitmap.
    virtual void draw(wxBitmap& bitmap) = 0;
};

class TachoRenderer : public GaugeRenderer,
                      public korr::GuardedObject,
                      public korr::gui::wx::IColourObserver,
                      public korr::gui::wx::IGradientObserver
{
public:
    // The handler (may be null) and the document's style (null: none; the
    // gauge then follows the built-in values) must outlive the renderer.
    explicit TachoRenderer(ParameterHandler* handler, TachoStyle* documentStyle = nullptr);
    ~TachoRenderer() override;
    TachoRenderer(const TachoRenderer&) = delete;
    TachoRenderer& operator=(const TachoRenderer&) = delete;

    void defineProperties(korr::PropertyModel& model) override;
    void drawBackground(wxBitmap& bitmap) override;
    void draw(wxBitmap& bitmap) override;

    // The two layers on AGG canvases of their own (for tests and pictures):
    // the background into `background`, the foreground over a copy of it
    // into `composed`.
    void paintBackground(korr::gui::wx::AggCanvas& background, int width, int height);
    void paintForeground(const korr::gui::wx::AggCanvas& background,
                         korr::gui::wx::AggCanvas& composed);

    // The effective limits: the stored ones, the input's where unset.
    void limits(vellora::Var& minimum, vellora::Var& maximum) const;
    // The needle angle of a value, in radians (device coordinates).
    double valueAngle(const vellora::Var& value) const;
    // The text of a value for labels and the read-out.
    korr::String formatValue(const vellora::Var& value, int decimals) const;
    // What the dial shows now.
    TachoData data() const;

    const vellora::Var& minimum() const { return minimum_; }
    const vellora::Var& maximum() const { return maximum_; }
    void setMinimum(const vellora::Var& value);
    void setMaximum(const vellora::Var& value);
    double multiplier() const { return multiplier_; }
    void setMultiplier(double value);
    const korr::String& innerLabel() const { return label_; }
    void setInnerLabel(const korr::String& label);
    const GaugeThresholdList& thresholds() const { return thresholds_; }
    void setThresholds(const GaugeThresholdList& list);

    TachoStyle& style() { return *style_; }
    const TachoStyle& style() const { return *style_; }
    ParameterHandler* handler() const { return handler_; }

    // The font sizes are multiplied by it (the window's DPI factor).
    void setFontScale(double scale) { fontScale_ = scale; }
    // Called after a change made through a setter or a style setting.
    void setModifiedHook(std::function<void()> hook) { modified_ = std::move(hook); }

    // IColourObserver, IGradientObserver
    void onColourChanged(korr::gui::wx::IColourSource* source) override;
    void onColourSourceReplaced(korr::gui::wx::IColourSource*,
                                korr::gui::wx::IColourSource*) override
    {}
    void onGradientChanged(korr::gui::wx::IGradientSource* source) override;
    void onGradientSourceReplaced(korr::gui::wx::IGradientSource*,
                                  korr::gui::wx::IGradientSource*) override
    {}

    // How often each layer was drawn.
    int backgroundDraws() const { return backgroundDraws_; }
    int foregroundDraws() const { return foregroundDraws_; }

    korr::Signal0 changed;

private:
    void announce();

    ParameterHandler* handler_ = nullptr;
    vellora::Var minimum_;
    vellora::Var maximum_;
    double multiplier_ = 1.0;
    korr::String label_;
    GaugeThresholdList thresholds_;
    std::unique_ptr<TachoStyle> style_;
    std::vector<korr::SignalConnectionTemporary> styleConnections_;
    korr::gui::wx::AggCanvas background_;
    korr::gui::wx::AggCanvas foreground_;
    double fontScale_ = 1.0;
    std::function<void()> modified_;
    int backgroundDraws_ = 0;
    int foregroundDraws_ = 0;
};

// "Minimum" and "Maximum": a value of any type as text ("" unset; "@"
// typed texts and numbers as vellora::Var reads them). Texts that do not
// read and numbers that are not finite change nothing.
struct RealVarPropertyPolicy : korr::PropertyPolicy
{
    using ValueType = vellora::Var;
    korr::String toText(const vellora::Var& value) const;
    bool fromText(const korr::String& text, vellora::Var& out) const;
    korr::Variant toVariant(const vellora::Var& value) const;
    bool fromVariant(const korr::Variant& variant, vellora::Var& out) const;
    static bool isDefault(const vellora::Var& value) { return value.isUndefined(); }
    static bool same(const vellora::Var& a, const vellora::Var& b) { return a.isIdentical(b); }
    template <class P>
    wxWindow* createEditor(P& property, wxWindow* parent, int style) const
    {
        auto* factory = korr::ui::editorControls();
        auto* edit = factory ? factory->createTextEdit(parent, style) : nullptr;
        if (!edit)
            return nullptr;
        edit->committed.connect(
            &property, [&property](const korr::String& text) { property.setValueText(text); });
        korr::property_detail::followProperty(
            property, *edit,
            [](const RealVarPropertyPolicy& policy, korr::ui::TextEditor& e, P& p) {
                e.setText(policy.toText(p.typedValue()));
            },
            [](korr::ui::TextEditor& e) { e.setText(korr::String()); });
        return edit->window();
    }
};

} // namespace txcore
