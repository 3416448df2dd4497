#pragma once
// The catalogue entries that make one kind of view each: the free-standing
// kinds of "Views" (buttons, labels, the audit, ...), and the kinds with an
// object (the gauges of a channel, and the graph, grid, slice, site target
// and log-map controller of a table, map or log map). Every kind shows its
// stored icon when one is set, else its own default icon, and makes its view
// through the catalogue host (IViewCatalogueHost::createView).
//
// ViewItemMetaObjectBase is the base of every entry that names one
// calibration object: it archives the object by class and name (the
// element "object"), finds it again in the archive's session when read
// ("Failed to locate object '%1' of type '%2'" when it is gone, and no
// object), and leaves its catalogue when the session's model manager
// removes the object. Main thread only.
#include "app/view_catalogue/AbstractViewItem.h"
#include "app/view_catalogue/IViewCatalogueHost.h"
#include "core/foundation/signals/Signal.h"

namespace txcore {

class ViewItemMetaObjectBase : public AbstractViewItem
{
public:
    ViewItemMetaObjectBase();
    ViewItemMetaObjectBase(const korr::String& name, vellora::MetaObject* object);
    ~ViewItemMetaObjectBase() override;

    int objectAxisCount() const override;
    void serialize(korr::Archive& archive) override;
    // The object of the session with that class and name, or null.
    virtual vellora::MetaObject* findObject(korr::ISession* session, const korr::String& name,
                                            const korr::String& className) const;

    // The class text and name an archive names an object by.
    static korr::String objectClassText(const vellora::MetaObject& object);
    static korr::String objectNameText(const vellora::MetaObject& object);

    // The object is about to be removed from its session: an entry in a
    // catalogue leaves it (the catalogue follows its own session's model
    // manager and calls this); one outside a catalogue is left alone.
    virtual void onObjectRemoved(vellora::MetaObject* object);

protected:
    ViewItemMetaObjectBase(const ViewItemMetaObjectBase& other);
};

// What a view kind is: how it is made and which icon it shows.
struct CatalogueKindInfo
{
    CatalogueViewKind kind;
    const char* className;   // the registered entry class
    const char* displayName; // the name in "Views" (before translation)
    const char* icon;        // the default icon
};

// The table of every view kind, in the order of CatalogueViewKind.
const CatalogueKindInfo& catalogueKindInfo(CatalogueViewKind kind);

// A free-standing kind: no object.
template <CatalogueViewKind Kind>
class ViewItemViewKind : public AbstractViewItem
{
public:
    ViewItemViewKind() = default;
    explicit ViewItemViewKind(const korr::String& name) : AbstractViewItem(name) {}
    ViewItemPtr clone() const override { return ViewItemPtr(new ViewItemViewKind(*this)); }
    korr::gui::wx::Icon icon() const override;
    DockComponent* createView(korr::ISession* session, IWorkPage* page) override;

protected:
    ViewItemViewKind(const ViewItemViewKind& other) = default;
};

// A kind with an object.
template <CatalogueViewKind Kind>
class ViewItemObjectKind : public ViewItemMetaObjectBase
{
public:
    ViewItemObjectKind() = default;
    ViewItemObjectKind(const korr::String& name, vellora::MetaObject* object)
        : ViewItemMetaObjectBase(name, object)
    {}
    ViewItemPtr clone() const override { return ViewItemPtr(new ViewItemObjectKind(*this)); }
    korr::gui::wx::Icon icon() const override;
    DockComponent* createView(korr::ISession* session, IWorkPage* page) override;

protected:
    ViewItemObjectKind(const ViewItemObjectKind& other) = default;
};

using ViewItemAspectSelector = ViewItemViewKind<CatalogueViewKind::AspectSelector>;
using ViewItemAudit = ViewItemViewKind<CatalogueViewKind::Audit>;
using ViewItemButton = ViewItemViewKind<CatalogueViewKind::Button>;
using ViewItemCheckBox = ViewItemViewKind<CatalogueViewKind::CheckBox>;
using ViewItemRadioButton = ViewItemViewKind<CatalogueViewKind::RadioButton>;
using ViewItemToggleButton = ViewItemViewKind<CatalogueViewKind::ToggleButton>;
using ViewItemPot = ViewItemViewKind<CatalogueViewKind::Dial>;
using ViewItemGroupPanel = ViewItemViewKind<CatalogueViewKind::GroupPanel>;
using ViewItemImage = ViewItemViewKind<CatalogueViewKind::Image>;
using ViewItemLabel = ViewItemViewKind<CatalogueViewKind::Label>;
using ViewItemMedia = ViewItemViewKind<CatalogueViewKind::Media>;
using ViewItemNotes = ViewItemViewKind<CatalogueViewKind::Notes>;
using ViewItemNumberEdit = ViewItemViewKind<CatalogueViewKind::NumberEdit>;
using ViewItemOptionEditor = ViewItemViewKind<CatalogueViewKind::OptionEditor>;
using ViewItemOptionsFullList = ViewItemViewKind<CatalogueViewKind::OptionsFullList>;
using ViewItemSequencer = ViewItemViewKind<CatalogueViewKind::Sequencer>;
using ViewItemSignalGenerator = ViewItemViewKind<CatalogueViewKind::SignalGenerator>;
using ViewItemTachoGauge = ViewItemObjectKind<CatalogueViewKind::TachoGauge>;
using ViewItemBarGauge = ViewItemObjectKind<CatalogueViewKind::BarGauge>;
using ViewItemNumberGauge = ViewItemObjectKind<CatalogueViewKind::NumberGauge>;
using ViewItemScope = ViewItemObjectKind<CatalogueViewKind::Scope>;
using ViewItemGraph = ViewItemObjectKind<CatalogueViewKind::Graph>;
using ViewItemGrid = ViewItemObjectKind<CatalogueViewKind::Grid>;
using ViewItemSlice = ViewItemObjectKind<CatalogueViewKind::Slice>;
using ViewItemMapSiteTarget = ViewItemObjectKind<CatalogueViewKind::SiteTarget>;
using ViewItemLogMapControlView = ViewItemObjectKind<CatalogueViewKind::LogMapControl>;

// Read from archives only: it makes no view.
class ViewItemChartRecorder : public ViewItemMetaObjectBase
{
public:
    using ViewItemMetaObjectBase::ViewItemMetaObjectBase;
    ViewItemPtr clone() const override { return ViewItemPtr(new ViewItemChartRecorder(*this)); }
    korr::gui::wx::Icon icon() const override;

protected:
    ViewItemChartRecorder(const ViewItemChartRecorder& other) = default;
};

// Registers every entry class of the catalogue under its name; called by
// start-up before the first layout is read. Repeated calls change nothing.
void registerViewCatalogueClasses();

} // namespace txcore
