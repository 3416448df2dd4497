/*
 * Fills the three key lists with the tools that suit the given view. Each constructor casts the
 * view to the kind it can serve, adds a key per tool and finishes by fitting and centring the
 * dialog. When the cast fails, as it also does for a null view, no key is added and runQuickKeys
 * does not show the list. The tools are functions that take the view, and onView ties them to one
 * view behind a guard that is tested when the key runs.
 */
#include "app/editors/QuickKeyLists.h"

#include "app/calmodel/IMetaObjectModel.h"
#include "app/graphs/MapGraphWin.h"
#include "app/object_views/EditorToolOpeners.h"
#include "app/object_views/MetaModelView.h"
#include "app/object_views/ObjectViewMenu.h"
#include "core/foundation/base/String.h"

#include <functional>

namespace korr {

namespace {

namespace gw = gui::wx;

// A call of a tool on the view, which does nothing once the view has gone.
template <class View>
std::function<void()> onView(View& view, std::function<void(View&)> tool)
{
    // The guard only tells whether the object still exists; the raw pointer beside it keeps the
    // View type the tool needs and is followed only after that test.
    GuardedPtr<GuardedObject> alive(static_cast<GuardedObject*>(&view));
    View* target = &view;
    return [alive, target, tool = std::move(tool)] {
        if (alive)
            tool(*target);
    };
}

std::function<void(MetaModelView&)> editorTool(EditorTool tool)
{
    return [tool](MetaModelView& view) { openEditorTool(tool, view); };
}

// Mode 0 calls the plain interpolation and 1 the one by rows; any other value falls through to
// columns.
std::function<void(MetaModelView&)> interpolation(int mode)
{
    // As the context menu does: the view's display decides what its rows are.
    return [mode](MetaModelView& view) {
        gw::ActionEventArgs args;
        if (mode == 0)
            view.onInterpolate(true, args);
        else if (mode == 1)
            view.onInterpolateRows(true, args);
        else
            view.onInterpolateCols(true, args);
    };
}

MetaModelView* objectView(txcore::AppView* view)
{
    return dynamic_cast<MetaModelView*>(view);
}

void finish(QuickKeyDialog& dialog)
{
    // Must run after the last addKey, since the size depends on the keys, and the centring in turn
    // needs the final size.
    dialog.fitToContents();
    dialog.CentreOnParent();
}

} // namespace

QuickKeysMaths::QuickKeysMaths(wxWindow* parent, txcore::AppView* view)
    : QuickKeyDialog(parent, translate("Maths Quick Keys"))
{
    if (MetaModelView* v = objectView(view)) {
        struct Entry
        {
            const char* label;
            int key;
            std::function<void(MetaModelView&)> tool;
        };
        // The labels stay untranslated here and pass through translate when the key is added.
        // onView takes its tool by value, so a key keeps a copy that outlives this local table.
        const Entry entries[] = {
            {"Absolute Change", 'A', [](MetaModelView& mv) { absoluteChange(mv); }},
            {"Percent Change", 'P', editorTool(EditorTool::PercentChange)},
            {"Function", 'F', editorTool(EditorTool::Function)},
            {"Smooth", 'S', editorTool(EditorTool::Smoothing)},
            {"Sparse Fill", 'L', editorTool(EditorTool::SparseFill)},
            {"Interpolate", 'I', interpolation(0)},
            {"Interpolate Rows", 'X', interpolation(1)},
            {"Interpolate Cols", 'Y', interpolation(2)},
            {"Copy Fill", 'C', [](MetaModelView& mv) { showCopyFillDialog(mv); }},
        };
        for (const Entry& entry : entries)
            addKey(translate(entry.label), entry.key, wxACCEL_NORMAL, onView(*v, entry.tool));
    }
    finish(*this);
}

QuickKeysOptions::QuickKeysOptions(wxWindow* parent, txcore::AppView* view)
    : QuickKeyDialog(parent, translate("Option Quick Keys"))
{
    MetaModelView* v = objectView(view);
    if (v && v->supportsTrails()) {
        // The view type is spelled out because a lambda gives the compiler nothing to deduce View
        // from; the entries of the maths list already are std::function objects.
        addKey(translate("Reset Trails"), 'R', wxACCEL_NORMAL,
               onView<MetaModelView>(*v, [](MetaModelView& mv) { mv.resetTrails(); }));
        addKey(translate("Toggle Trails"), 'T', wxACCEL_NORMAL,
               onView<MetaModelView>(*v, [](MetaModelView& mv) { mv.toggleTrails(); }));
        // Shares T with the toggle above, so only the Shift modifier tells the two apart.
        addKey(translate("Configure Trails"), 'T', wxACCEL_SHIFT,
               onView<MetaModelView>(*v, [](MetaModelView& mv) { mv.configureTrails(); }));
    }
    // Cast separately from the trails test, so a graph gets this key whether or not its view
    // supports trails.
    if (auto* graph = dynamic_cast<MapGraphWin*>(view))
        addKey(translate("Toggle Fill"), 'F', wxACCEL_NORMAL,
               onView<MapGraphWin>(*graph, [](MapGraphWin& g) { g.toggleFill(); }));
    finish(*this);
}

QuickKeysSelection::QuickKeysSelection(wxWindow* parent, txcore::AppView* view)
    : QuickKeyDialog(parent, translate("Selection Quick Keys"))
{
    if (MetaModelView* v = objectView(view)) {
        const IMetaObjectModel* model = v->objectModel();
        // A view without a model, or with a single row or column such as 1 x 16, gets just the All
        // and None keys.
        if (model && model->rowCount() > 1 && model->columnCount() > 1) {
            addKey(translate("Select Row"), 'R', wxACCEL_NORMAL,
                   onView<MetaModelView>(*v, [](MetaModelView& mv) { mv.selectRow(); }));
            addKey(translate("Select Column"), 'C', wxACCEL_NORMAL,
                   onView<MetaModelView>(*v, [](MetaModelView& mv) { mv.selectColumn(); }));
        }
        addKey(translate("Select All"), 'A', wxACCEL_NORMAL,
               onView<MetaModelView>(*v, [](MetaModelView& mv) { mv.selectAll(); }));
        addKey(translate("Select None"), 'N', wxACCEL_NORMAL,
               onView<MetaModelView>(*v, [](MetaModelView& mv) { mv.selectNone(); }));
    }
    finish(*this);
}

} // namespace korr
