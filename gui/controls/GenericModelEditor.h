#pragma once
// korr::gui::wx::GenericModelEditor: the standard list editor of dialogs and
// panels: a model grid with up to five buttons (Add, Remove, Up, Down, help)
// beside, above or below it, all in one sizer that the owner places. It is
// not a window: the grid and buttons are children of the parent given to
// createControls, and die with it.
//
// The option word chooses the parts (kAdd ... kIconText below). Up and Down
// are disabled while a column of the header view is sorted, and do nothing
// with kInertUpDown. Buttons with an icon show only the icon unless
// kIconText is set; every button but help keeps its tooltip.
//
// stateSetting(key) stores the column widths, the tagged widths and the sort
// column and mode as one text (GenericModelEditorState.h). The stored text
// comes from the settings file: a text that does not read changes nothing,
// and a width or sort column that does not fit the grid is ignored.
//
// Main thread only.
#include "core/foundation/base/GuardedObject.h"
#include "core/foundation/base/String.h"
#include "core/models/model/ModelSelection.h"
#include "gui/graphics/Icon.h"
#include "gui/grids/GridKbdFindController.h"
#include "gui/grids/TaggedGridColumnWidths.h"

#include <memory>

class wxBoxSizer;
class wxWindow;

namespace korr {
class Model;
class ModelProxySort;
class SettingsProperty;
} // namespace korr

namespace korr::gui::wx {

class AbstractModelGrid;
class Button;
class HeaderView;

class GenericModelEditor
{
public:
    enum Option : unsigned
    {
        kAdd = 0x1,
        kRemove = 0x2,
        kUp = 0x4,
        kDown = 0x8,
        kHelp = 0x10,
        kHeaderView = 0x20,
        kSorted = 0x40,
        kTypeAheadFind = 0x80,
        kRemoveThroughRoot = 0x100,
        kAddThroughRoot = 0x200,
        kFixedColumns = 0x400,
        kTypeToEdit = 0x800,
        kButtonsBelow = 0x1000,
        kStretchLastColumn = 0x2000,
        kInertUpDown = 0x4000,
        kButtonsAbove = 0x8000,
        kIconText = 0x10000,
    };

    GenericModelEditor();
    virtual ~GenericModelEditor();
    GenericModelEditor(const GenericModelEditor&) = delete;
    GenericModelEditor& operator=(const GenericModelEditor&) = delete;

    // The icons every new editor starts with (empty: text buttons).
    static void setDefaultIcons(const Icon& add, const Icon& remove);
    static void setDefaultMoveIcons(const Icon& up, const Icon& down);
    // Sets all four default icons for its life and puts the ones before back
    // when it ends.
    class DefaultIconsScope
    {
    public:
        DefaultIconsScope(const Icon& add, const Icon& remove, const Icon& up, const Icon& down);
        ~DefaultIconsScope();
        DefaultIconsScope(const DefaultIconsScope&) = delete;
        DefaultIconsScope& operator=(const DefaultIconsScope&) = delete;

    private:
        Icon saved_[4];
    };
    // This editor's icons; before createControls.
    void setIcons(const Icon& add, const Icon& remove);
    void setMoveIcons(const Icon& up, const Icon& down);
    void setHelpIcon(const Icon& help);

    // Builds the grid and the buttons in `parent`; returns the outer sizer.
    wxBoxSizer* createControls(wxWindow* parent, unsigned options);
    // Shows the model (through the sort proxy when there is one).
    void setModel(Model* model);

    std::shared_ptr<SettingsProperty> stateSetting(const String& key);
    String stateText();
    // Returns false, changing nothing, for a text that does not read.
    bool applyStateText(const String& text);

    void setEnabled(bool on);
    void setAddEnabled(bool on);
    void setRemoveEnabled(bool on);
    void setHelpEnabled(bool on);
    void updateButtons();

    wxBoxSizer* sizer() const { return sizer_; }
    AbstractModelGrid* grid() const { return grid_; }
    ModelProxySort* sortProxy() const { return proxy_.get(); }
    HeaderView* headerView() const { return header_; }
    unsigned options() const { return options_; }
    Button* addButton() const { return add_; }
    Button* removeButton() const { return remove_; }
    Button* upButton() const { return up_; }
    Button* downButton() const { return down_; }
    Button* helpButton() const { return help_; }
    const ModelSelection& lastSelection() const { return selection_; }

    virtual void onAdd();
    virtual void onRemove();
    virtual void onUp();
    virtual void onDown();

private:
    Button* makeButton(wxWindow* parent, const Icon& icon, const char* text, const char* tip);
    void move(int rows);
    void onSortChanged(int column, int order);

    wxBoxSizer* sizer_ = nullptr;
    wxBoxSizer* buttons_ = nullptr;
    AbstractModelGrid* grid_ = nullptr;
    // The grid may die first (with its parent); the sort proxy dies here.
    GuardedPtr<AbstractModelGrid> gridAlive_;
    RCPtr<ModelProxySort> proxy_;
    GridKbdFindController finder_;
    HeaderView* header_ = nullptr;
    unsigned options_ = 0;
    Button* add_ = nullptr;
    Button* remove_ = nullptr;
    Button* up_ = nullptr;
    Button* down_ = nullptr;
    Button* help_ = nullptr;
    Icon addIcon_, removeIcon_, upIcon_, downIcon_, helpIcon_;
    ModelSelection selection_;
    bool enabled_ = true;
    bool addEnabled_ = true;
    bool removeEnabled_ = true;
    bool helpEnabled_ = true;
    TaggedGridColumnWidths taggedWidths_;
    // Guards the slots the grid, header and buttons call back: the editor may
    // go before the windows do.
    struct Alive : GuardedObject
    {
        ~Alive() override = default;
    };
    Alive alive_;
};

} // namespace korr::gui::wx
