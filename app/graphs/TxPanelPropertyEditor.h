#pragma once
// TxPanelPropertyEditor: the "Window" section of a view's configuration
// dialog: the view's title, script ID, width, height and tool tip, each
// written to the view as soon as its field changes. A width or height that
// is not a whole decimal number leaves that size as it is; the other
// fields still apply. Main thread only.
#include "core/foundation/base/GuardedObject.h"
#include "gui/widgets/Panel.h"

namespace txcore {
class AppView;
}

namespace korr {

namespace gui::wx {
class TextEdit;
}

class TxPanelPropertyEditor : public gui::wx::Panel
{
public:
    TxPanelPropertyEditor(wxWindow* parent, txcore::AppView* view);

    void load();
    void apply();

    gui::wx::TextEdit* titleEdit() const { return titleEdit_; }
    gui::wx::TextEdit* scriptIdEdit() const { return scriptIdEdit_; }
    gui::wx::TextEdit* widthEdit() const { return widthEdit_; }
    gui::wx::TextEdit* heightEdit() const { return heightEdit_; }
    gui::wx::TextEdit* toolTipEdit() const { return toolTipEdit_; }

private:
    txcore::AppView* view_;
    gui::wx::TextEdit* titleEdit_ = nullptr;
    gui::wx::TextEdit* scriptIdEdit_ = nullptr;
    gui::wx::TextEdit* widthEdit_ = nullptr;
    gui::wx::TextEdit* heightEdit_ = nullptr;
    gui::wx::TextEdit* toolTipEdit_ = nullptr;
    bool loading_ = false;
};

} // namespace korr
