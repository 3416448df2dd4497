#pragma once
// The CAN transport: CanChannelList lists the CAN channels present (PCAN,
// Kvaser, Vector and Pellmar, honouring the hide settings, then "CAN over
// UDP") for this panel and the XCP on CAN panel; PortSettingsCan edits the
// native protocol's CAN line ("Port Name", "Bit Rate", the two identifiers,
// "Extended IDs", "Reset to Defaults"). Main thread only.
#include "app/ports/CanPortIDModel.h"
#include "app/ports/CanPortSource.h"
#include "app/ports/PortEnumeration.h"
#include "app/ports/PortSettings.h"
#include "app/ports/windows/CanBitRateList.h"
#include "gui/controls/DataBoundComboBox.h"
#include "gui/windows/SettingsPanel.h"

#include <memory>
#include <vector>

class wxButton;
class wxCheckBox;

namespace korr::gui::wx {
class CanIdEdit;
class ModelComboBox;
} // namespace korr::gui::wx

namespace txcore {

class CanChannelList : public ICanPortSource
{
public:
    explicit CanChannelList(korr::ISettings& store,
                            std::shared_ptr<const PortEnumSources> sources = nullptr);
    std::vector<CanPortEntry> canPorts() override;
    std::vector<std::uint32_t> bitRates(int kind) override;

private:
    PortSettings settings_;
    std::shared_ptr<const PortEnumSources> sources_;
};

class PortSettingsCan : public korr::gui::wx::SettingsPanel
{
public:
    PortSettingsCan(wxWindow* parent, korr::ISettings& store,
                    std::shared_ptr<const PortEnumSources> sources = nullptr);
    ~PortSettingsCan() override;

    void loadSettings() override;
    void saveSettings() override;
    void resetToDefaults();

    korr::gui::wx::ModelComboBox* channelList() const { return channelList_; }
    korr::CanPortIDModel& channelModel() { return *channels_; }
    korr::gui::wx::DataBoundComboBox<unsigned>* bitRateList() const { return bitRates_; }
    korr::gui::wx::CanIdEdit* rxEdit() const { return rx_; }
    korr::gui::wx::CanIdEdit* txEdit() const { return tx_; }
    wxCheckBox* extendedBox() const { return extended_; }
    const std::vector<CanPortEntry>& channels() const { return channels_->items(); }
    // The selected row, or the empty entry.
    CanPortEntry selectedChannel() const;

private:
    void channelChosen();
    void identifierEdited();
    void updateExtendedBox();

    PortSettings settings_;
    CanChannelList source_;
    std::unique_ptr<korr::CanPortIDModel> channels_;
    korr::gui::wx::ModelComboBox* channelList_;
    korr::gui::wx::DataBoundComboBox<unsigned>* bitRates_;
    korr::gui::wx::CanIdEdit* rx_;
    korr::gui::wx::CanIdEdit* tx_;
    wxCheckBox* extended_;
    wxButton* reset_;
    bool loaded_ = false;
    // Filling the controls from the keys is no change of the user's.
    bool loading_ = false;
};

} // namespace txcore
