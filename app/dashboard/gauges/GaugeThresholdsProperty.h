#pragma once
// The thresholds of a gauge as one property ("threshold_markers"): its text
// is always "{values}" and typed text or variants change nothing; the list
// changes through its editor (an edit field with a "..." button that opens
// the thresholds editor, modally, over the application's top window), the
// owner's setter or an archive, where it is stored as the list of "item"
// elements (always written). An equal list changes nothing; the setter's
// exception is reported and the change still announced. Empty is default.
// Main thread only.
#include "app/dashboard/gauges/GaugeThreshold.h"
#include "core/models/properties/Property.h"
#include "core/models/properties/PropertyPolicy.h"

#include <functional>

class wxWindow;

namespace txcore {

struct GaugeThresholdsPropertyPolicy : korr::PropertyPolicy
{
    using ValueType = GaugeThresholdList;

    GaugeThresholdsPropertyPolicy();

    korr::String displayText;

    korr::String toText(const ValueType&) const { return displayText; }
    static bool fromText(const korr::String&, ValueType&) { return false; }
    korr::Variant toVariant(const ValueType&) const { return korr::Variant(displayText); }
    static bool fromVariant(const korr::Variant&, ValueType&) { return false; }
    static bool isDefault(const ValueType& list) { return list.empty(); }

    // The button edit; its button runs the editor and writes what it gives.
    template <class P>
    wxWindow* createEditor(P& property, wxWindow* parent, int) const
    {
        korr::GuardedPtr<P> guard(&property);
        return createButtonEdit(parent, displayText, [guard] {
            P* p = guard.get();
            if (!p || p->isReadOnly())
                return;
            GaugeThresholdList list = p->typedValue();
            if (runThresholdsEditor(list) && guard)
                guard->writeValue(list);
        });
    }

    static wxWindow* createButtonEdit(wxWindow* parent, const korr::String& text,
                                      std::function<void()> pressed);
    // The editor over the application's top window; true on OK (the list
    // replaced by the edited one).
    static bool runThresholdsEditor(GaugeThresholdList& list);
};

using GaugeThresholdsGetter = std::function<GaugeThresholdList()>;
using GaugeThresholdsSetter = std::function<void(const GaugeThresholdList&)>;

class GaugeThresholdsProperty
    : public korr::Property2<korr::PropertyAccessor<GaugeThresholdsGetter, GaugeThresholdsSetter>,
                             GaugeThresholdsPropertyPolicy>
{
public:
    using Base =
        korr::Property2<korr::PropertyAccessor<GaugeThresholdsGetter, GaugeThresholdsSetter>,
                        GaugeThresholdsPropertyPolicy>;

    // Key "threshold_markers", label "Threshold Markers".
    GaugeThresholdsProperty(GaugeThresholdsGetter getter, GaugeThresholdsSetter setter);

    void serialize(korr::Archive& archive) override;
};

} // namespace txcore
