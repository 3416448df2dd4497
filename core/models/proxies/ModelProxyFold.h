#pragma once
// Folds a flat list into a two-level tree by grouping the rows whose text in
// one column starts with the same word: the text up to the first space or
// digit, compared without regard to case ("Temp 1", "Temp 2" and "temp3" form
// one group). Groups appear in the order of their first row. A group of one
// row shows that row itself; a group of several rows becomes a heading whose
// children are the grouped rows. Disabled, the proxy passes everything
// through.
//
// Index scheme while enabled: the top-level index (g, c) is group g; the
// child index (i, c) carrying a ModelDecoratorFoldPrivate {g} is row i of
// group g. Headings have no source counterpart and map to nothing.
#include "core/models/proxies/ModelProxy.h"

#include <unordered_map>
#include <vector>

namespace korr {

// The payload of a child index: the group it belongs to.
class ModelDecoratorFoldPrivate : public ModelPrivate
{
public:
    explicit ModelDecoratorFoldPrivate(int group) : group(group) {}
    bool equals(const ModelPrivate* other) const override;

    const int group;
};

class ModelProxyFold : public ModelProxy
{
public:
    struct Group
    {
        // The start of the first row's text.
        String key;
        // Source rows, ascending.
        std::vector<int> rows;
    };

    // Set before the source is attached.
    int foldColumn() const { return foldColumn_; }
    void setFoldColumn(int column) { foldColumn_ = column; }
    bool isEnabled() const { return enabled_; }
    void setEnabled(bool on) { enabled_ = on; }

    // Regroups the source rows (nothing while disabled).
    void rebuild();
    const std::vector<Group>& groups() const { return groups_; }

    // The start of a text that groups it: up to the first space or digit.
    static String groupKey(const String& text);

    // A heading shows its key in the fold column whatever the role.
    String text(const ModelIndex& index, int role) const override;
    int rowCount(const ModelIndex& parent = ModelIndex::root()) const override;
    int columnCount(const ModelIndex& parent = ModelIndex::root()) const override;
    String columnTitle(int column, const ModelIndex& parent = ModelIndex::root()) const override;
    // Headings are enabled but not editable.
    ModelFlags flags(const ModelIndex& index) const override;
    // Headings take the system button colours.
    bool colour(const ModelIndex& index, int role, RgbaColour& colour) const override;
    bool hasChildren(const ModelIndex& index) const override;
    bool canExpand(const ModelIndex& index) const override;
    ModelIndex index(int row, int column,
                     const ModelIndex& parent = ModelIndex::root()) const override;
    ModelIndex parent(const ModelIndex& index) const override;
    ModelIndex mapToSource(const ModelIndex& index) const override;
    ModelIndex mapFromSource(const ModelIndex& index) const override;
    ModelIndex mapToRoot(const ModelIndex& index) const override;
    ModelIndex mapFromRoot(const ModelIndex& index) const override;
    void emitModelSignal(Model* source) override;

protected:
    // Enabled, a row change regroups and resets the views (a heading may
    // appear or vanish anywhere); disabled, it passes through.
    void onSourceRowsInserted(const ModelIndex& parent, int first, int last) override;
    void onSourceRowsRemoved(const ModelIndex& parent, int first, int last) override;
    void onSourceColumnsInserted(const ModelIndex& parent, int first, int last) override;
    void onSourceColumnsRemoved(const ModelIndex& parent, int first, int last) override;
    // Enabled or not: regroups, then resets the views.
    void onSourceChanged(const ModelSelection& selection, const Model* model) override;

private:
    // Where a source row stands: its group and its place in the group.
    struct Place
    {
        int group = -1;
        int position = -1;
    };

    // The group of a top-level index with several rows (a heading), or null.
    const Group* headingGroup(const ModelIndex& index) const;
    bool isHeading(const ModelIndex& index) const { return headingGroup(index) != nullptr; }

    std::vector<Group> groups_;
    std::vector<Place> places_;
    int foldColumn_ = 0;
    bool enabled_ = true;
};

} // namespace korr
