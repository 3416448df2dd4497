#pragma once
// The colour choices of the colour pickers as item models: the groups
// (an action such as "Custom...", the recent colours, or one colour group of
// the registry adapted to one interface), the two-level model of groups and
// their entries, a flat model over one group and a flat model of every entry
// for text completion; the process-wide recent colours and the swatch order.
//
// Every group answers an empty text and the unset colour for a row outside
// 0 to count - 1; apply refuses such a row. The registry is read once, when
// a model is built: groups added later do not appear in it.
//
// Main thread only (the recent list has no lock).
#include "core/foundation/base/GuardedObject.h"
#include "core/foundation/base/String.h"
#include "core/foundation/ui/ColourGroup.h"
#include "core/foundation/ui/SmartColour.h"
#include "core/models/model/Model.h"
#include "core/models/model/ModelIndex.h"

#include <cstddef>
#include <deque>
#include <functional>
#include <vector>

class wxWindow;

namespace korr::gui::wx {

class ColourModelGroup : public ModelPrivate
{
public:
    virtual String name() const = 0;
    virtual int count() const = 0;
    virtual String itemText(int row) const = 0;
    // The unset colour outside the rows.
    virtual SmartColour colour(int row) const = 0;
    // Applies the entry or the group's action to `target`; false when
    // nothing was applied. `parent` parents any dialog.
    virtual bool apply(wxWindow* parent, int row, SmartColour& target) = 0;
    virtual bool isRecent() const { return false; }

    SmartColour itemColour(int row) const { return colour(row); }
    bool inRange(int row) const { return row >= 0 && row < count(); }
};

// The process-wide recent colours, newest first, at most kMax.
class RecentColours
{
public:
    static constexpr std::size_t kMax = 10;
    static std::deque<SmartColour>& list();
    // An equal entry moves to the front (no copy is made); otherwise a copy
    // goes to the front and the list is cut to kMax.
    static void add(const SmartColour& colour);
};

class ColourModelGroupRecent final : public ColourModelGroup
{
public:
    String name() const override;
    int count() const override;
    String itemText(int row) const override;
    SmartColour colour(int row) const override;
    bool apply(wxWindow* parent, int row, SmartColour& target) override;
    bool isRecent() const override { return true; }
};

class ColourModelGroupGeneric final : public ColourModelGroup
{
public:
    // The group is the registry's. One the program adds may go while a
    // model still shows it: the group then has no name and no entries.
    explicit ColourModelGroupGeneric(ColourGroup* group) : group_(group) {}
    String name() const override;
    int count() const override;
    String itemText(int row) const override;
    SmartColour colour(int row) const override;
    bool apply(wxWindow* parent, int row, SmartColour& target) override;
    ColourGroup* group() const { return group_.get(); }

private:
    GuardedPtr<ColourGroup> group_;
};

class ColourModelGroupSingleBase : public ColourModelGroup
{
public:
    String name() const override { return name_; }
    int count() const override { return 0; }
    String itemText(int) const override { return String(); }
    SmartColour colour(int) const override { return SmartColour(); }

protected:
    // The name is translated here, once.
    explicit ColourModelGroupSingleBase(const String& name);

private:
    String name_;
};

// "Custom...": the system colour dialog, full mode, on the target's colour.
class ColourModelGroupPicker final : public ColourModelGroupSingleBase
{
public:
    // Shows the dialog modally: its result (wxID_CANCEL or another) and, when
    // not cancelled, the chosen colour. Tests replace it.
    using DialogRunner = std::function<int(wxWindow* parent, ColourRgba& colour)>;
    static DialogRunner& dialogRunner();

    ColourModelGroupPicker();
    bool apply(wxWindow* parent, int row, SmartColour& target) override;
};

// "Default": resets the target to its default.
class ColourModelGroupDefault final : public ColourModelGroupSingleBase
{
public:
    ColourModelGroupDefault();
    bool apply(wxWindow* parent, int row, SmartColour& target) override;
};

// Groups "Custom...", "Default", "Recent", then one per registry group; the
// entries of a group are its children. Text for role 5 only; flags 5.
class ColourModel : public Model
{
public:
    ColourModel();

    String text(const ModelIndex& index, int role) const override;
    int rowCount(const ModelIndex& parent = ModelIndex::root()) const override;
    ModelFlags flags(const ModelIndex& index) const override;
    bool hasChildren(const ModelIndex& index) const override;
    ModelIndex index(int row, int column,
                     const ModelIndex& parent = ModelIndex::root()) const override;
    ModelIndex parent(const ModelIndex& index) const override;

    // Adds to the recent colours, resets the views and answers the index of
    // the Recent group's first entry.
    ModelIndex addRecent(const SmartColour& colour);
    bool isGroupRow(const ModelIndex& index) const;
    bool isRecentEntry(const ModelIndex& index) const;

    int groupCount() const { return static_cast<int>(groups_.size()); }
    // Null outside the groups.
    ColourModelGroup* group(int row) const;
    // The group of a group row or an entry, else null.
    ColourModelGroup* groupOf(const ModelIndex& index) const;
    ColourModelGroupRecent* recentGroup() const { return recent_.get(); }

private:
    std::vector<RCPtr<ColourModelGroup>> groups_;
    RCPtr<ColourModelGroupRecent> recent_;
};

// A flat model over one group (kept alive by it).
class ColourModelGroupModel : public Model
{
public:
    explicit ColourModelGroupModel(RCPtr<ColourModelGroup> group);

    String text(const ModelIndex& index, int role) const override;
    int rowCount(const ModelIndex& parent = ModelIndex::root()) const override;
    ModelFlags flags(const ModelIndex& index) const override;

    SmartColour colourAt(const ModelIndex& index) const;
    // (row, 0) of the first entry equal to the colour, else the invalid index.
    ModelIndex indexOfColour(const SmartColour& colour) const;
    ColourModelGroup* group() const { return group_.get(); }

private:
    RCPtr<ColourModelGroup> group_;
};

// A flat model of the Recent entries, then those of every registry group.
class ColourModelAutoComplete : public Model
{
public:
    ColourModelAutoComplete();

    String text(const ModelIndex& index, int role) const override;
    int rowCount(const ModelIndex& parent = ModelIndex::root()) const override;
    ModelFlags flags(const ModelIndex& index) const override;

    SmartColour colourAt(const ModelIndex& index) const;
    ModelIndex indexOfColour(const SmartColour& colour) const;
    // The group holding `row` and the row inside it; null when none does.
    ColourModelGroup* locate(int row, int& inner) const;
    ColourModelGroupRecent* recentGroup() const { return recent_.get(); }

private:
    std::vector<RCPtr<ColourModelGroup>> groups_;
    RCPtr<ColourModelGroupRecent> recent_;
};

// The swatch order of the picker dialog: by saturation, then value, then hue
// (black has hue -1; greys sort by value alone).
struct SwatchKey
{
    float saturation = 0.0f;
    int value = 0;
    float hue = -1.0f;
};
SwatchKey swatchKey(const ColourRgba& colour);
bool swatchLess(const ColourRgba& a, const ColourRgba& b);
void sortSwatches(std::vector<ColourRgba>& colours);

} // namespace korr::gui::wx
