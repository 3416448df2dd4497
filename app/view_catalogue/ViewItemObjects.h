#pragma once
// The catalogue entries that stand for calibration objects, and the lists.
//
// ViewItemMetaObject stands for one table, map, parameter table or log map
// of the definition (ViewItemFxObject and ViewItemUserLogMapObject for the
// user's function objects and log maps): it opens the object's default view
// and expands, on first request, into one entry per view the object offers
// ("Graph", "Grid", ...). Its children are generated, never archived.
//
// ViewItemParameterList and ViewItemOptionSelectionList hold channels or
// options: entries of one list kind merge into one view, and they carry the
// names of their objects in drag data. An untitled list of one object opens
// as that object's default view: "Channels" for a channel, "Options" for an
// option. ViewItemCategory is a category of
// the definition: a folder that collects a channel list, an option list and
// copies of the object entries that name it; opening it opens both lists,
// the channels as a tab of the options.
//
// The objects are held through guarded pointers: an entry that outlives its
// object (kept in the clipboard, a drag or a selection across a change of
// definition) holds none. Main thread only.
#include "app/view_catalogue/ViewItemKinds.h"

#include <vector>

namespace korr {
class FxObject;
}

namespace vellora {
class Option;
class Parameter;
} // namespace vellora

namespace txcore {

class ViewItemMetaObject : public ViewItemMetaObjectBase
{
public:
    ViewItemMetaObject() = default;
    ViewItemMetaObject(const korr::String& name, vellora::MetaObject* object)
        : ViewItemMetaObjectBase(name, object)
    {}
    ViewItemPtr clone() const override { return ViewItemPtr(new ViewItemMetaObject(*this)); }
    korr::gui::wx::Icon icon() const override;
    int childCount() const override;
    bool hasChildren() const override;
    DockComponent* createView(korr::ISession* session, IWorkPage* page) override;
    bool archivesChildren() const override { return false; }
    // Marks the entry populated and generates its children anew (through
    // the catalogue, so nothing outside one).
    virtual void createChildren();
    bool populated() const { return populated_; }

    // The default icon name of an object's entry; empty for none.
    static const char* defaultIconName(vellora::MetaObject* object);

protected:
    ViewItemMetaObject(const ViewItemMetaObject& other) = default;
    // The generated children of the object, in order.
    ViewItemList makeChildren(vellora::MetaObject* object) const;

private:
    bool populated_ = false;
};

class ViewItemFxObject : public ViewItemMetaObject
{
public:
    ViewItemFxObject() { watchObject(); }
    ViewItemFxObject(const korr::String& name, vellora::MetaObject* object);
    ~ViewItemFxObject() override;
    ViewItemPtr clone() const override;
    void setName(const korr::String& name) override;
    void serialize(korr::Archive& archive) override;
    // The base properties, then "Script": the function object's script text.
    void defineProperties(korr::PropertyModel& model) override;

protected:
    ViewItemFxObject(const ViewItemFxObject& other);

private:
    void watchObject();
    // The session's data model of the function follows its change; the
    // generated children too, when they were generated.
    void onChanged();
    korr::SignalConnectionTemporary renamed_;
    korr::SignalConnectionTemporary changed_;
};

class ViewItemUserLogMapObject : public ViewItemMetaObject
{
public:
    ViewItemUserLogMapObject() { watchObject(); }
    ViewItemUserLogMapObject(const korr::String& name, vellora::MetaObject* object);
    ~ViewItemUserLogMapObject() override;
    ViewItemPtr clone() const override;
    void setName(const korr::String& name) override;
    // After reading, the archive's session holds the log map's data model.
    void serialize(korr::Archive& archive) override;
    // Makes sure the session holds the data model of the log map (the
    // views and the log map's own handling work on it).
    void holdModel(korr::ISession* session) const;

protected:
    ViewItemUserLogMapObject(const ViewItemUserLogMapObject& other);

private:
    void watchObject();
    korr::SignalConnectionTemporary renamed_;
};

// Common to the two list kinds: guarded objects, archived as "objects".
class ViewItemObjectList : public AbstractViewItem
{
public:
    using AbstractViewItem::AbstractViewItem;
    bool archivesChildren() const override { return false; }
    bool refersTo(const vellora::MetaObject* object) const override;
    void collectObjects(std::vector<vellora::MetaObject*>& objects) const override;
    void serialize(korr::Archive& archive) override;
    // The object of the session with that class and name, or null.
    vellora::MetaObject* findObject(korr::ISession* session, const korr::String& name,
                                    const korr::String& className) const;
    const korr::String& viewTitle() const { return viewTitle_; }
    void setViewTitle(const korr::String& title) { viewTitle_ = title; }
    // The objects that still live, in order.
    std::vector<vellora::MetaObject*> liveObjects() const;

protected:
    ViewItemObjectList(const ViewItemObjectList& other) = default;
    // Whether the list takes the object (a channel, an option).
    virtual bool accepts(vellora::MetaObject* object) const = 0;
    void appendObject(vellora::MetaObject* object);
    void appendObjectsOf(const ViewItemObjectList& other);
    int objectCount() const { return static_cast<int>(objects_.size()); }
    // The display names of the live objects.
    std::vector<korr::String> objectNames() const;

private:
    std::vector<korr::GuardedPtr<vellora::MetaObject>> objects_;
    korr::String viewTitle_;
};

class ViewItemParameterList : public ViewItemObjectList
{
public:
    ViewItemParameterList() = default;
    ViewItemParameterList(const korr::String& name, vellora::Parameter* parameter);
    ViewItemPtr clone() const override { return ViewItemPtr(new ViewItemParameterList(*this)); }
    bool canMergeWith(const AbstractViewItem* other) const override;
    bool mergeWith(AbstractViewItem* other) override;
    korr::gui::wx::Icon icon() const override;
    int childCount() const override;
    bool hasChildren() const override;
    DockComponent* createView(korr::ISession* session, IWorkPage* page) override;
    void addDragData(korr::gui::wx::ComponentDragData& data) const override;
    void addParameter(vellora::Parameter* parameter);
    std::vector<vellora::Parameter*> parameters() const;
    // Marks the list populated; a list of one channel gains its gauges.
    void createChildren();

protected:
    ViewItemParameterList(const ViewItemParameterList& other) = default;
    bool accepts(vellora::MetaObject* object) const override;

private:
    bool populated_ = false;
};

class ViewItemOptionSelectionList : public ViewItemObjectList
{
public:
    ViewItemOptionSelectionList() = default;
    ViewItemOptionSelectionList(const korr::String& name, vellora::Option* option);
    ViewItemPtr clone() const override
    {
        return ViewItemPtr(new ViewItemOptionSelectionList(*this));
    }
    bool canMergeWith(const AbstractViewItem* other) const override;
    bool mergeWith(AbstractViewItem* other) override;
    korr::gui::wx::Icon icon() const override;
    korr::String description() const override;
    DockComponent* createView(korr::ISession* session, IWorkPage* page) override;
    void addDragData(korr::gui::wx::ComponentDragData& data) const override;
    // Appends the option; the entry's object is the option while it is the
    // only one.
    void addOption(vellora::Option* option);
    std::vector<vellora::Option*> options() const;

protected:
    ViewItemOptionSelectionList(const ViewItemOptionSelectionList& other) = default;
    bool accepts(vellora::MetaObject* object) const override;
};

class ViewItemCategory : public AbstractViewItemFolder
{
public:
    using AbstractViewItemFolder::AbstractViewItemFolder;
    ViewItemPtr clone() const override;
    DockComponent* createView(korr::ISession* session, IWorkPage* page) override;
    void addParameter(vellora::Parameter* parameter);
    void addOption(vellora::Option* option);
    ViewItemParameterList* channelList() const { return channelList_.get(); }
    ViewItemOptionSelectionList* optionList() const { return optionList_.get(); }

protected:
    ViewItemCategory(const ViewItemCategory& other);

private:
    korr::GuardedPtr<ViewItemParameterList> channelList_;
    korr::GuardedPtr<ViewItemOptionSelectionList> optionList_;
};

// Makes the entry for an object: a channel list for a parameter, an option
// list for an option, an object entry for tables, maps, parameter tables
// and log maps, the user kinds for function objects and user log maps;
// null for anything else.
class MakeViewItemVisitor
{
public:
    explicit MakeViewItemVisitor(ViewItemModel* catalogue = nullptr) : catalogue_(catalogue) {}
    ViewItemPtr make(vellora::MetaObject* object) const;

private:
    ViewItemModel* catalogue_;
};

} // namespace txcore
