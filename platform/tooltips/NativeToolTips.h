#pragma once
// Stands in for switching the native tooltips off (wxToolTip::Enable(false)),
// which GTK 3 ignores: its "gtk-enable-tooltips" setting has no effect any
// more, so every window given a tooltip text would show GTK's own tip beside
// the toolkit's, and over every child without a tip of its own (GTK asks the
// parents in turn).
//
// The GUI library gives a window's tooltip text to GTK through the widget's
// tooltip property, which also sets the widget's "has-tooltip" flag; GTK
// shows nothing for a widget whose flag is off. The toolkit keeps the text
// in the GUI library's record, where the toolkit's tooltip reads it.
//
// The GTK functions are looked up in the running process (the GUI library
// has loaded GTK), so nothing here needs the toolkit's headers. Main thread
// only.

namespace korr::platform {

// Switches GTK's own tooltip of the widget (a GtkWidget*) off; the text stays
// where the GUI library keeps it. False when there is no widget or GTK is
// not loaded.
bool suppressNativeToolTip(void* gtkWidget);

// Whether GTK would show a tooltip of its own for the widget (its
// "has-tooltip" flag); false without a widget or GTK.
bool hasNativeToolTip(void* gtkWidget);

} // namespace korr::platform
