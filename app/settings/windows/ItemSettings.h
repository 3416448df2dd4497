#pragma once
// ItemSettingsBase: the table shared by the colour and gradient settings. An
// entry describes one smart item (a colour or a gradient) held by the owner:
// its unique name (the element name in saved files and the name published
// in the Preferences group), its property key (unique only within its
// group), its caption and help for the colour page, and the key and caption
// of its property category (an empty caption: no category). Table order is
// the order of the properties and of the saved elements.
//
// The owner observes every item of its watch list; making an entry watches
// its item, and a change of a watched item (itemChanged) calls
// UserSettings::notifySettingsChanged, except while the table is built,
// reset or read.
//
// Saved inside the element the caller opened: one child element per entry
// that is not at its default, named after the entry, in which the item
// writes itself. Reading resets every entry first (Owner::resetItem); an
// entry without an element keeps its default, an element of no entry is
// ignored, and each element found is read by Owner::readItem. A saved
// reference that would close a loop of followers leaves that entry at its
// default; the rest is read, and the first such error is thrown after the
// read (CircularReferenceError). Main thread only.
#include "app/settings/UserSettings.h"
#include "core/foundation/archive/Archive.h"
#include "core/foundation/base/String.h"
#include "core/foundation/ui/SmartValue.h"

#include <exception>
#include <vector>

namespace korr {

template <class Owner, class Item>
class ItemSettingsBase
{
public:
    struct ItemEntry
    {
        Item* item = nullptr;
        String name;
        String key;
        String caption;
        String help;
        String groupKey;
        String groupCaption;
    };

    ItemSettingsBase() = default;
    ItemSettingsBase(const ItemSettingsBase&) = delete;
    ItemSettingsBase& operator=(const ItemSettingsBase&) = delete;

    const std::vector<ItemEntry>& items() const { return items_; }

    // The entry of that name, or null.
    const ItemEntry* findItem(const String& name) const
    {
        for (const ItemEntry& entry : items_) {
            if (entry.name == name)
                return &entry;
        }
        return nullptr;
    }

    // Appends an entry and watches its item.
    void addItem(Item& item, const String& name, const String& key, const String& caption,
                 const String& help, const String& groupKey, const String& groupCaption)
    {
        items_.push_back(ItemEntry{&item, name, key, caption, help, groupKey, groupCaption});
        watch(item);
    }

    // The entry's item, or null for a name that is no entry.
    Item* find(const String& name) const
    {
        const ItemEntry* entry = findItem(name);
        return entry ? entry->item : nullptr;
    }

    // Writes the changed entries, or reads the table (see above).
    void serialize(Archive& archive)
    {
        if (!archive.loading()) {
            writeChangedItems<ArchiveElement>(archive);
            return;
        }
        resetToDefaults();
        std::exception_ptr loop;
        ++quiet_;
        for (const ItemEntry& entry : items_) {
            ArchiveElement element(entry.name.wc_str(), archive);
            if (!element)
                continue;
            try {
                Owner::readItem(*entry.item, entry.name, archive);
            } catch (const gui::wx::CircularReferenceError&) {
                // The refused reference changed nothing: the entry keeps its
                // default and the rest of the table is still read.
                if (!loop)
                    loop = std::current_exception();
            }
        }
        --quiet_;
        UserSettings::notifySettingsChanged();
        if (loop)
            std::rethrow_exception(loop);
    }

    // Every entry back to its default (Owner::resetItem), in table order; one
    // notification.
    void resetToDefaults()
    {
        ++quiet_;
        for (const ItemEntry& entry : items_)
            Owner::resetItem(*entry.item);
        --quiet_;
        UserSettings::notifySettingsChanged();
    }

    // Observes the item (the owner is its observer).
    void watch(Item& item)
    {
        watched_.push_back(&item);
        item.addObserver(static_cast<Owner*>(this));
    }

protected:
    ~ItemSettingsBase() { stopWatching(); }

    // One property of type ItemProperty per entry, in table order, under its
    // category (none for an empty group caption).
    template <class ItemProperty, class Model>
    void defineItemProperties(Model& model) const
    {
        for (const ItemEntry& entry : items_) {
            decltype(model.findOrAddCategory(entry.groupKey, entry.groupCaption)) category =
                nullptr;
            if (!entry.groupCaption.empty())
                category = model.findOrAddCategory(entry.groupKey, entry.groupCaption);
            model.addProperty(new ItemProperty(entry.key, entry.caption, *entry.item, entry.help),
                              category);
        }
    }

    // Saving: the element of every entry off its default, in table order.
    template <class Element, class Archive>
    void writeChangedItems(Archive& archive) const
    {
        for (const ItemEntry& entry : items_) {
            if (entry.item->isDefault())
                continue;
            Element element(entry.name.wc_str(), archive);
            if (element)
                entry.item->serialize(archive);
        }
    }

    // A watched item changed: the settings changed, unless the table is
    // being built, reset or read.
    void itemChanged()
    {
        if (quiet_ == 0)
            UserSettings::notifySettingsChanged();
    }

    // Every watched item drops the owner from its observers, in watch order.
    void stopWatching()
    {
        for (Item* item : watched_)
            item->removeObserver(static_cast<Owner*>(this));
        watched_.clear();
    }

    std::vector<ItemEntry> items_;
    // Set while the table is built, reset or read: no notification.
    int quiet_ = 0;

private:
    std::vector<Item*> watched_;
};

} // namespace korr
