#include "gui/controls/AutoCompleteHandler.h"

#include "gui/graphics/DcDpi.h"
#include "gui/widgets/TransientWindow.h"

#include <algorithm>
#include <wx/listbox.h>
#include <wx/sizer.h>

namespace korr::gui::wx {

namespace {

constexpr int kPageRows = 8;
constexpr int kWidth = 260;

bool startsWithNoCase(const String& text, const String& prefix)
{
    if (prefix.length() > text.length())
        return false;
    for (std::size_t i = 0; i < prefix.length(); ++i) {
        if (wxTolower(text[i]) != wxTolower(prefix[i]))
            return false;
    }
    return true;
}

} // namespace

AutoCompleteHandler::AutoCompleteHandler(wxWindow* editor) : editor_(editor) {}

AutoCompleteHandler::~AutoCompleteHandler()
{
    // The popup goes with the handler (through popup_); until then it must
    // neither hand keys to the handler nor tell it of the dismissal.
    if (TransientWindow* window = popup_.get()) {
        window->setContent(nullptr);
        window->onDismissed = nullptr;
    }
}

void AutoCompleteHandler::setModel(const RCPtr<Model>& model)
{
    model_ = model;
    if (!isPopupShown())
        return;
    // The shown rows were those of the model before.
    if (filterRows())
        fill();
    else
        hide();
}

bool AutoCompleteHandler::filterRows()
{
    const int previousRow =
        current_ >= 0 && current_ < int(rows_.size()) ? rows_[std::size_t(current_)] : -1;
    rows_.clear();
    if (model_) {
        const int count = model_->rowCount();
        for (int row = 0; row < count; ++row) {
            if (startsWithNoCase(model_->text(model_->index(row, 0), DisplayRole), prefix_))
                rows_.push_back(row);
        }
    }
    if (rows_.empty()) {
        current_ = -1;
        return false;
    }
    const auto kept = std::find(rows_.begin(), rows_.end(), previousRow);
    current_ = kept == rows_.end() ? 0 : int(kept - rows_.begin());
    return true;
}

Model* AutoCompleteHandler::model() const
{
    return model_.get();
}

void AutoCompleteHandler::reset()
{
    current_ = -1;
    rows_.clear();
}

TransientWindow* AutoCompleteHandler::popup() const
{
    TransientWindow* window = popup_.get();
    return window && window->IsShown() ? window : nullptr;
}

bool AutoCompleteHandler::isPopupShown() const
{
    return popup() != nullptr;
}

void AutoCompleteHandler::show(const String& prefix, const wxRect& anchor, wxWindow* editor)
{
    if (editor)
        editor_ = editor;
    prefix_ = prefix;
    if (!filterRows()) {
        hide();
        return;
    }

    // A hidden popup is shown again.
    TransientWindow* window = popup_.get();
    if (!window) {
        window = new TransientWindow(editor_, editor_);
        window->setContent(this);
        // Typing goes on in the editor.
        window->setFocusRoot(editor_);
        list_ = new wxListBox(window, wxID_ANY);
        list_->Bind(wxEVT_LISTBOX_DCLICK, &AutoCompleteHandler::onDoubleClick, this);
        auto* sizer = new wxBoxSizer(wxVERTICAL);
        sizer->Add(list_, 1, wxEXPAND);
        window->SetSizer(sizer);
        window->onDismissed = [this] { hidden.emit(); };
        popup_.reset(window);
    }
    fill();
    const int rowHeight = list_->GetCharHeight() + scaleByDpiValue(editor_, 4);
    const int visible = std::min(int(rows_.size()), kPageRows);
    window->SetSize(wxRect(anchor.GetBottomLeft() + wxPoint(0, 1),
                           wxSize(scaleByDpiValue(editor_, kWidth), visible * rowHeight + 8)));
    window->Layout();
    if (!window->isPoppedUp())
        window->popup();
}

void AutoCompleteHandler::fill()
{
    if (!list_ || !popup_)
        return;
    wxArrayString texts;
    for (int row : rows_)
        texts.Add(model_ ? wxString(model_->text(model_->index(row, 0), DisplayRole)) : wxString());
    list_->Set(texts);
    if (current_ >= 0 && current_ < int(rows_.size()))
        list_->SetSelection(current_);
}

void AutoCompleteHandler::hide()
{
    if (TransientWindow* window = popup())
        window->dismiss(); // emits hidden
}

void AutoCompleteHandler::moveCurrent(int delta)
{
    if (rows_.empty())
        return;
    current_ = std::clamp(current_ + delta, 0, int(rows_.size()) - 1);
    if (wxListBox* shown = list())
        shown->SetSelection(current_);
}

void AutoCompleteHandler::handleKey(wxKeyEvent& event)
{
    if (event.GetEventType() != wxEVT_KEY_DOWN) {
        event.Skip();
        return;
    }
    switch (event.GetKeyCode()) {
    case WXK_UP:
        moveCurrent(-1);
        return;
    case WXK_DOWN:
        moveCurrent(1);
        return;
    case WXK_PAGEUP:
        moveCurrent(-kPageRows);
        return;
    case WXK_PAGEDOWN:
        moveCurrent(kPageRows);
        return;
    case WXK_RETURN:
    case WXK_NUMPAD_ENTER:
    case WXK_TAB:
        accept();
        return;
    case WXK_ESCAPE:
        hide();
        return;
    default:
        event.Skip();
    }
}

void AutoCompleteHandler::accept()
{
    const ModelIndex item = currentItem();
    if (item.isValid())
        itemChosen.emit(item);
    hide();
}

ModelIndex AutoCompleteHandler::currentItem() const
{
    if (!model_ || !isPopupShown() || current_ < 0 || current_ >= int(rows_.size()))
        return ModelIndex();
    return model_->index(rows_[std::size_t(current_)], 0);
}

void AutoCompleteHandler::onDoubleClick(wxCommandEvent& event)
{
    if (event.GetSelection() >= 0 && event.GetSelection() < int(rows_.size()))
        current_ = event.GetSelection();
    accept();
}

} // namespace korr::gui::wx
