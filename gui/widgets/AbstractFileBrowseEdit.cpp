/*
 * Keeps a path and its file dialog options in options_, and shows the path in a text field.
 * Browsing, dropping a file, choosing from the history and clearing go through setFileName(),
 * which is silent, and then report through changed. Typed text takes the commit route instead,
 * where onCommitted() stores it and reports. The stored path is the authority: the field holds a
 * display form that may have lost bytes, so code should read value() and not the field.
 */
#include "gui/widgets/AbstractFileBrowseEdit.h"

#include "gui/widgets/TextShortening.h"

#include "core/foundation/paths/Paths.h"
#include "core/models/properties/SettingsProperty.h"
#include "gui/graphics/Icon.h"
#include "gui/widgets/Button.h"
#include "gui/widgets/FileBrowseEditDropTarget.h"
#include "gui/widgets/FileDialog.h"
#include "gui/widgets/Menu.h"
#include "gui/widgets/TextEdit.h"

#include <algorithm>
#include <wx/arrstr.h>
#include <wx/dcclient.h>
#include <wx/filedlg.h>
#include <wx/settings.h>
#include <wx/sizer.h>
#include <wx/weakref.h>

namespace korr::gui::wx {

AbstractFileBrowseEdit::AbstractFileBrowseEdit(wxWindow* parent, const String& buttonLabel)
    : ButtonEdit(parent, String(), buttonLabel, 0)
{
    // Virtual, so that a subclass's browse runs.
    button()->clicked.connect(this, &AbstractFileBrowseEdit::onBrowseClicked);
    textEdit()->editingFinished.connect(this, &AbstractFileBrowseEdit::onCommitted);
    // Bound on the field itself, because focus events do not travel up to the parent window.
    textEdit()->Bind(wxEVT_KILL_FOCUS, &AbstractFileBrowseEdit::onFieldFocusLost, this);
    dropTarget_ = new FileBrowseEditDropTarget;
    dropTarget_->dropped.connect(this, &AbstractFileBrowseEdit::onDropped);
    // The window takes ownership of the drop target here, so dropTarget_ is a plain pointer that
    // must not be deleted.
    SetDropTarget(dropTarget_);
}

String AbstractFileBrowseEdit::value() const
{
    return options_.path;
}

int AbstractFileBrowseEdit::filterIndexOf(const String& wildcard, const String& pattern)
{
    const wxString w = wildcard;
    const size_t at = w.find("|" + wxString(pattern));
    if (at == wxString::npos)
        return 0;
    // Each filter before the match contributes two bars, one after its description and one after
    // its pattern. In "Cal|*.cal|All|*.*" the pattern "*.*" is found at the third bar; two bars
    // precede it, giving index 1.
    int bars = 0;
    for (size_t i = 0; i < at; ++i)
        if (w[i] == '|')
            ++bars;
    return bars / 2;
}

String AbstractFileBrowseEdit::filterPatternAt(const String& wildcard, int index)
{
    if (index < 0)
        return String();
    const wxString w = wildcard;
    // Reverses filterIndexOf(): index 1 of "Cal|*.cal|All|*.*" wants bar 3, and the text after it
    // is "*.*". A wildcard without bars, such as the default one, gives an empty pattern for every
    // index.
    const long wanted = 2L * index + 1;
    long bars = 0;
    size_t start = wxString::npos;
    for (size_t i = 0; i < w.length(); ++i) {
        if (w[i] == '|' && ++bars == wanted) {
            start = i + 1;
            break;
        }
    }
    if (start == wxString::npos)
        return String();
    const size_t end = w.find('|', start);
    return String(w.substr(start, end == wxString::npos ? wxString::npos : end - start));
}

AbstractFileBrowseEdit::DialogAnswer AbstractFileBrowseEdit::runDialog(int filterIndex)
{
    FileDialog dialog(this, options_.message, options_.directory, options_.path, options_.wildcard,
                      options_.style, "filedlg");
    dialog.SetFilterIndex(filterIndex);
    DialogAnswer answer;
    if (dialog.ShowModal() != wxID_OK)
        return answer;
    answer.chosen = true;
    // With wxFD_MULTIPLE the dialog's GetPath() is not usable, so the files have to come from
    // GetPaths().
    if (options_.style & wxFD_MULTIPLE) {
        wxArrayString chosen;
        dialog.GetPaths(chosen);
        for (const wxString& p : chosen)
            answer.paths.emplace_back(p);
    } else {
        answer.paths.emplace_back(dialog.GetPath());
    }
    answer.directory = String(dialog.GetDirectory());
    answer.filterIndex = dialog.GetFilterIndex();
    return answer;
}

bool AbstractFileBrowseEdit::browse()
{
    // The filter is remembered by its pattern and turned into an index for each dialog, so it can
    // still be found after setWildcard() has reordered the list.
    const DialogAnswer answer = runDialog(filterIndexOf(options_.wildcard, options_.filterPattern));
    if (!answer.chosen)
        return false;
    options_.paths = answer.paths;
    if (options_.style & wxFD_MULTIPLE)
        options_.path = String();
    else
        options_.path = answer.paths.empty() ? String() : answer.paths.front();
    options_.directory = answer.directory;
    options_.filterPattern = filterPatternAt(options_.wildcard, answer.filterIndex);
    setFileName(options_.path);
    // As if the user had committed the field: the commit handler emits
    // `changed`.
    textEdit()->editingFinished(value());
    return true;
}

// Leaves options_.directory alone, so a dropped file, a history entry or a restored setting does
// not by itself move the folder in which the dialog opens.
void AbstractFileBrowseEdit::setFileName(const String& path)
{
    options_.path = path;
    // The field shows bytes that are no UTF-8 as U+FFFD; the value keeps them.
    const String shown = displayPathText(path);
    setValue(shown);
    // Without this, leaving the field could commit text that the user never typed.
    textEdit()->SetModified(false);
    textEdit()->SetToolTip(shown);
}

void AbstractFileBrowseEdit::clear()
{
    setFileName(String());
    changed(value());
}

std::shared_ptr<SettingsPropertyLambda> AbstractFileBrowseEdit::fileNameSetting(const String& key)
{
    // The property is shared and may outlive the window. The weak reference becomes null when the
    // edit is destroyed, after which reading gives a null Variant and writing does nothing.
    wxWeakRef<AbstractFileBrowseEdit> edit(this);
    return std::make_shared<SettingsPropertyLambda>(
        key, [edit]() -> Variant { return edit ? Variant(edit->value()) : Variant(Variant::null); },
        [edit](const Variant& value) {
            if (edit)
                edit->setFileName(value.toString());
        });
}

std::shared_ptr<SettingsPropertyLambda> AbstractFileBrowseEdit::directorySetting(const String& key)
{
    wxWeakRef<AbstractFileBrowseEdit> edit(this);
    return std::make_shared<SettingsPropertyLambda>(
        key,
        [edit]() -> Variant {
            return edit ? Variant(edit->options_.directory) : Variant(Variant::null);
        },
        [edit](const Variant& value) {
            if (edit)
                edit->options_.directory = value.toString();
        });
}

void AbstractFileBrowseEdit::onBrowseClicked()
{
    browse();
}

void AbstractFileBrowseEdit::onCommitted(const String& text)
{
    // Cleared before changed is emitted: a receiver that opens a message box takes the focus from
    // the field, and onFieldFocusLost() would otherwise commit the same text again.
    textEdit()->SetModified(false);
    // The shown form of the value commits the value itself, with every byte.
    if (text != displayPathText(options_.path))
        options_.path = text;
    options_.directory = folderOf(options_.path);
    changed(value());
}

void AbstractFileBrowseEdit::onDropped(const String& path)
{
    setFileName(path);
    changed(value());
}

void AbstractFileBrowseEdit::onFieldFocusLost(wxFocusEvent& event)
{
    // The native text control needs to see the focus event too, so it is passed on.
    event.Skip();
    if (textEdit()->IsModified())
        textEdit()->commit();
}

} // namespace korr::gui::wx

namespace korr::gui::wx {

void AbstractFileBrowseEdit::setHistory(const std::vector<String>& files)
{
    // A caller may pass history() back, in which case there is nothing to copy.
    if (&files != &history_)
        history_ = files;
    if (historyButton_)
        return;
    // Without a sizer the list is kept but no button is made, and the next call tries again.
    wxSizer* row = GetSizer();
    if (!row)
        return;
    const Icon icon = svgIcon("m 4,6 4,4 4,-4 z").colourised(GetForegroundColour());
    historyButton_ = new Button(this, icon, String(), 0);
    historyButton_->clicked.connect(this, &AbstractFileBrowseEdit::onHistoryClicked);
    // Replace() puts the history button into the browse button's slot and only detaches the browse
    // button, which is then added at the end. The row becomes field, history, browse.
    row->Replace(button(), historyButton_);
    row->Add(button(), 0, wxEXPAND);
    Layout();
    row->SetSizeHints(this);
}

void AbstractFileBrowseEdit::onHistoryClicked()
{
    MenuPopup menu;
    if (history_.empty()) {
        menu.appendItem(translate("No file history"), [] {});
    } else {
        wxClientDC dc(this);
        // Entries are shortened to the field's width, so they are measured in the field's font.
        dc.SetFont(textEdit()->GetFont());
        const int width = textEdit()->GetSize().x;
        for (const String& entry : history_) {
            const wxString label = width < 0 ? wxString() : wxString(shortenPath(entry, width, dc));
            // The entry is captured by value, so it stays valid if a receiver of changed calls
            // setHistory() and replaces the list.
            menu.appendItem(String(label), [this, entry] {
                setFileName(entry);
                changed(value());
            });
        }
    }
    const wxPoint at = textEdit()->GetPosition();
    // The menu overlaps the field's bottom edge by one pixel: a field at y 2 with height 24 puts
    // it at y 25.
    showHistoryMenu(menu, wxPoint(at.x, at.y + textEdit()->GetSize().y - 1));
}

void AbstractFileBrowseEdit::showHistoryMenu(MenuPopup& menu, const wxPoint& at)
{
    PopupMenu(&menu, at);
}

} // namespace korr::gui::wx
