/*
 * Enters the dashboard's control types into the one shared view registry, each under a text name.
 * Eight types are registered directly, each after a lookup of its name, and the rest through
 * functions that their own modules provide.
 */
#include "app/dashboard/controls/DashboardControls.h"

#include "app/dashboard/controls/AspectSelectorView.h"
#include "app/dashboard/controls/ButtonView.h"
#include "app/dashboard/controls/CheckableViews.h"
#include "app/dashboard/controls/ComboBoxView.h"
#include "app/dashboard/controls/LabelView.h"
#include "app/dashboard/controls/MediaView.h"
#include "app/dashboard/controls/NumberEditView.h"
#include "app/dashboard/controls/OptionEditorView.h"
#include "app/dashboard/controls/PinoutView.h"
#include "app/dashboard/controls/PotView.h"
#include "app/dashboard/controls/SensorCalibrationView.h"
#include "app/dashboard/controls/SignalGenView.h"
#include "app/views/ViewRegistry.h"

namespace txcore {

void registerDashboardControls()
{
    korr::ViewRegistry& registry = korr::ViewRegistry::instance();
    // The lookup is what makes a second call harmless for this name: an entry that already exists
    // is left as it is. The same pattern repeats for the names below.
    if (!registry.isRegistered(korr::String("PotView")))
        registry.registerView<PotView>(korr::String("PotView"));
    if (!registry.isRegistered(korr::String("ButtonView")))
        registry.registerView<ButtonView>(korr::String("ButtonView"));
    if (!registry.isRegistered(korr::String("LabelView")))
        registry.registerView<LabelView>(korr::String("LabelView"));
    if (!registry.isRegistered(korr::String("NumberEditView")))
        registry.registerView<NumberEditView>(korr::String("NumberEditView"));
    if (!registry.isRegistered(korr::String("OptionEditorView")))
        registry.registerView<OptionEditorView>(korr::String("OptionEditorView"));
    // This is the same string that the ComboBoxView constructor hands to its AppViewPanel base.
    if (!registry.isRegistered(korr::String("ComboBoxView")))
        registry.registerView<ComboBoxView>(korr::String("ComboBoxView"));
    if (!registry.isRegistered(korr::String("AspectSelectorView")))
        registry.registerView<AspectSelectorView>(korr::String("AspectSelectorView"));
    if (!registry.isRegistered(korr::String("PinoutView")))
        registry.registerView<PinoutView>(korr::String("PinoutView"));
    // These four are called on every run without a lookup here, so handling a repeated call is up
    // to the functions themselves.
    registerSensorCalibrationView();
    registerCheckableViews();
    registerMediaView();
    registerSignalGenView();
}

} // namespace txcore
