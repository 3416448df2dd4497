#include "gui/widgets/AbstractFileBrowseEdit.h"

#include "core/foundation/paths/Paths.h"
#include "core/models/properties/SettingsProperty.h"
#include "gui/widgets/Button.h"
#include "gui/widgets/FileBrowseEditDropTarget.h"
#include "gui/widgets/FileDialog.h"
#include "gui/widgets/TextEdit.h"

#include <algorithm>
#include <wx/arrstr.h>
#include <wx/filedlg.h>
#include <wx/image.h>
#include <wx/settings.h>
#include <wx/sizer.h>
#include <wx/weakref.h>

namespace korr::gui::wx {

namespace {

// A downward triangle, half the side wide, centred in a transparent square.
wxBitmap downTriangle(int side, const wxColour& colour)
{
    side = std::max(side, 4);
    wxImage image(side, side);
    image.InitAlpha();
    unsigned char* alpha = image.GetAlpha();
    std::fill(alpha, alpha + side * side, 0);
    image.SetRGB(wxRect(0, 0, side, side), colour.Red(), colour.Green(), colour.Blue());
    const int width = std::max(side / 2, 3) | 1;
    const int height = width / 2 + 1;
    const int left = (side - width) / 2;
    const int top = (side - height) / 2;
    for (int row = 0; row < height; ++row)
        for (int x = left + row; x < left + width - row; ++x)
            alpha[(top + row) * side + x] = 255;
    return wxBitmap(image);
}

} // namespace

AbstractFileBrowseEdit::AbstractFileBrowseEdit(wxWindow* parent, const String& buttonLabel)
    : ButtonEdit(parent, String(), buttonLabel, 0)
{
    // Virtual, so that a subclass's browse runs.
    button()->clicked.connect(this, &AbstractFileBrowseEdit::onBrowseClicked);
    textEdit()->editingFinished.connect(this, &AbstractFileBrowseEdit::onCommitted);
    textEdit()->Bind(wxEVT_KILL_FOCUS, &AbstractFileBrowseEdit::onFieldFocusLost, this);
    dropTarget_ = new FileBrowseEditDropTarget;
    dropTarget_->dropped.connect(this, &AbstractFileBrowseEdit::onDropped);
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

void AbstractFileBrowseEdit::setFileName(const String& path)
{
    options_.path = path;
    setValue(path);
    textEdit()->SetModified(false);
    textEdit()->SetToolTip(path);
}

void AbstractFileBrowseEdit::clear()
{
    setFileName(String());
    changed(value());
}

std::shared_ptr<SettingsPropertyLambda> AbstractFileBrowseEdit::fileNameSetting(const String& key)
{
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
    textEdit()->SetModified(false);
    options_.path = text;
    options_.directory = folderOf(text);
    changed(value());
}

void AbstractFileBrowseEdit::onDropped(const String& path)
{
    setFileName(path);
    changed(value());
}

void AbstractFileBrowseEdit::onFieldFocusLost(wxFocusEvent& event)
{
    event.Skip();
    if (textEdit()->IsModified())
        textEdit()->commit();
}

} // namespace korr::gui::wx

namespace korr::gui::wx {

void AbstractFileBrowseEdit::addDropDownButton()
{
    if (dropDownButton_)
        return;
    wxSizer* row = GetSizer();
    if (!row)
        return;
    const int side = std::max(GetClientSize().y, textEdit()->GetMinSize().y);
    dropDownButton_ = new Button(
        this,
        wxBitmapBundle(downTriangle(side, wxSystemSettings::GetColour(wxSYS_COLOUR_BTNTEXT))));
    dropDownButton_->clicked.connect(this, &AbstractFileBrowseEdit::onDropDown);
    row->Replace(button(), dropDownButton_);
    row->Add(button(), 0, wxEXPAND);
    Layout();
    row->SetSizeHints(this);
}

void AbstractFileBrowseEdit::onDropDown()
{
    dropDownRequested();
}

} // namespace korr::gui::wx
