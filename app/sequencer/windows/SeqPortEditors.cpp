#include "app/sequencer/windows/SeqPortEditors.h"

#include "app/telemetry/SerialPortSelectDialog.h"
#include "gui/widgets/Button.h"
#include "gui/widgets/ButtonEdit.h"
#include "gui/widgets/TextEdit.h"
#include "gui/windows/ModalLoop.h"

#include <wx/toplevel.h>

namespace txcore {

using korr::CanPortID;
using korr::String;

CanPortComboBox::CanPortComboBox(wxWindow* parent, const std::vector<CanPortID>& ports, long style)
    : ModelComboBox(parent, style | wxCB_READONLY), model_(std::make_unique<korr::CanPortIDModel>())
{
    model_->assign(ports);
    setModel(model_.get());
}

CanPortComboBox::~CanPortComboBox()
{
    setModel(nullptr);
}

void CanPortComboBox::selectIdentity(const CanPortID& id)
{
    const int row = model_->find(id);
    selecting_ = true;
    setCurrentIndex(row < 0 ? korr::ModelIndex() : model_->index(row, 0));
    selecting_ = false;
}

void CanPortComboBox::onCurrentChanged(const korr::ModelIndex& index)
{
    korr::GuardedPtr<CanPortComboBox> self(this);
    ModelComboBox::onCurrentChanged(index);
    if (!self || selecting_ || !index.isValid() || index.row() < 0 ||
        static_cast<std::size_t>(index.row()) >= model_->items().size())
        return;
    const CanPortID id = model_->items()[static_cast<std::size_t>(index.row())];
    changed.emit(id);
}

std::shared_ptr<korr::CaptureSink> SeqWindowPortServices::commsMonitor()
{
    return monitor_ ? monitor_() : nullptr;
}

wxWindow* SeqWindowPortServices::makeCanPortEditor(wxWindow* parent, int style,
                                                   const CanPortID& current,
                                                   std::function<void(const CanPortID&)> choose)
{
    auto* combo = new CanPortComboBox(parent, canPorts(), style);
    combo->selectIdentity(current);
    combo->changed.connect(combo, [choose](const CanPortID& id) { choose(id); });
    return combo;
}

wxWindow* SeqWindowPortServices::makeSerialPortEditor(wxWindow* parent, int style,
                                                      const String& current,
                                                      std::function<void(const String&)> commit)
{
    (void)style;
    auto* edit = new korr::gui::wx::ButtonEdit(parent, current, String(L"..."));
    edit->textEdit()->valueChanged.connect(edit, [commit](const String& text) { commit(text); });
    korr::gui::wx::ButtonEdit* field = edit;
    const auto list = serialPorts_;
    edit->button()->clicked.connect(edit, [field, commit, list] {
        wxWindow* top = wxGetTopLevelParent(field);
        auto* dialog = list ? new korr::SerialPortSelectDialog(top, list())
                            : new korr::SerialPortSelectDialog(top);
        const String text = field->text();
        dialog->selectPort(text);
        // The device path as well: on this system the port fields hold it.
        dialog->select(text);
        const int answer =
            korr::gui::wx::runModalLoop(*dialog, [dialog] { return dialog->ShowModal(); });
        const String chosen = dialog->selectedDevice();
        dialog->Destroy();
        if (answer != wxID_OK || chosen.empty())
            return;
        field->setValue(chosen);
        commit(chosen);
    });
    return edit;
}

} // namespace txcore
