#pragma once
// korr::ViewRegistry: the view classes by name. Layouts and tab files store a
// view as the name of its class and its content; the registry gives the name
// of a view window for writing and a factory for reading.
//
// Names are matched without regard to ASCII case when read (only A to Z are
// folded) and written as registered. A later registration of the same type,
// or of the same name in any case, replaces the earlier one: a type is
// written under its latest name (an earlier name of it still reads), and a
// name reads as its latest type (the type that had it is no longer written
// under it), so a written name always reads back as the class that wrote
// it. Registration runs from
// explicit start-up functions of the views' owners (never from static
// initialisers), before the first layout is read; nothing is unregistered.
//
// Reading an unknown name gives no window and no error; the factories of
// registered classes are all that a layout's class names reach. Writing an
// unregistered window throws korr::ArchiveException "Unrecognized type when
// writing, '%1'" (%1 the run-time type name); the content of a window that
// is not an AppView throws "Cannot serialize non AppView derived windows.".
// A view whose reading throws is destroyed and the exception propagates.
//
// archiveViewWindow is the docked windows' window archiver of the registry:
// a guard of txcore::WindowArchiverHook holding it makes the registry theirs
// (start-up's does). Main thread only.
#include "core/foundation/base/String.h"

#include <functional>
#include <map>
#include <typeindex>
#include <typeinfo>

class wxWindow;

namespace korr {

class Archive;

class ViewRegistry
{
public:
    // A new view window of the class under the parent (owned by the
    // parent's window tree).
    using Factory = std::function<wxWindow*(wxWindow* parent)>;

    static ViewRegistry& instance();

    void registerView(std::type_index type, const String& name, Factory factory);
    template <class T>
    void registerView(const String& name)
    {
        registerView(typeid(T), name, [](wxWindow* parent) -> wxWindow* { return new T(parent); });
    }

    // The registered name of the window's run-time type; empty when none.
    String nameOf(const wxWindow* window) const;
    // Whether a name (in any case) is registered.
    bool isRegistered(const String& name) const;

    // Writes "class" and the content of `window`, or reads them, setting
    // `window` to the new view (null for an unknown name).
    void archiveWindow(Archive& archive, wxWindow*& window, wxWindow* parent);
    // A new view of the class (in any case) under the parent, with nothing
    // read into it; null for an unknown name.
    wxWindow* makeView(const String& name, wxWindow* parent);
    // The reading half: the new view with its content read, or null.
    wxWindow* createView(Archive& archive, const String& name, wxWindow* parent);
    // The view's content, with the window on the archive's context stack.
    void serializeView(Archive& archive, wxWindow* window);

private:
    struct Entry
    {
        std::type_index type;
        String name;
        Factory factory;
    };

    std::map<std::type_index, String> names_;
    std::map<String, Entry> byLowerName_;
    // Scratch of the last lookup.
    String lastKey_;
};

// The name with A to Z lowered and every other character kept.
String lowerAscii(const String& name);

// ViewRegistry::instance().archiveWindow: the window archiver that start-up
// installs (txcore::WindowArchiverHook).
void archiveViewWindow(Archive& archive, wxWindow*& window, wxWindow* parent);

// The value rounded to `digits` significant digits, halves away from zero;
// zero stays zero.
double roundToSignificant(double value, int digits);

// Writes "SSE2 Supported: " and 1 or 0 to the trace log as an information
// line, and flushes the log; nothing without a trace log. Any thread.
void traceSse2Support();

} // namespace korr
