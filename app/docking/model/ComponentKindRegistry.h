#pragma once
// The kinds of dock components by name, and the archive form of a component
// written with its kind name and re-created from it.
//
// componentKinds() is the one process-wide registry, made empty on first
// use; registerDockingKinds() (DockingKinds.h) fills it at start-up and in
// test fixtures. A later registration of the same type or name replaces the
// earlier one; names are case-sensitive.
//
// Reading a component: the "class" attribute names the kind; an unknown or
// missing name skips the element silently (a null reference, result true).
// A component whose reading throws is dropped and reported through the
// archive, "Failed to read component '%1': %2" (or "Failed to read
// component: %1" without a class); reading goes on with its siblings.
// Components nested more than 64 levels deep are reported the same way, so
// an untrusted layout cannot exhaust the stack.
//
// The binary form keeps no names: there each component is stored as a
// uint32 byte count and its bytes, so that one that cannot be read is
// skipped like an element of a text archive. A count beyond the input
// fails the enclosing read with korr::ArchiveReadFailException (the file
// is cut short).
//
// Main thread only.
#include "app/docking/model/DockComponent.h"
#include "core/foundation/base/String.h"

#include <functional>
#include <map>
#include <typeindex>

namespace korr {
class Archive;
}

namespace txcore {

using DockComponentFactory = std::function<DockComponentPtr()>;

// The deepest nesting of components a layout may have.
constexpr int kMaxComponentNesting = 64;

// One more level of the layout being read on this thread, for its scope:
// every component read counts one, and so do the containers that views hold
// (nested tabs views, group panels). Beyond kMaxComponentNesting the
// constructor throws korr::Exception "Layout nested too deeply" and counts
// nothing.
class LayoutNestingScope
{
public:
    LayoutNestingScope();
    ~LayoutNestingScope();
    LayoutNestingScope(const LayoutNestingScope&) = delete;
    LayoutNestingScope& operator=(const LayoutNestingScope&) = delete;

    // The levels open on this thread.
    static int depth();
};

class ComponentKindRegistry
{
public:
    void registerKind(std::type_index type, const korr::String& name, DockComponentFactory factory);
    template <class T>
    void registerKind(const korr::String& name)
    {
        registerKind(typeid(T), name, [] { return DockComponentPtr(new T()); });
    }

    // The name of the component's run-time type; empty when not registered.
    korr::String kindName(const DockComponent& component) const;
    // A new component of that kind, or null.
    DockComponentPtr createComponent(const korr::String& name) const;

    // One component inside the current element ("class", then its serialize).
    bool serializeComponent(korr::Archive& archive, DockComponentPtr& component,
                            DockComponent* area, DockComponent* parent);
    // One "component" element per entry; reading clears the list first and
    // leaves out what could not be read.
    void serializeComponentList(korr::Archive& archive, DockComponentRefs& list,
                                DockComponent* area, DockComponent* parent);
    // At most one "component" element; reading replaces the reference only
    // when the element is present.
    bool serializeOptionalComponent(korr::Archive& archive, DockComponentPtr& component,
                                    DockComponent* area, DockComponent* parent);

private:
    // The reading steps inside the component's element.
    bool readComponent(korr::Archive& archive, DockComponentPtr& component, DockComponent* area,
                       DockComponent* parent);

    std::map<std::type_index, korr::String> names_;
    std::map<korr::String, std::type_index> types_;
    std::map<korr::String, DockComponentFactory> factories_;
};

ComponentKindRegistry& componentKinds();

} // namespace txcore
