#pragma once
// korr::gui::wx::FileBrowseLabel: a button that opens the file dialog and,
// beside it, a label that shows only the file name of the chosen path; the
// full path is the tooltip of the panel and of the label. A file dropped on
// it, or a file chosen in the dialog, becomes the path and `changed` is
// emitted with it; a cancelled dialog changes nothing. With wxFD_MULTIPLE in
// the options' style the chosen files are the options' paths and the path
// becomes empty, as in a file browse edit. setFileName emits nothing. Main
// thread only.
#include "core/foundation/base/String.h"
#include "core/foundation/signals/Signal.h"
#include "gui/widgets/AbstractFileBrowseEdit.h"
#include "gui/widgets/Panel.h"

#include <vector>

namespace korr::gui::wx {

class Button;
class FileBrowseEditDropTarget;
class Icon;
class Label;

class FileBrowseLabel : public Panel
{
public:
    // An empty icon gives a button with the label only.
    FileBrowseLabel(wxWindow* parent, const String& buttonLabel, const Icon& icon);

    // Keeps the path and shows its file name; emits nothing.
    void setFileName(const String& path);
    const String& fileName() const { return options_.path; }

    // The dialog's parameters (message, folder, filter, wildcard, style).
    BrowseDialogState& options() { return options_; }
    const BrowseDialogState& options() const { return options_; }

    Label* nameLabel() const { return nameLabel_; }
    Button* button() const { return button_; }
    FileBrowseEditDropTarget* dropTarget() const { return dropTarget_; }

    // Runs the dialog as the button does; true when the user chose.
    bool browse();

    Signal<const String&> changed;

protected:
    struct DialogAnswer
    {
        bool chosen = false;
        // Every chosen file; one without wxFD_MULTIPLE.
        std::vector<String> paths;
        String directory;
        int filterIndex = 0;
    };
    // Shows the file dialog modally with `filterIndex` selected.
    virtual DialogAnswer runDialog(int filterIndex);

private:
    void onDropped(const String& path);
    void onBrowseClicked();

    BrowseDialogState options_;
    Label* nameLabel_ = nullptr;
    Button* button_ = nullptr;
    FileBrowseEditDropTarget* dropTarget_ = nullptr;
};

} // namespace korr::gui::wx
