// The item tree: children grouped by type id, deletion into husks, copies
// within and across sessions, and references resolved by pointer or by key.
#include "platform/zephrin5/Store.h"

#include <algorithm>
#include <unordered_map>

namespace zephrin5 {
namespace {

// What checkRoom and the copy functions need to know about a subtree before a single node is made.
struct SubtreeInfo
{
    std::uint64_t count = 0; // items, the top one included
    unsigned height = 0;     // levels below the top one
    // Set when some item has a non-empty reference list; it decides whether a copy keeps a map
    // from old to new items.
    bool references = false;
};

// Adds to info, so the caller passes a fresh one and level 0. For a top item with one child and
// one grandchild it gives count 3 and height 2.
void survey(const ZP5_Item& item, SubtreeInfo& info, unsigned level)
{
    ++info.count;
    info.height = std::max(info.height, level);
    if (item.references && !item.references->empty())
        info.references = true;
    for (const Group& group : item.groups)
        for (const ZP5_Item* child : group.items)
            survey(*child, info, level + 1);
}

// Marks the subtree detached and releases what it held; the nodes stay.
void release(ZP5_Item& top)
{
    // An explicit stack instead of recursion. Children are pushed before their group list is
    // dropped, as that list is the path to them.
    std::vector<ZP5_Item*> stack{&top};
    std::uint64_t released = 0;
    while (!stack.empty()) {
        ZP5_Item* item = stack.back();
        stack.pop_back();
        item->detached = true;
        ++released;
        for (ZP5_Value* value : item->values)
            value->release();
        // Swapping with an empty vector gives up the capacity too, which clear() would keep; a
        // husk should hold no memory beyond its node.
        std::vector<ZP5_Value*>().swap(item->values);
        item->references.reset();
        for (Group& group : item->groups)
            stack.insert(stack.end(), group.items.begin(), group.items.end());
        std::vector<Group>().swap(item->groups);
    }
    ZP5_Session& session = *top.session;
    // Balances the increment that newItem made for each node, clamped so that the unsigned counter
    // cannot wrap below zero.
    session.liveItems -= std::min(session.liveItems, released);
}

// State shared by one whole copy. Targets can lie ahead of the item that refers to them, so
// references are fixed in a second pass, once the map is complete.
struct CloneContext
{
    ZP5_Session& session;
    // False when the source subtree has no references; the map then stays empty and costs nothing.
    bool mapItems;
    std::unordered_map<const ZP5_Item*, ZP5_Item*> map;
    // Copies that own a reference list, gathered so that remapReferences need not walk the new
    // tree.
    std::vector<ZP5_Item*> withReferences;
};

Status cloneValues(const ZP5_Item& source, ZP5_Item& destination)
{
    // A snapshot: copying into the source item itself must not disturb the walk.
    std::vector<ZP5_Value*> values = source.values;
    for (const ZP5_Value* value : values) {
        Status status = copyValueInto(*value, destination);
        if (!status.ok())
            return status;
    }
    return {};
}

// Copies source with its subtree in tree order. With a null parent the top copy stays unattached,
// so the caller decides when it becomes visible in a tree.
Status clone(CloneContext& context, const ZP5_Item& source, ZP5_Item* parent, std::uint16_t depth,
             ZP5_Item*& copy)
{
    // Set before the first step that can fail, so on an error the caller still gets the partial
    // copy and can release it with the children attached so far.
    copy = newItem(context.session, parent, source.tid);
    // newItem derives the depth from a parent, and the top copy has none yet; below the top both
    // ways give the same number.
    copy->depth = depth;
    if (context.mapItems)
        context.map[&source] = copy;
    Status status = cloneValues(source, *copy);
    if (!status.ok())
        return status;
    if (source.references && !source.references->empty()) {
        copy->references = std::make_unique<std::vector<Reference>>(*source.references);
        for (Reference& reference : *copy->references) {
            // The original's target when it lies outside the copy; remapped below.
            refreshKey(reference);
        }
        context.withReferences.push_back(copy);
    }
    for (const Group& group : source.groups) {
        for (const ZP5_Item* child : group.items) {
            ZP5_Item* childCopy = nullptr;
            status = clone(context, *child, copy, static_cast<std::uint16_t>(depth + 1), childCopy);
            if (!status.ok())
                return status;
        }
    }
    return {};
}

// Must run after the last clone call of a copy. Targets inside the copied part move to their
// copies, targets outside it stay if they are in the same session, and the rest are cleared. The
// key that clone refreshed beforehand then takes over in resolveReference.
void remapReferences(CloneContext& context)
{
    for (ZP5_Item* item : context.withReferences) {
        for (Reference& reference : *item->references) {
            auto it = context.map.find(reference.target);
            if (it != context.map.end())
                reference.target = it->second;
            else if (!reference.target || reference.target->session != &context.session)
                reference.target = nullptr; // found again by key in this session
        }
    }
}

// Checks the limits before the copy starts, because newItem and attach test none. Groups inside
// the copies are as large as in the source, so the destination's own groups are the ones to test.
// withTop tells whether the source item itself is copied or just its children.
Status checkRoom(const ZP5_Item& source, const ZP5_Item& destination, const SubtreeInfo& info,
                 bool withTop)
{
    ZP5_Session& session = *destination.session;
    // survey counts the top item, so count is at least 1 and the subtraction cannot wrap.
    std::uint64_t added = withTop ? info.count : info.count - 1;
    if (session.liveItems + added > kMaxItems)
        return fail(ZP5_E_LIMIT, "too many items in one store");
    // For a destination at depth 3 and a source with two levels below it, a copy with its top
    // reaches depth 6 and one of the contents alone reaches 5.
    if (destination.depth + info.height + (withTop ? 1u : 0u) > kMaxDepth)
        return fail(ZP5_E_LIMIT, "items nested too deeply");
    if (withTop) {
        const Group* group = findGroup(const_cast<ZP5_Item&>(destination), source.tid);
        if (group && group->items.size() >= kMaxChildrenPerType)
            return fail(ZP5_E_LIMIT, "too many children of one type id");
    } else {
        for (const Group& group : source.groups) {
            const Group* existing = findGroup(const_cast<ZP5_Item&>(destination), group.tid);
            // When source and destination are the same item, this counts the group twice, which is
            // right, as the copies join the originals.
            std::size_t have = existing ? existing->items.size() : 0;
            if (have + group.items.size() > kMaxChildrenPerType)
                return fail(ZP5_E_LIMIT, "too many children of one type id");
        }
    }
    return {};
}

// Appends the child as the last of its type id. Its depth must already be right, as it is not set
// here.
void attach(ZP5_Item& child, ZP5_Item& parent)
{
    child.parent = &parent;
    // groupFor may insert into parent.groups, so a Group pointer or reference taken before this
    // call may dangle afterwards.
    Group& group = groupFor(parent, child.tid);
    // The end position is right even while indexValid is false; the older indexes wait for
    // renumber.
    child.index = static_cast<std::uint32_t>(group.items.size());
    group.items.push_back(&child);
}

} // namespace

// The session's pool owns the node. With a null parent the item stays outside a tree at its
// initial depth, though it already counts in liveItems, so an abandoned one has to go through
// release.
ZP5_Item* newItem(ZP5_Session& session, ZP5_Item* parent, std::uint16_t tid)
{
    ZP5_Item* item = session.items.make();
    item->session = &session;
    item->tid = tid;
    if (parent) {
        item->depth = static_cast<std::uint16_t>(parent->depth + 1);
        attach(*item, *parent);
    }
    ++session.liveItems;
    return item;
}

// Needs item.groups sorted by type id, which groupFor maintains. The pointer holds until a group
// is added or erased.
Group* findGroup(ZP5_Item& item, std::uint16_t tid)
{
    auto it = std::lower_bound(item.groups.begin(), item.groups.end(), tid,
                               [](const Group& g, std::uint16_t t) { return g.tid < t; });
    return it != item.groups.end() && it->tid == tid ? &*it : nullptr;
}

Group& groupFor(ZP5_Item& item, std::uint16_t tid)
{
    auto it = std::lower_bound(item.groups.begin(), item.groups.end(), tid,
                               [](const Group& g, std::uint16_t t) { return g.tid < t; });
    if (it != item.groups.end() && it->tid == tid)
        return *it;
    // Inserting at the lower bound keeps the order that the binary searches rely on.
    it = item.groups.insert(it, Group{});
    it->tid = tid;
    return *it;
}

// Indexes are repaired on demand, so many removals in a row cost one pass. After B is erased from
// A, B, C, the index of C stays 2 until this sets it to 1.
void renumber(Group& group)
{
    if (group.indexValid)
        return;
    for (std::size_t i = 0; i < group.items.size(); ++i)
        group.items[i]->index = static_cast<std::uint32_t>(i);
    group.indexValid = true;
}

// Unlinks the item from its parent first and then turns its whole subtree into husks.
void detach(ZP5_Item& item)
{
    if (ZP5_Item* parent = item.parent) {
        Group* group = findGroup(*parent, item.tid);
        if (group) {
            auto it = std::find(group->items.begin(), group->items.end(), &item);
            if (it != group->items.end()) {
                // Worked out before the erase, which invalidates the iterator. Removing the last
                // child shifts no other, so the indexes remain valid.
                bool last = it + 1 == group->items.end();
                group->items.erase(it);
                if (!last)
                    group->indexValid = false;
            }
            // An emptied group goes away with its last child, so a type id without children has no
            // entry. The group pointer is dead after this line.
            if (group->items.empty())
                parent->groups.erase(parent->groups.begin() + (group - parent->groups.data()));
        }
        item.parent = nullptr;
    }
    release(item);
}

void detachChildren(ZP5_Item& item, std::uint16_t tid)
{
    Group* group = findGroup(item, tid);
    if (!group)
        return;
    // The list is moved out before its group is erased, since erasing would destroy it together
    // with the pointers still needed below.
    std::vector<ZP5_Item*> children = std::move(group->items);
    item.groups.erase(item.groups.begin() + (group - item.groups.data()));
    for (ZP5_Item* child : children) {
        child->parent = nullptr;
        release(*child);
    }
}

// Copies the values, children and references of source into destination, which keeps its other
// content; values and references with the same id are replaced.
Status copyContents(ZP5_Item& source, ZP5_Item& destination)
{
    SubtreeInfo info;
    survey(source, info, 0);
    Status status = checkRoom(source, destination, info, false);
    if (!status.ok())
        return status;
    status = cloneValues(source, destination);
    if (!status.ok())
        return status;

    // The children are copied aside first and attached at the end, so a
    // destination inside the source never sees its own copies.
    CloneContext context{*destination.session, info.references, {}, {}};
    std::vector<ZP5_Item*> copies;
    for (const Group& group : source.groups) {
        for (const ZP5_Item* child : group.items) {
            ZP5_Item* copy = nullptr;
            status = clone(context, *child, nullptr,
                           static_cast<std::uint16_t>(destination.depth + 1), copy);
            // A child whose clone failed halfway is kept here too, so the error path below
            // releases it with the finished ones.
            if (copy)
                copies.push_back(copy);
            if (!status.ok())
                break;
        }
        if (!status.ok())
            break;
    }
    // None of the copies is attached yet, so releasing them needs no unlinking and restores the
    // item count.
    if (!status.ok()) {
        for (ZP5_Item* copy : copies)
            release(*copy);
        return status;
    }
    remapReferences(context);
    // An item copied into itself already has these references, and putReference would change the
    // list while this loop walks it.
    if (source.references && &source != &destination) {
        for (Reference reference : *source.references) {
            refreshKey(reference);
            // Cleared after refreshKey has read the key, so the target can still be looked up by
            // key in the destination's session.
            if (reference.target && reference.target->session != destination.session)
                reference.target = nullptr;
            putReference(destination, std::move(reference));
        }
    }
    for (ZP5_Item* copy : copies)
        attach(*copy, destination);
    return {};
}

// Copies source and its subtree as a new last child of destinationParent. On failure the
// destination is unchanged and result is not written.
Status copyItem(ZP5_Item& source, ZP5_Item& destinationParent, ZP5_Item** result)
{
    SubtreeInfo info;
    survey(source, info, 0);
    Status status = checkRoom(source, destinationParent, info, true);
    if (!status.ok())
        return status;
    CloneContext context{*destinationParent.session, info.references, {}, {}};
    ZP5_Item* copy = nullptr;
    status = clone(context, source, nullptr,
                   static_cast<std::uint16_t>(destinationParent.depth + 1), copy);
    if (!status.ok()) {
        if (copy)
            release(*copy);
        return status;
    }
    remapReferences(context);
    // Attached last, so a destination inside the source is not copied into its own copy while
    // clone is walking.
    attach(*copy, destinationParent);
    *result = copy;
    return {};
}

// Reads a reference's key from its live target, so copies and saved stores can
// find the target again by key.
void refreshKey(Reference& reference)
{
    ZP5_Item* target = reference.target;
    // A detached target has lost its values, so the key read earlier is kept. A keyVid of 0 means
    // the reference has no key.
    if (!target || target->detached || !reference.keyVid)
        return;
    const ZP5_Value* key = findValue(*target, reference.keyVid);
    if (!key || key->size > 0xFFFF)
        return;
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(key->size));
    // The bytes go into a separate buffer first, so a failed read leaves the earlier key whole.
    if (readBytes(*key, 0, bytes.data(), key->size).ok())
        reference.key = std::move(bytes);
}

// Relies on the list being sorted by id, as putReference keeps it. The pointer holds until the
// list changes.
Reference* findReference(ZP5_Item& item, std::uint16_t id)
{
    if (!item.references)
        return nullptr;
    auto& list = *item.references;
    auto it = std::lower_bound(list.begin(), list.end(), id,
                               [](const Reference& r, std::uint16_t i) { return r.id < i; });
    return it != list.end() && it->id == id ? &*it : nullptr;
}

bool removeReference(ZP5_Item& item, std::uint16_t id)
{
    if (!item.references)
        return false;
    auto& list = *item.references;
    auto it = std::lower_bound(list.begin(), list.end(), id,
                               [](const Reference& r, std::uint16_t i) { return r.id < i; });
    if (it == list.end() || it->id != id)
        return false;
    // The list object stays even when it becomes empty, which is why the copy code tests for empty
    // as well as for null.
    list.erase(it);
    return true;
}

void putReference(ZP5_Item& item, Reference reference)
{
    if (!item.references)
        item.references = std::make_unique<std::vector<Reference>>();
    auto& list = *item.references;
    auto it = std::lower_bound(list.begin(), list.end(), reference.id,
                               [](const Reference& r, std::uint16_t i) { return r.id < i; });
    // An equal id is overwritten instead of inserted, so ids in the list stay unique.
    if (it != list.end() && it->id == reference.id)
        *it = std::move(reference);
    else
        list.insert(it, std::move(reference));
}

// Follows the pointer while it is good and otherwise searches the session of from by key. A hit is
// stored in the reference, so the next call is quick; a miss gives null and searches again next
// time.
ZP5_Item* resolveReference(ZP5_Item& from, Reference& reference)
{
    ZP5_Item* target = reference.target;
    // Reading detached through an old pointer works because a deleted item's node stays in place
    // as a husk.
    if (target && !target->detached && target->session == from.session) {
        refreshKey(reference); // the key to look for once the target is gone
        return target;
    }
    reference.target = nullptr;
    // An empty key would match the first item with an empty key value, so it counts as no key at
    // all.
    if (!reference.keyVid || reference.key.empty())
        return nullptr;
    // The target is gone or lives in another session: the first item of the
    // target's type id that holds the same key, in tree order.
    std::vector<ZP5_Item*> stack{from.session->root};
    while (!stack.empty()) {
        ZP5_Item* item = stack.back();
        stack.pop_back();
        if (item->tid == reference.targetTid) {
            const ZP5_Value* key = findValue(*item, reference.keyVid);
            bool equal = false;
            // A value that cannot be read counts as no match and the search goes on.
            if (key && valueEquals(*key, reference.key.data(), reference.key.size(), equal).ok() &&
                equal) {
                reference.target = item;
                return item;
            }
        }
        // Pushed back to front, because the stack pops its end first: groups {a, b} and {c} go on
        // as c, b, a and are visited as a, b, c.
        for (auto group = item->groups.rbegin(); group != item->groups.rend(); ++group)
            stack.insert(stack.end(), group->items.rbegin(), group->items.rend());
    }
    return nullptr;
}

} // namespace zephrin5
