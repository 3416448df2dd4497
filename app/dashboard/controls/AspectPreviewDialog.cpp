#include "app/dashboard/controls/AspectPreviewDialog.h"

#include "app/dashboard/controls/AspectSelectorItem.h"
#include "core/foundation/archivexml/ArchiveXml.h"
#include "core/runtime/settings/Settings.h"
#include "gui/controls/CodeEditor.h"
#include "gui/graphics/DcDpi.h"
#include "gui/widgets/Button.h"
#include "gui/widgets/GeometrySetting.h"
#include "gui/widgets/Label.h"
#include "gui/windows/ModalLoop.h"

#include <wx/sizer.h>
#include <wx/stc/stc.h>

namespace txcore {

using korr::String;
namespace gw = korr::gui::wx;

namespace {
const String kPreviewGeometryKey("AspectPreviewDialog/geometry");
}

String aspectItemXml(const AspectSelectorItem& item)
{
    // Indented, one element a line, for reading.
    korr::ArchiveXml document(korr::ArchiveWrite);
    document.setPretty(true);
    document.setIndentStep(2);
    {
        korr::ArchiveElement root(L"aspect", document);
        AspectSelectorItem copy = item;
        copy.serialize(document);
    }
    String text;
    document.writeToString(text, true);
    return text;
}

AspectPreviewDialog::AspectPreviewDialog(wxWindow* parent)
    : gw::Dialog(parent, String(korr::translate("Aspect Preview")),
                 wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX | wxRESIZE_BORDER)
{
    const int border = gw::defaultBorder();
    auto* label = new gw::Label(this, String(korr::translate("Confirm Aspect Contents")));
    viewer_ = new gw::CodeEditor(this);
    viewer_->enableThemedBorder();
    viewer_->SetLexer(wxSTC_LEX_XML);
    viewer_->applyColours();
    viewer_->SetReadOnly(true);
    auto* answers = new wxBoxSizer(wxHORIZONTAL);
    answers->AddStretchSpacer(1);
    answers->Add(gw::makeOkButton(this), 0, wxRIGHT, border);
    answers->Add(gw::makeCancelButton(this), 0);
    auto* column = new wxBoxSizer(wxVERTICAL);
    column->Add(label, 0, wxALL, border);
    column->Add(viewer_, 1, wxEXPAND | wxLEFT | wxRIGHT, border);
    column->Add(answers, 0, wxEXPAND | wxALL, border);
    SetSizer(column);
    const int dpi = gw::dpiPercent(this);
    SetSize(wxSize(400 * dpi / 100, 500 * dpi / 100));
    Centre(wxBOTH);
    if (korr::ISettings* user = korr::installedUserSettings())
        gw::restoreGeometry(*this, *user, kPreviewGeometryKey);
}

AspectPreviewDialog::~AspectPreviewDialog()
{
    if (korr::ISettings* user = korr::installedUserSettings())
        gw::saveGeometry(*this, *user, kPreviewGeometryKey);
}

void AspectPreviewDialog::setContents(const AspectSelectorItem& item)
{
    viewer_->SetReadOnly(false);
    viewer_->SetText(aspectItemXml(item));
    viewer_->SetReadOnly(true);
}

int AspectPreviewDialog::runModal()
{
    return gw::runModalLoop(*this, [this] { return gw::Dialog::ShowModal(); });
}

} // namespace txcore
