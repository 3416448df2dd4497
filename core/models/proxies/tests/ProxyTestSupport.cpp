/*
 * Provides a tree of named items that tests can edit, and a copy of a model that is updated from
 * signals so it can be compared with the model itself. Shape strings are parsed into items, and an
 * edit changes the items first and then emits the signal for it, so listeners can read the new
 * state. Indexes refer to their parent item by pointer; removed items therefore move to a
 * graveyard instead of being destroyed on the spot, which keeps such pointers usable. The copy
 * notes signals that do not fit its rows as errors and leaves its rows alone.
 */
#include "core/models/proxies/tests/ProxyTestSupport.h"

#include <algorithm>
#include <sstream>

namespace korr::testing {

namespace {

// Parses "a(b c(d)) e" into items under `parent`.
void parseItems(const std::string& shape, std::size_t& pos, EditTree::Item* parent)
{
    while (pos < shape.size()) {
        const char c = shape[pos];
        if (c == ' ') {
            ++pos;
            continue;
        }
        // The parenthesis is consumed here, so the calling level goes on right behind it.
        if (c == ')') {
            ++pos;
            return;
        }
        std::size_t end = pos;
        while (end < shape.size() && shape[end] != ' ' && shape[end] != '(' && shape[end] != ')')
            ++end;
        auto item = std::make_unique<EditTree::Item>();
        std::string name = shape.substr(pos, end - pos);
        // For a+(b c) the name is first read as a+, then the flag is set and the name cut to a,
        // and the position stands on the opening parenthesis.
        if (!name.empty() && name.back() == '+') {
            item->expanded = true;
            name.pop_back();
        }
        item->name = String::fromUtf8(name);
        // A plain back pointer. It stays good when the item is moved into the list below, because
        // only the owning pointer moves and not the item.
        item->parent = parent;
        pos = end;
        // The parenthesis must follow the name directly. After a space it would start a new item
        // with an empty name and hang the children there.
        if (pos < shape.size() && shape[pos] == '(') {
            ++pos;
            parseItems(shape, pos, item.get());
        }
        parent->children.push_back(std::move(item));
    }
}

void dumpItems(const EditTree::Item& item, std::string& out)
{
    for (std::size_t i = 0; i < item.children.size(); ++i) {
        const EditTree::Item& c = *item.children[i];
        if (i)
            out += ' ';
        out += c.name.toStdString();
        if (c.expanded)
            out += '+';
        if (!c.children.empty()) {
            out += '(';
            dumpItems(c, out);
            out += ')';
        }
    }
}

} // namespace

// Replaces the content without any signal; resetTo adds the signals around it.
void EditTree::assign(const std::string& shape)
{
    for (auto& child : rootItem.children)
        graveyard.push_back(std::move(child));
    rootItem.children.clear();
    std::size_t pos = 0;
    parseItems(shape, pos, &rootItem);
}

std::string EditTree::dump() const
{
    std::string out;
    dumpItems(rootItem, out);
    return out;
}

// An index holds its parent item in its private data, and without one it is a top-level row. Its
// row number then picks the child, so the result depends on the present order of the rows. It is
// null for a row out of range, such as the former last row after a removal.
EditTree::Item* EditTree::item(const ModelIndex& index) const
{
    if (index.isRoot())
        return const_cast<Item*>(&rootItem);
    Item* parent = const_cast<Item*>(&rootItem);
    if (auto* p = dynamic_cast<ParentItem*>(index.privateData()))
        parent = p->item;
    if (index.row() < 0 || index.row() >= static_cast<int>(parent->children.size()))
        return nullptr;
    return parent->children[static_cast<std::size_t>(index.row())].get();
}

// Follows the row numbers down from the root. Only the last step takes the requested column; the
// steps before use column 0, so at({1, 1}, 1) goes through row 1, column 0.
ModelIndex EditTree::at(std::initializer_list<int> path, int column) const
{
    ModelIndex result;
    int n = 0;
    for (int row : path)
        result = index(row, ++n == static_cast<int>(path.size()) ? column : 0, result);
    return result;
}

// Must build the same form of index as index() does: top-level rows carry no private data, deeper
// ones their parent item.
ModelIndex EditTree::indexOf(Item* item, int column) const
{
    if (item == &rootItem)
        return ModelIndex();
    if (item->parent == &rootItem)
        return ModelIndex(item->row(), column);
    return ModelIndex(item->row(), column, new ParentItem(item->parent));
}

int EditTree::rowCount(const ModelIndex& parent) const
{
    const Item* p = item(parent);
    return p ? static_cast<int>(p->children.size()) : 0;
}

// Column 1 is derived from the name, so c1 reads c1# there. Other columns and roles, the root and
// unresolved rows give an empty string.
String EditTree::text(const ModelIndex& index, int role) const
{
    const Item* i = item(index);
    if (!i || i == &rootItem || role != DisplayRole)
        return String();
    if (index.column() == 0)
        return i->name;
    if (index.column() == 1)
        return i->name + "#";
    return String();
}

bool EditTree::hasChildren(const ModelIndex& index) const
{
    const Item* i = item(index);
    return i && !i->children.empty();
}

// The row is not checked against the number of children. An index past the end can be made, and
// item() then finds nothing for it.
ModelIndex EditTree::index(int row, int column, const ModelIndex& parent) const
{
    if (parent.isRoot())
        return ModelIndex(row, column);
    Item* p = item(parent);
    if (!p)
        return ModelIndex();
    return ModelIndex(row, column, new ParentItem(p));
}

ModelIndex EditTree::parent(const ModelIndex& index) const
{
    auto* p = dynamic_cast<ParentItem*>(index.privateData());
    if (!p)
        return ModelIndex();
    return indexOf(p->item, 0);
}

bool EditTree::expandedState(const ModelIndex& index) const
{
    const Item* i = item(index);
    return i && (i == &rootItem || i->expanded);
}

// The counter goes up before the lookup, so failed calls count too. No signal is sent, and true
// means the row was found, not that its state changed.
bool EditTree::setExpandedState(const ModelIndex& index, bool expanded)
{
    ++expansionCalls;
    Item* i = item(index);
    if (!i)
        return false;
    i->expanded = expanded;
    return true;
}

// The parent must resolve to an item, and the shapes must yield at least one row, since an empty
// selection in the final signal means a reset. One shape may hold several siblings, so the range
// comes from the parsed items: two added at row 3 are announced as 3 to 4.
void EditTree::insert(const ModelIndex& parent, int row, const std::vector<std::string>& shapes)
{
    Item* p = item(parent);
    std::vector<std::unique_ptr<Item>> added;
    for (const std::string& shape : shapes) {
        // A temporary parent for the parser. It dies with this pass of the loop, so the parsed top
        // items get their real parent before they are kept; items below them already point to
        // lasting ones.
        Item holder;
        std::size_t pos = 0;
        parseItems(shape, pos, &holder);
        for (auto& child : holder.children) {
            child->parent = p;
            added.push_back(std::move(child));
        }
    }
    const int n = static_cast<int>(added.size());
    p->children.insert(p->children.begin() + row, std::make_move_iterator(added.begin()),
                       std::make_move_iterator(added.end()));
    emitRowsInserted(parent, row, row + n - 1);
    ModelSelection inserted;
    for (int r = row; r < row + n; ++r)
        inserted.select(index(r, 0, parent));
    emitChanged(inserted);
}

void EditTree::remove(const ModelIndex& parent, int first, int last)
{
    Item* p = item(parent);
    auto begin = p->children.begin() + first;
    auto end = p->children.begin() + last + 1;
    // Moving leaves empty pointers in the list, and the erase afterwards removes those slots. The
    // last row is inclusive, hence the + 1 above.
    for (auto it = begin; it != end; ++it)
        graveyard.push_back(std::move(*it));
    p->children.erase(begin, end);
    emitRowsRemoved(parent, first, last);
}

// The target counts after the row is taken out: moving 0 to 2 in a b c gives b c a. The item
// itself is kept, with its flag and children. The removal is announced while the row is really
// absent, so listeners see a matching row count.
void EditTree::move(const ModelIndex& parent, int from, int to)
{
    Item* p = item(parent);
    std::unique_ptr<Item> moving = std::move(p->children[static_cast<std::size_t>(from)]);
    p->children.erase(p->children.begin() + from);
    emitRowsRemoved(parent, from, from);
    p->children.insert(p->children.begin() + to, std::move(moving));
    emitRowsInserted(parent, to, to);
    emitChanged(ModelSelection(index(to, 0, parent)));
}

void EditTree::rename(const ModelIndex& index, const String& name)
{
    item(index)->name = name;
    ModelSelection changedCells;
    // Both cells are named because the text of column 1 follows the name. The parameter hides the
    // method of the same name, hence the explicit this.
    changedCells.select(this->index(index.row(), 0, parent(index)));
    changedCells.select(this->index(index.row(), 1, parent(index)));
    emitChanged(changedCells);
}

void EditTree::resetTo(const std::string& shape)
{
    // Sent while the old rows are still in place; the second signal follows once the new ones are.
    emitAboutToReset();
    assign(shape);
    emitStructureReset();
}

// ---------------------------------------------------------------------------
// Mirror
// ---------------------------------------------------------------------------

Mirror::Mirror(Model& model, int depth) : model_(model), depth_(depth)
{
    rows = read(model, depth);
    model.rowsInserted.connect(this, &Mirror::onInserted);
    model.rowsRemoved.connect(this, &Mirror::onRemoved);
    model.changed.connect(this, &Mirror::onChanged);
    // Column changes are not patched into the copy; it is read again in full.
    model.columnsInserted.connect(this, [this] { rows = read(model_, depth_); });
    model.columnsRemoved.connect(this, [this] { rows = read(model_, depth_); });
}

Mirror::Row Mirror::readRow(const Model& model, const ModelIndex& parent, int row, int depth)
{
    Row result;
    const int columns = model.columnCount(parent);
    for (int c = 0; c < columns; ++c)
        result.cells.push_back(model.text(model.index(row, c, parent), DisplayRole));
    if (depth > 1)
        result.children = readRows(model, model.index(row, 0, parent), depth - 1);
    return result;
}

std::vector<Mirror::Row> Mirror::readRows(const Model& model, const ModelIndex& parent, int depth)
{
    std::vector<Row> result;
    const int n = model.rowCount(parent);
    for (int r = 0; r < n; ++r)
        result.push_back(readRow(model, parent, r, depth));
    return result;
}

std::vector<Mirror::Row> Mirror::read(const Model& model, int depth)
{
    return readRows(model, ModelIndex::root(), depth);
}

bool Mirror::rowsMatch(const Model& model, const ModelIndex& parent, int depth,
                       const std::vector<Row>& rows)
{
    if (model.rowCount(parent) != static_cast<int>(rows.size()))
        return false;
    for (int r = 0; r < static_cast<int>(rows.size()); ++r) {
        const Row& row = rows[static_cast<std::size_t>(r)];
        if (model.columnCount(parent) != static_cast<int>(row.cells.size()))
            return false;
        for (int c = 0; c < static_cast<int>(row.cells.size()); ++c)
            if (model.text(model.index(r, c, parent), DisplayRole) !=
                row.cells[static_cast<std::size_t>(c)])
                return false;
        if (depth > 1 && !rowsMatch(model, model.index(r, 0, parent), depth - 1, row.children))
            return false;
        // Rows read at the last level have no stored children, so children found here mean the
        // copy went wrong.
        if (depth <= 1 && !row.children.empty())
            return false;
    }
    return true;
}

bool Mirror::matchesModel() const
{
    return rowsMatch(model_, ModelIndex::root(), depth_, rows);
}

std::string Mirror::dump(const std::vector<Row>& rows)
{
    std::string out;
    struct Writer
    {
        std::string& out;
        void write(const std::vector<Row>& rows, int level)
        {
            for (const Row& row : rows) {
                out.append(static_cast<std::size_t>(level) * 2, ' ');
                for (std::size_t c = 0; c < row.cells.size(); ++c) {
                    if (c)
                        out += '|';
                    out += row.cells[c].toStdString();
                }
                out += '\n';
                write(row.children, level + 1);
            }
        }
    } writer{out};
    writer.write(rows, 0);
    return out;
}

// Finds the copied rows that belong to a parent index. The path is collected from the parent
// upwards and walked in reverse from the top: for row 1 under row 2 it holds 1, 2 and is followed
// as 2, then 1, at level 2. A parent below the copied depth gives null without an error, a row
// missing from the copy gives null with one.
std::vector<Mirror::Row>* Mirror::rowsUnder(const ModelIndex& parent, int& level)
{
    std::vector<int> path;
    for (ModelIndex p = parent; p.isValid(); p = model_.parent(p))
        path.push_back(p.row());
    level = static_cast<int>(path.size());
    if (level >= depth_)
        return nullptr;
    std::vector<Row>* list = &rows;
    for (auto it = path.rbegin(); it != path.rend(); ++it) {
        if (*it < 0 || *it >= static_cast<int>(list->size())) {
            errors.push_back("no row " + std::to_string(*it) + " in the view");
            return nullptr;
        }
        list = &(*list)[static_cast<std::size_t>(*it)].children;
    }
    return list;
}

void Mirror::onInserted(const ModelIndex& parent, int first, int last)
{
    int level = 0;
    std::vector<Row>* list = rowsUnder(parent, level);
    if (!list)
        return;
    // Inserting at the very end is allowed, so the first row may equal the size; a removal has to
    // stay below it.
    if (first < 0 || first > static_cast<int>(list->size()) || last < first) {
        errors.push_back("insertion " + std::to_string(first) + ".." + std::to_string(last) +
                         " outside " + std::to_string(list->size()) + " rows");
        return;
    }
    std::vector<Row> added;
    // Read from the live model while the signal is handled, so the model must already hold the new
    // rows. The depth shrinks by the level, which keeps the copy equally deep everywhere.
    for (int r = first; r <= last; ++r)
        added.push_back(readRow(model_, parent, r, depth_ - level));
    list->insert(list->begin() + first, added.begin(), added.end());
}

void Mirror::onRemoved(const ModelIndex& parent, int first, int last)
{
    int level = 0;
    std::vector<Row>* list = rowsUnder(parent, level);
    if (!list)
        return;
    if (first < 0 || last >= static_cast<int>(list->size()) || last < first) {
        errors.push_back("removal " + std::to_string(first) + ".." + std::to_string(last) +
                         " outside " + std::to_string(list->size()) + " rows");
        return;
    }
    list->erase(list->begin() + first, list->begin() + last + 1);
}

void Mirror::onChanged(const ModelSelection& selection)
{
    if (selection.isEmpty()) {
        ++resets;
        rows = read(model_, depth_);
        return;
    }
    for (const ModelIndex& index : selection) {
        if (index.row() < 0)
            continue; // a header
        const ModelIndex parent = model_.parent(index);
        int level = 0;
        std::vector<Row>* list = rowsUnder(parent, level);
        if (!list)
            continue;
        if (index.row() >= static_cast<int>(list->size())) {
            errors.push_back("change of row " + std::to_string(index.row()) + " outside " +
                             std::to_string(list->size()) + " rows");
            continue;
        }
        Row& row = (*list)[static_cast<std::size_t>(index.row())];
        // Depth 1 reads the cells only. Stored children stay as they are, so a change of structure
        // announced merely as a cell change shows up as a mismatch.
        Row fresh = readRow(model_, parent, index.row(), 1);
        row.cells = fresh.cells;
    }
}

} // namespace korr::testing
