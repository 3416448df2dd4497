#pragma once
// korr::gui::wx::AbstractFileBrowseEdit: a file-path field with a browse
// button (a ButtonEdit). The button opens the file dialog with the edit's
// dialog parameters (BrowseDialogState: message, folder, the filter chosen
// last, wildcard, style); when the user chooses, the chosen path (or, with
// wxFD_MULTIPLE, every chosen path, the field then empty), the dialog's
// folder and its filter are kept, the path is shown and `changed` is emitted.
// A cancelled dialog changes nothing. A text typed into the field becomes
// the path when the user commits it (Enter, or leaving a changed field); its
// folder becomes the dialog's. A file dropped on the edit becomes the path
// (FileBrowseEditDropTarget). Subclasses replace value() and browse() to
// open dialogs of their own. The path and the dialog's folder can be kept
// under settings keys (fileNameSetting, directorySetting); a stored path is
// applied without `changed`. Main thread only.
#include "core/foundation/base/String.h"
#include "core/foundation/signals/Signal.h"
#include "gui/widgets/ButtonEdit.h"

#include <memory>
#include <vector>

class wxFocusEvent;

namespace korr {
class SettingsPropertyLambda;
}

namespace korr::gui::wx {

class FileBrowseEditDropTarget;
class MenuPopup;

struct BrowseDialogState
{
    String path;
    // The dialog's message (its title line).
    String message;
    // The folder the dialog opens in.
    String directory;
    // The pattern of the filter chosen last (such as "*.cal"); picks the
    // dialog's first filter.
    String filterPattern;
    // The GUI library's filter list: description|pattern|description|...
    String wildcard = "*.*";
    // wxFD_ flags.
    long style = 0;
    // Every file chosen in the last dialog.
    std::vector<String> paths;
};

class AbstractFileBrowseEdit : public ButtonEdit
{
public:
    AbstractFileBrowseEdit(wxWindow* parent, const String& buttonLabel);

    // The path.
    virtual String value() const;
    // Runs the file dialog; true when the user chose.
    virtual bool browse();

    // Keeps and shows the path (also as the field's tooltip); emits nothing.
    void setFileName(const String& path);
    // setFileName(""), then `changed`.
    void clear();

    void setMessage(const String& message) { options_.message = message; }
    void setDirectory(const String& directory) { options_.directory = directory; }
    void setFilterPattern(const String& pattern) { options_.filterPattern = pattern; }
    void setWildcard(const String& wildcard) { options_.wildcard = wildcard; }
    void setStyle(long style) { options_.style = style; }
    const BrowseDialogState& options() const { return options_; }
    const std::vector<String>& paths() const { return options_.paths; }
    // The window's drop target (owned by the window).
    FileBrowseEditDropTarget* dropTarget() const { return dropTarget_; }

    // The path, and the dialog's folder, as settings properties under `key`;
    // they do nothing once the edit is gone.
    std::shared_ptr<SettingsPropertyLambda> fileNameSetting(const String& key);
    std::shared_ptr<SettingsPropertyLambda> directorySetting(const String& key);

    // The filter whose pattern is `pattern`: the number of '|' before the
    // first "|pattern", halved; 0 when it does not occur.
    static int filterIndexOf(const String& wildcard, const String& pattern);
    // The pattern of filter `index`: the text after the (2 index + 1)-th '|'
    // up to the next '|'; empty when there are not that many.
    static String filterPatternAt(const String& wildcard, int index);

    // The recently used files the history button offers, in the order
    // given; the edit never adds to it itself. The first call puts a history
    // button (a small downward triangle) between the field and the browse
    // button; later calls only replace the list.
    void setHistory(const std::vector<String>& files);
    const std::vector<String>& history() const { return history_; }
    // Null until the first setHistory.
    Button* historyButton() const { return historyButton_; }
    // The history button's click: a menu of the history below the field
    // (each entry shortened to the field's width, its file name kept), or
    // the single inert item "No file history". Choosing an entry makes it
    // the path and emits `changed`.
    void onHistoryClicked();

    // Emitted with value() after every change the user makes.
    Signal<const String&> changed;

protected:
    struct DialogAnswer
    {
        bool chosen = false;
        std::vector<String> paths;
        String directory;
        int filterIndex = 0;
    };
    // Shows the file dialog (window name "filedlg") modally with the options
    // and `filterIndex` selected, and reads what the user chose.
    virtual DialogAnswer runDialog(int filterIndex);
    // Shows the history menu at `at` (the edit's coordinates).
    virtual void showHistoryMenu(MenuPopup& menu, const wxPoint& at);

private:
    void onBrowseClicked();
    void onCommitted(const String& text);
    void onFieldFocusLost(wxFocusEvent& event);
    void onDropped(const String& path);

    BrowseDialogState options_;
    FileBrowseEditDropTarget* dropTarget_ = nullptr;
    std::vector<String> history_;
    Button* historyButton_ = nullptr;
};

// The file-path field with exactly the behaviour above.
class FileBrowseEdit : public AbstractFileBrowseEdit
{
public:
    using AbstractFileBrowseEdit::AbstractFileBrowseEdit;
};

} // namespace korr::gui::wx
