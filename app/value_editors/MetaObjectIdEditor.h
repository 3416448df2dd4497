#pragma once
// The editor of object-id properties (korr::MetaObjectIDPropertyPolicy): a
// selector window of calibration objects. The selector is made by a maker
// that the calibration editors hand in when they register; without one an
// id property has no editor.
//
// Each edit disconnects the previous editor's handler, reuses the selector
// kept by the properties sharing the policy (moved under the new parent and
// shown) or makes one under the parent and gives it the candidate list,
// connects its object-chosen signal to this property, selects the row of
// the current value's object (none for no object), keeps a new selector for
// later edits, and sets the search text: the name of a missing value, else
// empty. A choice sets the property and then clears the search text while
// the selector lives. The kept selector lives as long as its window; once
// the window is gone the next edit makes a new one. Main thread only.
#include "app/calmodel/MetaObjectID.h"
#include "core/foundation/base/String.h"
#include "core/foundation/signals/Signal.h"

#include <functional>

class wxWindow;

namespace korr {

class AbstractMetaObjectListModel;

// The selector window as the editor drives it; the object is its window and
// dies with it.
class IMetaObjectIdSelector
{
public:
    virtual ~IMetaObjectIdSelector() = default;
    virtual wxWindow* window() = 0;
    virtual void setCandidates(AbstractMetaObjectListModel* list) = 0;
    // The row of the object, or no row for null; announces nothing.
    virtual void setCurrentObject(vellora::MetaObject* object) = 0;
    virtual void setSearchText(const String& text) = 0;
    // The user chose an object (null: none).
    virtual const Signal<vellora::MetaObject*>& objectChosen() = 0;
};

using MetaObjectIdSelectorMaker = std::function<IMetaObjectIdSelector*(wxWindow* parent)>;

// Installs the editor with the maker of its selectors; an empty maker
// removes it.
void installMetaObjectIdEditor(MetaObjectIdSelectorMaker maker);

// The editor's open operation (installed by installMetaObjectIdEditor): the
// selector window, or null without a maker, a candidate list or a parent.
wxWindow* openMetaObjectIdEditor(MetaObjectIdEditing& editing);

} // namespace korr
