#pragma once
// Stands in for the extended window style that lets the mouse pass through
// a layered window: the GTK toolkit's input shape. An empty input shape on a
// window's widget sends every click to the windows underneath, while the
// window is still drawn.
//
// The one call is gtk_widget_input_shape_combine_region(widget, empty
// region). GTK keeps the shape and applies it when the widget is realised,
// so it can be given before the window is first shown. Under X it becomes
// the input part of the Shape extension, which the X server itself honours:
// the pass-through works with and without a compositing window manager
// (without one only the translucency is lost, not the click-through).
//
// The GTK functions are looked up in the running process (the GUI library
// has loaded GTK), so nothing here needs the toolkit's headers. Main thread
// only.

namespace korr::platform {

// Makes the GTK widget `gtkWidget` (a GtkWidget*, the GUI library's native
// handle of a top-level window) transparent to the mouse. False when there
// is no widget or GTK is not loaded.
bool setInputPassThrough(void* gtkWidget);

// Gives the widget back its ordinary input shape. False as above.
bool clearInputPassThrough(void* gtkWidget);

// One rectangle of a window shape, in the widget's own pixels.
struct ShapeRect
{
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
};

// Gives the widget (a GtkWidget* with its own GDK window) a shape: only the
// union of the rectangles is drawn and takes the mouse; the windows below
// show and take clicks everywhere else. Stands in for a window region
// (gtk_widget_shape_combine_region and its input twin). False when there is
// no widget or GTK is not loaded.
bool setWindowShape(void* gtkWidget, const ShapeRect* rects, int count);

// How many rectangles make up the input shape of the widget's X window as
// the X server has it (0: every click passes through), or -1 when that
// cannot be told (no window yet, not under X).
int inputShapeRectangles(void* gtkWidget);

} // namespace korr::platform
