#pragma once
// txcore::LogChannelMappingPanel: the "Channel Mappings" page of the log
// playback configuration. One row per channel of the loaded log (a name the
// log lists twice is one row): the channel ("Source"), the ECU parameter it
// feeds ("Linked Channel"), and the mapping's multiplier ("Multipler") and
// offset ("Offset"). Every edit reaches the playback handler at once
// (pushMappings); "&Set Defaults", "&Clear", "&Load..." and "&Save..." work
// through the transport panel.
//
// The linked channel is chosen from the parameters of the session's
// definition (a choice list with an empty entry for none); the factors are
// text fields that take integers and reals, each change parsed and stored
// as it is typed.
//
// Main thread only.
#include "app/logging/LogChannelMapping.h"
#include "core/foundation/base/String.h"
#include "core/models/model/FieldTraits.h"
#include "core/models/model/RandomAccessModel.h"
#include "gui/widgets/Panel.h"

#include <functional>

namespace korr::gui::wx {
class Button;
class ModelGridAuto;
} // namespace korr::gui::wx

namespace txcore {

class LogTransportPanel;
class LogChannelMappingPanel;

class LogChannelMappingPanel : public korr::gui::wx::Panel
{
public:
    struct Channel
    {
        korr::String name;
        LogChannelMapping mapping;
    };
    struct ChannelTraits : korr::FieldTraits<Channel>
    {
        ChannelTraits();
        LogChannelMappingPanel* panel = nullptr;
    };
    using Model = korr::DequeModel<Channel, ChannelTraits>;

    LogChannelMappingPanel(wxWindow* parent, LogTransportPanel* transport);
    ~LogChannelMappingPanel() override;

    // One row per channel name of the loaded log, each with a new mapping.
    void rebuildRows();
    // rebuildRows, then each row takes the first mapping of the list with
    // its source.
    void applyMappings(const LogChannelMappingList& list);
    LogChannelMappingList collectMappings() const;
    void pushMappings();

    // The buttons' actions.
    void setDefaults();
    void clear();
    void load();
    void save();

    // The texts of the columns for a row (column 1 to 3 as shown).
    static korr::String factorText(const vellora::Var& value);

    // The editors' changes of a row (the model's row), each followed by a
    // push: the linked parameter (null: none), the multiplier and offset
    // texts (parsed as integers or reals; text that is no number keeps the
    // value).
    void setTarget(int row, vellora::EcuObject* target);
    void setMultiplierText(int row, const korr::String& text);
    void setOffsetText(int row, const korr::String& text);
    // The parameters a row can be linked to: those of the session's
    // definition, by name.
    std::vector<vellora::EcuObject*> linkableParameters() const;

    Model& model() { return model_; }
    korr::gui::wx::ModelGridAuto* grid() const { return grid_; }
    korr::gui::wx::Button* defaultsButton() const { return defaults_; }
    korr::gui::wx::Button* clearButton() const { return clear_; }
    korr::gui::wx::Button* loadButton() const { return load_; }
    korr::gui::wx::Button* saveButton() const { return save_; }
    LogTransportPanel* transport() const { return transport_; }

    // Asks for a channel setup file (save: a new or existing file to write);
    // empty when the user cancels. Tests replace it.
    std::function<korr::String(bool save)> choosePath;

private:
    korr::String runFileDialog(bool save);
    // The folder the file dialogs start in.
    korr::String startFolder() const;

    LogTransportPanel* transport_;
    LogChannelMappingList mappings_;
    Model model_;
    korr::gui::wx::ModelGridAuto* grid_ = nullptr;
    korr::gui::wx::Button* defaults_ = nullptr;
    korr::gui::wx::Button* clear_ = nullptr;
    korr::gui::wx::Button* load_ = nullptr;
    korr::gui::wx::Button* save_ = nullptr;
};

} // namespace txcore
