#pragma once
// The named colour sources of the colour groups (ColourGroups.h):
//   - ColourSourceStatic: an entry of the Named group, a fixed colour;
//   - ColourSourceSystem: an entry of the System group, whose colour is read
//     from the system colour hook (ui::systemColour) on every call;
//   - ColourSourceCustomBase: an entry that wraps an owned smart colour and
//     passes on its changes; ColourSourcePreference is such an entry of the
//     Preferences group.
// Each hands its observers null when it goes. Main thread only.
#include "core/foundation/base/String.h"
#include "core/foundation/ui/SmartColour.h"
#include "core/foundation/ui/SmartColourBase.h"

namespace korr::gui::wx {

class ColourSourceStatic final : public SmartColourBase
{
public:
    ColourSourceStatic(String name, const ColourRgba& colour)
        : name_(std::move(name)), colour_(colour)
    {}
    ~ColourSourceStatic() override;

    ColourRgba colour() const override { return colour_; }
    String name() const override { return name_; }
    // "Named/" and the name.
    String qualifiedName() const override;
    bool refersTo(const IColourSource* other) const override { return other == this; }
    IColourSource* source() const override { return nullptr; }

private:
    String name_;
    ColourRgba colour_;
};

class ColourSourceSystem final : public SmartColourBase
{
public:
    // `index` numbered like wxSystemColour (0 to 30).
    ColourSourceSystem(int index, String name) : index_(index), name_(std::move(name)) {}
    ~ColourSourceSystem() override;

    int index() const { return index_; }
    // The system colour of the index now.
    ColourRgba colour() const override;
    String name() const override { return name_; }
    // "System/" and the name.
    String qualifiedName() const override;
    bool refersTo(const IColourSource* other) const override { return other == this; }
    IColourSource* source() const override { return nullptr; }

    // Tells the observers that the system colour changed.
    void notifyChanged() { notifyObservers(); }

private:
    int index_;
    String name_;
};

// An entry wrapping an owned smart colour (WrappingSource, SmartValue.h); its
// source() is the inner colour's source.
using ColourSourceCustomBase = WrappingSource<ColourTraits, SmartColour>;

class ColourSourcePreference final : public ColourSourceCustomBase
{
public:
    using ColourSourceCustomBase::ColourSourceCustomBase;
    // "Preferences/" and the name.
    String qualifiedName() const override;
};

} // namespace korr::gui::wx
