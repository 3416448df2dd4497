#include "app/file_operations/ColumnConfigFrame.h"

#include "app/script_tools/CodeEditor.h"
#include "gui/controls/ModelComboBox.h"
#include "gui/graphics/DcDpi.h"
#include "gui/grids/ModelGridAuto.h"
#include "gui/widgets/Button.h"
#include "gui/widgets/Label.h"
#include "gui/widgets/Splitter.h"
#include "gui/widgets/StringEditorFactory.h"

#include <wx/combobox.h>
#include <wx/settings.h>
#include <wx/sizer.h>

namespace txcore {

namespace gw = korr::gui::wx;

// ---- TitledPanel ----

TitledPanel::TitledPanel(wxWindow* parent) : gw::Panel(parent)
{
    SetName("TitledPanel");
    label_ = new gw::Label(this, korr::String());
}

void TitledPanel::setContent(wxWindow* content)
{
    content_ = content;
    sizer_ = new wxBoxSizer(wxVERTICAL);
    sizer_->Add(label_, 0, wxEXPAND | wxALL, 5);
    if (content)
        sizer_->Add(content, 1, wxEXPAND);
    SetSizer(sizer_);
    sizer_->SetSizeHints(this);
    Layout();
}

void TitledPanel::setTitle(const korr::String& title)
{
    label_->SetLabel(title.wx_str());
}

korr::String TitledPanel::title() const
{
    return korr::String(label_->GetLabel());
}

// ---- ColumnConfigFrame ----

ColumnConfigFrame::ColumnConfigFrame(wxWindow* parent)
    : wxFrame(parent, wxID_ANY, korr::translate("Configure Columns").wx_str(), wxDefaultPosition,
              wxDefaultSize,
              wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX | wxMINIMIZE_BOX | wxRESIZE_BORDER |
                  wxFRAME_FLOAT_ON_PARENT | wxFRAME_TOOL_WINDOW | wxFRAME_NO_TASKBAR |
                  wxCLIP_CHILDREN,
              "frame"),
      columns_(new ColumnScriptModel), predefinedModel_(new PredefinedScriptModel),
      nameEditors_(std::make_unique<gw::StringEditorFactory>())
{
    SetBackgroundColour(wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE));
    auto* outer = new wxBoxSizer(wxVERTICAL);
    auto* splitter = new gw::Splitter(this);

    auto* left = new gw::Panel(splitter);
    auto* leftSizer = new wxBoxSizer(wxVERTICAL);
    grid_ = new gw::ModelGridAuto(left, wxVSCROLL | wxHSCROLL | wxBORDER_THEME);
    leftSizer->Add(grid_, 1, wxEXPAND);
    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    // Both fit beside each other in the list's fixed width.
    addButton_ = new gw::Button(left, korr::translate("&Add"), wxBU_EXACTFIT);
    deleteButton_ = new gw::Button(left, korr::translate("&Delete"), wxBU_EXACTFIT);
    buttons->Add(addButton_, 0, wxALL, 5);
    buttons->Add(deleteButton_, 0, wxALL, 5);
    leftSizer->Add(buttons, 0);
    left->SetSizer(leftSizer);

    editPanel_ = new gw::Panel(splitter);
    auto* rightSizer = new wxBoxSizer(wxVERTICAL);
    auto* choice = new wxBoxSizer(wxHORIZONTAL);
    choice->Add(new gw::Label(editPanel_, korr::translate("Predefined:")), 0,
                wxALIGN_CENTER_VERTICAL | wxALL, 5);
    predefined_ = new gw::ModelComboBox(editPanel_, wxCB_READONLY);
    choice->Add(predefined_, 1, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    rightSizer->Add(choice, 0, wxEXPAND);
    editor_ = new CodeEditor(editPanel_);
    rightSizer->Add(editor_, 1, wxEXPAND | wxALL, 5);
    editPanel_->SetSizer(rightSizer);

    splitter->setPaneSizes(gw::scaleByDpiValue(this, 150), -1);
    splitter->setWindows(left, editPanel_, true);
    outer->Add(splitter, 1, wxEXPAND);

    auto* bottom = new wxBoxSizer(wxHORIZONTAL);
    bottom->AddStretchSpacer(1);
    okButton_ = new gw::Button(this, korr::translate("&OK"));
    cancelButton_ = new gw::Button(this, korr::translate("&Cancel"));
    bottom->Add(okButton_, 0, wxALL, 5);
    bottom->Add(cancelButton_, 0, wxALL, 5);
    outer->Add(bottom, 0, wxEXPAND);
    auto* border = new wxBoxSizer(wxVERTICAL);
    border->Add(outer, 1, wxEXPAND | wxALL, 5);
    SetSizer(border);
    SetSize(gw::scaleByDpi(this, 640, 480));
    Centre();

    for (const PredefinedScriptEntry& entry : predefinedColumnScripts())
        predefinedModel_->append(entry);
    predefined_->setModel(predefinedModel_.get());
    grid_->setFlags(4);
    grid_->setModel(columns_.get());
    grid_->setEditorFactory(nameEditors_.get());
    editPanel_->Enable(false);

    grid_->selectionChanged.connect(this, &ColumnConfigFrame::onSelection);
    predefined_->currentChanged.connect(this, &ColumnConfigFrame::onPredefined);
    okButton_->clicked.connect(this, &ColumnConfigFrame::onOk);
    cancelButton_->clicked.connect([this] { Close(); });
    addButton_->clicked.connect(this, &ColumnConfigFrame::onAdd);
    deleteButton_->clicked.connect(this, &ColumnConfigFrame::onDelete);
}

ColumnConfigFrame::~ColumnConfigFrame()
{
    grid_->setEditorFactory(nullptr);
    grid_->setModel(nullptr);
    predefined_->setModel(nullptr);
}

void ColumnConfigFrame::setColumns(const std::deque<ColumnScriptEntry>& columns)
{
    current_ = -1;
    assignColumnScripts(*columns_, columns);
}

const std::deque<ColumnScriptEntry>& ColumnConfigFrame::columns() const
{
    return columns_->items();
}

void ColumnConfigFrame::showPredefined(const korr::String& name)
{
    for (int row = 0; row < predefinedModel_->count(); ++row)
        if (predefinedModel_->at(row).name == name) {
            predefined_->setCurrentIndex(korr::ModelIndex(row, 0));
            return;
        }
    predefined_->setCurrentIndex(korr::ModelIndex());
}

void ColumnConfigFrame::onSelection(const korr::ModelSelection& selection)
{
    editPanel_->Enable(!selection.isEmpty());
    if (selection.isEmpty())
        return;
    store();
    current_ = selection.at(0).row();
    if (!columns_->isValidRow(current_))
        return;
    const ColumnScriptEntry entry = columns_->at(current_);
    showPredefined(entry.predefined);
    editor_->setText(entry.script);
}

void ColumnConfigFrame::store()
{
    if (!columns_->isValidRow(current_))
        return;
    ColumnScriptEntry& entry = columns_->at(current_);
    entry.predefined = predefined_->text();
    entry.script = editor_->text();
}

void ColumnConfigFrame::onPredefined(const korr::ModelIndex& index)
{
    editor_->setText(predefinedModel_->isValidRow(index.row())
                         ? predefinedModel_->at(index.row()).script
                         : korr::String());
}

void ColumnConfigFrame::onAdd()
{
    columns_->append({korr::translate("Untitled"), korr::String(), korr::String()});
    const int row = columns_->count() - 1;
    grid_->setSelection(korr::ModelSelection(korr::ModelIndex(row, 0)));
    grid_->relayout();
    grid_->editorFor(row, 0, true);
}

void ColumnConfigFrame::onDelete()
{
    const korr::ModelSelection& selection = grid_->selection();
    if (selection.isEmpty())
        return;
    const int row = selection.at(0).row();
    if (!columns_->isValidRow(row))
        return;
    // The right side keeps to the column its texts came from.
    if (row == current_)
        current_ = -1;
    else if (row < current_)
        --current_;
    columns_->removeRow(row);
}

void ColumnConfigFrame::onOk()
{
    store();
    korr::GuardedPtr<ColumnConfigFrame> alive(this);
    applied(this);
    if (alive)
        Close();
}

} // namespace txcore
