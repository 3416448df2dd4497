#pragma once
// The registration of the dashboard's controls with the view registry: the
// label ("LabelView"). Registering twice registers once. Main thread only.

namespace txcore {

void registerDashboardControls();

} // namespace txcore
