#pragma once
// What the views need of the scripting host. A script function object that a
// script attaches to a view as a listener is held through a guarded
// reference: it goes dead when the scripting host collects the function. The
// script context of a session builds the generic object template of views
// once and hands it out; views with a script class of their own answer
// theirs. Both the function objects and the templates belong to the
// scripting host, which implements these interfaces; tests use fakes.
//
// Main thread only.
#include "core/foundation/base/GuardedObject.h"

namespace korr {
class Variant;
}

namespace txcore {

class AppView;

// One argument of a script event; the scripting host turns it into a script
// value.
using ViewScriptArgument = korr::Variant;

class IViewScriptFunction : public korr::GuardedObject
{
public:
    // Calls the function with the view as receiver and the arguments. A
    // script exception is the scripting host's to report; nothing escapes.
    virtual void call(AppView& view, const ViewScriptArgument* arguments, int count) = 0;
};

// An object template of the scripting host (opaque here).
class IViewScriptTemplate
{
public:
    virtual ~IViewScriptTemplate() = default;
};

// A script object of the scripting host (opaque here): the object of a
// view's inner control, or a second object a view offers.
class IViewScriptObject
{
public:
    virtual ~IViewScriptObject() = default;
};

// The script types of the view kinds that have members of their own; a view
// of such a kind answers its kind's template (AppView::scriptTemplate).
enum class ViewScriptKind
{
    View,
    Scope,
    WizardListView,
    UnitPreferenceView,
    UnitSelector,
    Label,
    Dial,
    OptionEditor,
    NumberEdit,
    SignalGenerator,
    SensorCalibrationView,
    Notes,
    ComboBox,
    CheckBox,
    RadioButton,
    ToggleButton,
    Button,
    MetaModelView,
};

class IViewScriptContext
{
public:
    virtual ~IViewScriptContext() = default;
    // The generic template of views (two internal fields), built on the
    // first call and the same one afterwards.
    virtual IViewScriptTemplate* viewTemplate() = 0;
    // The template of a view kind, built on first use; the generic one for
    // View (and wherever the host has no type of that kind).
    virtual IViewScriptTemplate* kindTemplate(ViewScriptKind kind)
    {
        (void)kind;
        return viewTemplate();
    }
};

} // namespace txcore
