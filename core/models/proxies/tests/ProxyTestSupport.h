#pragma once
// A mutable tree model with precise change signals, and a view stand-in that
// follows a model only through its signals, for the proxy tests.
#include "core/models/model/Model.h"

#include <memory>
#include <string>
#include <vector>

namespace korr::testing {

// A tree of named items. Top-level indexes carry no payload; an index below
// the top level carries its parent item. Column 0 shows the name, column 1
// the name followed by '#'. Items remember their expansion state.
class EditTree : public Model
{
public:
    struct Item
    {
        String name;
        bool expanded = false;
        Item* parent = nullptr;
        std::vector<std::unique_ptr<Item>> children;

        int row() const
        {
            for (std::size_t i = 0; i < parent->children.size(); ++i)
                if (parent->children[i].get() == this)
                    return static_cast<int>(i);
            return -1;
        }
    };
    class ParentItem : public ModelPrivate
    {
    public:
        explicit ParentItem(Item* item) : item(item) {}
        bool equals(const ModelPrivate* other) const override
        {
            auto* o = dynamic_cast<const ParentItem*>(other);
            return o && o->item == item;
        }
        Item* const item;
    };

    // "a(b c(d)) e": top-level items a and e, b and c under a, d under c.
    // A name ending in '+' is stored expanded (without the '+').
    explicit EditTree(const std::string& shape = "") { assign(shape); }

    // Replaces the whole tree without any signal.
    void assign(const std::string& shape);
    // The item an index names (the root item for the root), or null.
    Item* item(const ModelIndex& index) const;
    // The index of a path of rows from the top ({} is the root).
    ModelIndex at(std::initializer_list<int> path, int column = 0) const;
    // The tree as text in the form assign() takes.
    std::string dump() const;

    // Edits, each announced like a well-behaved model does.
    void insert(const ModelIndex& parent, int row, const std::vector<std::string>& shapes);
    void remove(const ModelIndex& parent, int first, int last);
    // Moves one row to another place under the same parent (a removal and an
    // insertion).
    void move(const ModelIndex& parent, int from, int to);
    void rename(const ModelIndex& index, const String& name);
    // Replaces the tree inside a structural reset.
    void resetTo(const std::string& shape);

    int rowCount(const ModelIndex& parent = ModelIndex::root()) const override;
    int columnCount(const ModelIndex& = ModelIndex::root()) const override { return 2; }
    String text(const ModelIndex& index, int role) const override;
    bool hasChildren(const ModelIndex& index) const override;
    ModelIndex index(int row, int column,
                     const ModelIndex& parent = ModelIndex::root()) const override;
    ModelIndex parent(const ModelIndex& index) const override;
    bool expandedState(const ModelIndex& index) const override;
    bool setExpandedState(const ModelIndex& index, bool expanded) override;

    Item rootItem;
    // Removed items stay alive so that stale indexes never dangle.
    std::vector<std::unique_ptr<Item>> graveyard;
    int expansionCalls = 0;

private:
    ModelIndex indexOf(Item* item, int column) const;
};

// A view stand-in: keeps the texts of a model's rows up to `depth` levels and
// follows the model only through its signals, like a grid does.
class Mirror : public GuardedObject
{
public:
    struct Row
    {
        std::vector<String> cells;
        std::vector<Row> children;
    };

    Mirror(Model& model, int depth);

    // The rows as text, one line per row, indented by level.
    static std::string dump(const std::vector<Row>& rows);
    // What the model shows now.
    static std::vector<Row> read(const Model& model, int depth);
    std::string dump() const { return dump(rows); }
    // Whether the rows kept are what the model shows now (read(model_, depth)
    // without copying it).
    bool matchesModel() const;

    std::vector<Row> rows;
    // Signals that named rows the view does not have.
    std::vector<std::string> errors;
    int resets = 0;

private:
    static std::vector<Row> readRows(const Model& model, const ModelIndex& parent, int depth);
    static Row readRow(const Model& model, const ModelIndex& parent, int row, int depth);
    static bool rowsMatch(const Model& model, const ModelIndex& parent, int depth,
                          const std::vector<Row>& rows);
    // The list of rows under a parent; null when the parent lies deeper than
    // the view goes. Records an error when the parent is not in the view.
    std::vector<Row>* rowsUnder(const ModelIndex& parent, int& level);
    void onInserted(const ModelIndex& parent, int first, int last);
    void onRemoved(const ModelIndex& parent, int first, int last);
    void onChanged(const ModelSelection& selection);

    Model& model_;
    int depth_;
};

} // namespace korr::testing
