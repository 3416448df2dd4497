#pragma once
// Gradient groups: named, indexed collections of gradient sources (the
// Preferences group and groups created by name, such as the presets'
// "Predefined"), their entries, and the registry that lists them for
// SmartGradient::parse and the gradient pickers.
//
// Names are found without regard to letter case; there are no legacy names.
// Indexes outside a group give null; nothing throws but adding a null entry.
//
// Main thread only (the first use of the Preferences group and the registry
// is safe from any thread).
#include "core/foundation/base/String.h"
#include "gui/graphics/SmartGradient.h"

#include <memory>
#include <vector>

namespace korr::gui::wx {

class GradientGroup;

// A named entry wrapping an inner smart gradient; it tells its own observers
// when the inner gradient changes.
using GradientSourceCustomBase = WrappingSource<GradientTraits, SmartGradient>;

// An entry of a group created by name; its qualified name is the owner's.
class GradientSourceCustom final : public GradientSourceCustomBase
{
public:
    GradientSourceCustom(const SmartGradient& gradient, String name, const GradientGroup* owner);
    ~GradientSourceCustom() override;
    String qualifiedName() const override;

private:
    const GradientGroup* owner_;
};

// An entry of the Preferences group, following a setting's smart gradient.
class GradientSourcePreference final : public GradientSourceCustomBase
{
public:
    GradientSourcePreference(IGradientSource* source, String name);
    ~GradientSourcePreference() override;
    String qualifiedName() const override;
};

class GradientGroup
{
public:
    explicit GradientGroup(String name) : name_(std::move(name)) {}
    virtual ~GradientGroup() = default;
    GradientGroup(const GradientGroup&) = delete;
    GradientGroup& operator=(const GradientGroup&) = delete;

    const String& name() const { return name_; }

    // The group name, "/" and the source's name.
    virtual String qualifiedName(const IGradientSource& source) const;
    virtual int count() const = 0;
    // Null outside 0 to count - 1.
    virtual IGradientSource* entry(int index) const = 0;
    // The first index whose entry's gradient equals the gradient, else -1.
    virtual int indexOfGradient(const Gradient& gradient) const;
    // The first index whose entry's name equals the name (any case), else -1.
    virtual int indexOfName(const String& name) const;

    // The names the pickers' models use.
    String keyOf(const IGradientSource& source) const { return qualifiedName(source); }
    IGradientSource* source(int index) const { return entry(index); }
    int indexOfData(const Gradient& gradient) const { return indexOfGradient(gradient); }
    // The entry of indexOfName, or null.
    IGradientSource* find(const String& name) const { return entry(indexOfName(name)); }

private:
    String name_;
};

// A group owning its entries in the order added.
class GradientGroupCustomBase : public GradientGroup
{
public:
    using GradientGroup::GradientGroup;
    // The entries go newest first.
    ~GradientGroupCustomBase() override;

    int count() const override { return static_cast<int>(entries_.size()); }
    IGradientSource* entry(int index) const override;

    // Takes the entry; a null one throws korr::Exception
    // "Null pointer in 'push_back()'".
    void push_back(IGradientSource* source);
    // Deletes the entry; one not in the group is ignored.
    void remove(const IGradientSource* source);

private:
    std::vector<std::unique_ptr<IGradientSource>> entries_;
};

class GradientGroupPreferences final : public GradientGroupCustomBase
{
public:
    // The process-wide group "Preferences".
    static GradientGroupPreferences& instance();

private:
    GradientGroupPreferences() : GradientGroupCustomBase(String("Preferences")) {}
};

class GradientGroupCustom final : public GradientGroupCustomBase
{
public:
    using GradientGroupCustomBase::GradientGroupCustomBase;
};

// Preferences (index 0), then the groups added by name in the order added.
class GradientGroupRegistry
{
public:
    static GradientGroupRegistry& instance();

    int count() const { return 1 + static_cast<int>(added_.size()); }
    // Null outside 0 to count - 1.
    GradientGroup* group(int index) const;
    // Any case; -1 when none.
    int indexOf(const String& name) const;
    GradientGroup* find(const String& name) const { return group(indexOf(name)); }

    // Creates a group of that name; -1 when one of that name (any case)
    // exists, else its place among the added groups (0 for registry index 1).
    int addGroup(const String& name);

private:
    GradientGroupRegistry() = default;
    std::vector<std::unique_ptr<GradientGroupCustom>> added_;
};

} // namespace korr::gui::wx
