/*
 * Groups the source's top-level rows by the start of their text and answers tree queries from two
 * tables that rebuild fills together: groups_ leads from a group to its source rows, places_ from
 * a source row back to its group and its position there. mapToSource reads the first,
 * mapFromSource the second. The tables are only as fresh as the last rebuild, so emitModelSignal,
 * the row handlers and the change handler regroup before they notify anyone. While the proxy is
 * disabled, both mappings return the index unchanged.
 */
#include "core/models/proxies/ModelProxyFold.h"

#include "core/foundation/ui/SystemColour.h"

#include <string>

namespace korr {

namespace {

// Entries of the system colour group (numbered like wxSystemColour).
constexpr int kButtonFace = 15;
constexpr int kButtonText = 18;
// Enabled, not editable.
constexpr unsigned kHeadingFlags = 5;

} // namespace

bool ModelDecoratorFoldPrivate::equals(const ModelPrivate* other) const
{
    // The cast makes a null payload or one of another class unequal. Only the group is compared
    // here, as the row and column belong to the index that carries the payload.
    auto* o = dynamic_cast<const ModelDecoratorFoldPrivate*>(other);
    return o && o->group == group;
}

String ModelProxyFold::groupKey(const String& text)
{
    const std::size_t n = text.length();
    // "Temp 1" and "Temp12" both give "Temp", and a text with neither space nor digit is its own
    // key. "12 V" gives an empty key, so texts that begin with a digit or a space share one group
    // with empty texts.
    for (std::size_t i = 0; i < n; ++i) {
        const wchar_t c = static_cast<wchar_t>(text[i].GetValue());
        if (c == L' ' || (c >= L'0' && c <= L'9'))
            return String(text.Left(i));
    }
    return text;
}

void ModelProxyFold::rebuild()
{
    Model* source = sourceModel();
    if (!source) {
        groups_.clear();
        places_.clear();
        return;
    }
    // A missing source empties the tables even while disabled; otherwise a disabled proxy leaves
    // them as they were.
    if (!enabled_)
        return;
    const int n = source->rowCount(ModelIndex::root());
    groups_.clear();
    // One slot per source row, so that places_ can be indexed by the row number; a negative count
    // is taken as no rows.
    places_.assign(static_cast<std::size_t>(n > 0 ? n : 0), Place{});
    // Keys ignoring case -> group; the first group with a key takes every
    // later row with the same key.
    std::unordered_map<std::wstring, int> byKey;
    for (int row = 0; row < n; ++row) {
        // try_emplace offers the number the next group would get but keeps the stored one when the
        // key is known. The rows "Temp 1", "Fan" and "temp3" thus go to groups 0, 1 and 0.
        const String key = groupKey(source->text(ModelIndex(row, foldColumn_), DisplayRole));
        auto [it, added] =
            byKey.try_emplace(key.Lower().ToStdWstring(), static_cast<int>(groups_.size()));
        // The new group must land at the very number just stored in the map. Its key keeps the
        // case of the first row, as only the map's copy is lowered.
        if (added)
            groups_.push_back(Group{key, {}});
        Group& group = groups_[static_cast<std::size_t>(it->second)];
        // The position is the group's size before the row is pushed below, so this must come
        // first: the second row of a group gets position 1.
        places_[static_cast<std::size_t>(row)] =
            Place{it->second, static_cast<int>(group.rows.size())};
        group.rows.push_back(row);
    }
}

const ModelProxyFold::Group* ModelProxyFold::headingGroup(const ModelIndex& index) const
{
    // A payload marks a child, whose row counts within its group. It is turned away before the
    // lookup, or child row 1 would be taken for group 1.
    if (index.privateData() || index.row() < 0 || index.row() >= static_cast<int>(groups_.size()))
        return nullptr;
    const Group& group = groups_[static_cast<std::size_t>(index.row())];
    return group.rows.size() > 1 ? &group : nullptr;
}

String ModelProxyFold::text(const ModelIndex& index, int role) const
{
    Model* source = sourceModel();
    if (!source)
        return String();
    if (!enabled_)
        return source->text(index, role);
    // Headings are handled before the source is asked, because mapToSource finds no row for them.
    // Outside the fold column a heading is blank.
    if (const Group* group = headingGroup(index))
        return index.column() == foldColumn_ ? group->key : String();
    return source->text(mapToSource(index), role);
}

int ModelProxyFold::rowCount(const ModelIndex& parent) const
{
    Model* source = sourceModel();
    if (!source)
        return 0;
    if (!enabled_)
        return source->rowCount(parent);
    if (parent.isRoot())
        return static_cast<int>(groups_.size());
    // A group of one row is a leaf: headingGroup returns null for it, as for a child, and the
    // count is 0.
    if (const Group* group = headingGroup(parent))
        return static_cast<int>(group->rows.size());
    return 0;
}

int ModelProxyFold::columnCount(const ModelIndex& parent) const
{
    Model* source = sourceModel();
    if (!source)
        return 1;
    return source->columnCount(enabled_ ? mapToSource(parent) : parent);
}

String ModelProxyFold::columnTitle(int column, const ModelIndex& parent) const
{
    Model* source = sourceModel();
    if (!source)
        return String();
    return source->columnTitle(column, enabled_ ? mapToSource(parent) : parent);
}

ModelFlags ModelProxyFold::flags(const ModelIndex& index) const
{
    Model* source = sourceModel();
    if (!source)
        return ModelFlags();
    if (!enabled_)
        return source->flags(index);
    const ModelIndex mapped = mapToSource(index);
    // Headings end here, but so does an index that lies outside the tables, which therefore gets
    // the same flags.
    if (!mapped.isValid())
        return ModelFlags::fromBits(kHeadingFlags);
    return source->flags(mapped);
}

bool ModelProxyFold::colour(const ModelIndex& index, int role, RgbaColour& colour) const
{
    Model* source = sourceModel();
    if (!source)
        return false;
    if (!enabled_)
        return source->colour(index, role, colour);
    if (isHeading(index)) {
        if (role == TextColourRole) {
            colour = ui::systemColour(kButtonText);
            return true;
        }
        if (role == BackgroundColourRole) {
            colour = ui::systemColour(kButtonFace);
            return true;
        }
        // For other roles the caller's colour is left untouched, and the source is not asked,
        // since no single source row stands behind a heading.
        return false;
    }
    return source->colour(mapToSource(index), role, colour);
}

bool ModelProxyFold::hasChildren(const ModelIndex& index) const
{
    return rowCount(index) > 0;
}

bool ModelProxyFold::canExpand(const ModelIndex&) const
{
    return true;
}

ModelIndex ModelProxyFold::index(int row, int column, const ModelIndex& parent) const
{
    if (parent.isRoot())
        return ModelIndex(row, column);
    // The payload records the group, which parent and mapToSource could not tell from the row
    // alone. Nothing is range-checked here; mapToSource does that when the index is used.
    return ModelIndex(row, column, new ModelDecoratorFoldPrivate(parent.row()));
}

ModelIndex ModelProxyFold::parent(const ModelIndex& index) const
{
    // Column -1 names the heading as a whole row. An index without this payload is top-level and
    // has no parent.
    if (auto* p = dynamic_cast<const ModelDecoratorFoldPrivate*>(index.privateData()))
        return ModelIndex(p->group, -1);
    return ModelIndex();
}

ModelIndex ModelProxyFold::mapToSource(const ModelIndex& index) const
{
    if (!enabled_)
        return index;
    Model* source = sourceModel();
    if (!source)
        return ModelIndex();
    // Take the groups Temp {0, 2} and Fan {1}. Child row 1 of group 0 becomes source row 2,
    // top-level row 1 becomes source row 1, and top-level row 0, a heading, becomes invalid.
    const int groupCount = static_cast<int>(groups_.size());
    if (auto* p = dynamic_cast<const ModelDecoratorFoldPrivate*>(index.privateData())) {
        // An index made before a rebuild may name a group or a row that is gone, so both numbers
        // are checked against the present tables.
        if (p->group < 0 || p->group >= groupCount)
            return ModelIndex();
        const Group& group = groups_[static_cast<std::size_t>(p->group)];
        if (index.row() < 0 || index.row() >= static_cast<int>(group.rows.size()))
            return ModelIndex();
        return source->index(group.rows[static_cast<std::size_t>(index.row())], index.column(),
                             ModelIndex::root());
    }
    if (index.privateData() || index.row() < 0 || index.row() >= groupCount)
        return ModelIndex();
    const Group& group = groups_[static_cast<std::size_t>(index.row())];
    if (group.rows.size() != 1)
        return ModelIndex();
    return source->index(group.rows.front(), index.column(), ModelIndex::root());
}

ModelIndex ModelProxyFold::mapFromSource(const ModelIndex& index) const
{
    if (!enabled_)
        return index;
    if (!sourceModel())
        return ModelIndex();
    const int row = index.row();
    // A source row added since the last rebuild has no entry yet and maps to nothing.
    if (row < 0 || row >= static_cast<int>(places_.size()))
        return ModelIndex();
    const Place& place = places_[static_cast<std::size_t>(row)];
    if (place.group < 0)
        return ModelIndex();
    // The inverse of mapToSource: with the groups Temp {0, 2} and Fan {1}, source row 1 becomes
    // top-level row 1, as its group has no heading, and source row 2 becomes child row 1 of group
    // 0.
    if (groups_[static_cast<std::size_t>(place.group)].rows.size() == 1)
        return ModelIndex(place.group, index.column());
    return ModelIndex(place.position, index.column(), new ModelDecoratorFoldPrivate(place.group));
}

ModelIndex ModelProxyFold::mapToRoot(const ModelIndex& index) const
{
    Model* source = sourceModel();
    if (!source)
        return ModelIndex();
    if (!enabled_)
        return source->mapToRoot(index);
    ModelIndex mapped = mapToSource(index);
    // A heading stops here, so the source is not asked to map an invalid index further.
    if (!mapped.isValid())
        return mapped;
    return source->mapToRoot(mapped);
}

ModelIndex ModelProxyFold::mapFromRoot(const ModelIndex& index) const
{
    Model* source = sourceModel();
    if (!source)
        return ModelIndex();
    if (!enabled_)
        return source->mapFromRoot(index);
    return mapFromSource(source->mapFromRoot(index));
}

void ModelProxyFold::emitModelSignal(Model* source)
{
    rebuild();
    ModelProxy::emitModelSignal(source);
}

void ModelProxyFold::onSourceRowsInserted(const ModelIndex& parent, int first, int last)
{
    if (!enabled_) {
        emitRowsInserted(parent, first, last);
        return;
    }
    rebuild();
    emitStructureReset();
}

void ModelProxyFold::onSourceRowsRemoved(const ModelIndex& parent, int first, int last)
{
    if (!enabled_) {
        emitRowsRemoved(parent, first, last);
        return;
    }
    rebuild();
    emitStructureReset();
}

void ModelProxyFold::onSourceColumnsInserted(const ModelIndex& parent, int first, int last)
{
    emitColumnsInserted(mapFromSource(parent), first, last);
}

void ModelProxyFold::onSourceColumnsRemoved(const ModelIndex& parent, int first, int last)
{
    emitColumnsRemoved(mapFromSource(parent), first, last);
}

void ModelProxyFold::onSourceChanged(const ModelSelection&, const Model*)
{
    // A changed text may move its row to another group, so the change cannot be re-emitted for the
    // cell alone.
    rebuild();
    emitReset();
}

} // namespace korr
