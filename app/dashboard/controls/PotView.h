#pragma once
// PotView: the dial (kind "PotView", window "DialView", script class
// "Dial"). An encoder knob tied to one calibration object picked in the
// view's object selector (a modifier channel, a parameter, an option) or,
// with its value script enabled, to that script (onGetMin, onGetMax,
// onGetValue, onSetValue, onProgramButton). Turning the knob writes the
// value into the object at once: a live trim on a connected unit. The name
// and the value show under the knob; the program button (or a double click
// on the knob) folds a modifier's trim into its map.
//
// Range: the object's display range, or its extended limits with the
// display range marked; the custom limits without an object or when chosen;
// the script's onGetMin and onGetMax in script mode (one of them alone gives
// a span of 1 beside it, neither [−1, 1]). A lower end above the upper one
// is swapped; equal ends keep the knob's span. A value outside the range
// shows at the nearer end.
//
// Writes: a drag, the "value" property and the script's "value" write the
// object. The moves the view makes itself (after a range change, to show
// the object's value or what onGetValue gave) never do: they would write a
// clamped or stale value back. They still raise "change".
//
// Script events: "change" (the knob value) after every change, "program"
// (the knob value) when programming starts. Layouts keep the properties
// and the element "pot" with the value script as "script"; on loading the
// saved "enable_script" decides the mode, not the presence of a text. Main
// thread only.
#include "app/dashboard/controls/ObjectReference.h"
#include "app/scripting/ValueScript.h"
#include "app/scripting/ViewKindScripting.h"
#include "app/script_tools/MetaObjectListener.h"
#include "app/views/AppViewPanel.h"
#include "core/foundation/base/String.h"
#include "gui/widgets/EncoderKnobRenderer.h"

#include <memory>
#include <vector>

#include <wx/sizer.h>

namespace korr {
class AbstractMetaObjectListModel;
class MetaObjectSelector;
namespace gui::wx {
class Button;
class Knob;
class Label;
} // namespace gui::wx
} // namespace korr

namespace vellora {
class EcuObject;
class MetaObject;
} // namespace vellora

namespace txcore {

class PotView;

// Knob on top, then the name and the value, then the selector and the
// program button in a row.
class PotViewSizer : public wxSizer
{
public:
    explicit PotViewSizer(PotView& view) : view_(view) {}
    wxSize CalcMin() override;
    void RepositionChildren(const wxSize& minSize) override;

    int margin = 5;
    int gap = 2;

private:
    PotView& view_;
};

class PotView : public AppViewPanel, public IValueScript, public IDialScriptView
{
public:
    // The text "Edit Script..." starts a new value script with.
    static const wchar_t* const kDefaultScript;

    explicit PotView(wxWindow* parent);
    ~PotView() override;

    korr::gui::wx::Knob* knob() const { return knob_; }
    korr::gui::gfx::EncoderKnobRenderer* renderer() const { return renderer_.get(); }
    korr::gui::wx::Button* programButton() const { return programButton_; }
    korr::gui::wx::Label* nameLabel() const { return nameLabel_; }
    korr::gui::wx::Label* valueLabel() const { return valueLabel_; }
    korr::MetaObjectSelector* objectSelector() const { return objectSelector_; }
    ValueScript* valueScript() const { return valueScript_.get(); }

    double knobValue() const;
    // Moves the knob to the value (clamped); a new value writes the object.
    void setKnobValue(double value);

    // The object, as the selector has it.
    vellora::MetaObject* selectedObject() const;
    // Selects the object in the selector and follows it.
    void selectObject(vellora::MetaObject* object);
    ModelIdMetaObject objectReference() const;
    void setObjectReference(const ModelIdMetaObject& reference);
    const std::vector<korr::GuardedPtr<korr::AbstractMetaObjectListModel>>& objectLists() const
    {
        return lists_;
    }

    // ---- properties ----
    bool showLabel() const { return showLabel_; }
    void setShowLabel(bool on);
    bool showValue() const { return showValue_; }
    void setShowValue(bool on);
    bool showSelector() const { return showSelector_; }
    void setShowSelector(bool on);
    bool showProgramButton() const { return showProgramButton_; }
    void setShowProgramButton(bool on);
    const korr::String& userLabel() const { return userLabel_; }
    void setUserLabel(const korr::String& text);
    bool useExtendedLimits() const { return useExtendedLimits_; }
    void setUseExtendedLimits(bool on);
    bool showExtendedLimits() const { return showExtendedLimits_; }
    void setShowExtendedLimits(bool on);
    bool useCustomLimits() const { return useCustomLimits_; }
    void setUseCustomLimits(bool on);
    double customMinimum() const { return customMinimum_; }
    void setCustomMinimum(double value);
    double customMaximum() const { return customMaximum_; }
    void setCustomMaximum(double value);
    bool scriptEnabled() const { return enableScript_; }
    void setEnableScript(bool enable);

    // The program button is shown (its own flag, before the layout hides it).
    bool programButtonWanted() const { return programWanted_; }

    // ---- operations ----
    void updateRange();
    void updateScriptRange();
    void updateFromObject();
    void updateProgramButton();
    void updateLabel();
    void updateListener();
    void onObjectSelected();
    void program() override;
    void editScript();
    void linkController();

    // AppView
    void defineProperties(korr::PropertyModel& model) override;
    IViewScriptTemplate* scriptTemplate(IViewScriptContext& context) override;
    void setSession(IViewSession* session) override;
    void serialize(korr::Archive& archive) override;
    void collectReferencedObjects(ViewObjectList& list) override;
    void collectObjects(ViewObjectList& list) override;
    void setPageBackground(const wxColour&) override {}
    korr::gui::wx::Icon icon() override;
    void addContextMenuItems(korr::gui::wx::MenuPopup& menu, MenuStyle style,
                             wxContextMenuEvent* event) override;
    korr::String defaultTitle() override;
    bool Show(bool show = true) override;

    // IScriptable
    korr::String scriptSourceName() const override;
    korr::String script() const override;
    void setScript(const korr::String& text) override;
    korr::String defaultScript() const override { return korr::String(); }
    korr::String scriptTitle() const override;
    JScriptContext* scriptContext() const override;

    // IValueScript
    korr::Variant scriptValue(JScriptContext& context) override;
    void setScriptValue(JScriptContext& context, const korr::Variant& value) override;

    // IDialScriptView
    double dialValue() override { return knobValue(); }
    void setDialValue(double value) override { setKnobValue(value); }

private:
    friend class PotViewSizer;

    void onKnobChanged(double value);
    // Moves the knob for the view's own reasons: nothing is written.
    void moveQuietly(double value);
    void makeLists();
    vellora::EcuObject* selectedEcuObject() const;
    void centreValueLabel();
    void relayout();
    void changedHook();

    korr::RCPtr<korr::gui::gfx::EncoderKnobRenderer> renderer_;
    korr::gui::wx::Knob* knob_ = nullptr;
    korr::gui::wx::Button* programButton_ = nullptr;
    korr::gui::wx::Label* nameLabel_ = nullptr;
    korr::gui::wx::Label* valueLabel_ = nullptr;
    korr::MetaObjectSelector* objectSelector_ = nullptr;
    std::unique_ptr<ValueScript> valueScript_;
    std::vector<korr::GuardedPtr<korr::AbstractMetaObjectListModel>> lists_;
    korr::String userLabel_;
    bool showLabel_ = true;
    bool showValue_ = true;
    bool showSelector_ = true;
    bool showProgramButton_ = true;
    bool programWanted_ = false;
    bool enableScript_ = false;
    bool useExtendedLimits_ = false;
    bool showExtendedLimits_ = true;
    bool useCustomLimits_ = false;
    double customMinimum_ = 0.0;
    double customMaximum_ = 1.0;
    MetaObjectListener listener_;
    bool loading_ = false;
    int quietMoves_ = 0;
    korr::SignalConnectionTemporary titleConnection_;
};

} // namespace txcore
