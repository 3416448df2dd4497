#pragma once
// lumo::ChannelPicker: where a setting names a log channel. An editable
// combo box completes over the channel names of the log context (the labels
// of its channels model, sorted; without flag kNoNone an empty "none" row
// first), a browse button "& " opens the channel selection dialog, an
// optional properties button opens the channel properties of the picked
// name, and channel names dragged onto it set the first name. Setting the
// same name twice emits channelChanged once; committing typed text changes
// nothing by itself.
//
// lumo::ChannelSelectionDialog ("Log Channel Selection"): the context's
// channel labels in a list, sorted; "&None" (option kShowNone) ends with OK
// and no selection, a double click ends with OK on its row, "&Ok" is enabled
// only while a row is selected; several rows with kMultipleSelection. Its
// geometry is kept under "ChannelSelectionDialog/geometry".
//
// Main thread only.
#include "app/analysis_views/ChannelsModel.h"
#include "core/foundation/base/GuardedObject.h"
#include "core/foundation/signals/Signal.h"

#include <functional>
#include <vector>
#include <wx/dialog.h>
#include <wx/panel.h>
#include <wx/weakref.h>

class wxButton;
class wxComboBox;
class wxListBox;

namespace lumo {

class LogContextImpl;

class ChannelSelectionDialog : public wxDialog
{
public:
    static constexpr int kShowNone = 0x1;
    static constexpr int kMultipleSelection = 0x2;

    ChannelSelectionDialog(wxWindow* parent, LogContextImpl& context, int options = 0);
    ~ChannelSelectionDialog() override;

    // Selects the name's row (none for an unknown name).
    void selectName(const ChannelName& name);
    // The selected names in list order.
    std::vector<ChannelName> selectedNames() const;
    void setMultipleSelection(bool on);
    // The listed names, in list order.
    const std::vector<ChannelName>& names() const { return names_; }

    wxListBox& list() const { return *list_; }
    wxButton& okButton() const { return *ok_; }
    wxButton* noneButton() const { return none_; }
    wxButton& propertiesButton() const { return *properties_; }
    void updateOk();

private:
    void fill();

    LogContextImpl& context_;
    int options_ = 0;
    std::vector<ChannelName> names_;
    wxListBox* list_ = nullptr;
    wxButton* ok_ = nullptr;
    wxButton* none_ = nullptr;
    wxButton* properties_ = nullptr;
};

class ChannelPicker : public wxPanel, public korr::GuardedObject
{
public:
    static constexpr int kPropertiesIcon = 0x1;
    static constexpr int kPropertiesText = 0x2;
    static constexpr int kNoNone = 0x4;

    explicit ChannelPicker(wxWindow* parent, int flags = 0);
    ~ChannelPicker() override;

    void setContext(LogContextImpl* context);
    LogContextImpl* context() const { return context_; }
    const ChannelName& name() const { return name_; }
    void setName(const ChannelName& name);
    void setMultipleHint(bool on);

    // The names the list offers, in list order (the empty name for none).
    const std::vector<ChannelName>& offered() const { return offered_; }
    void refreshList();
    // An entry of the list chosen.
    void chooseOffered(int position);

    // The dialog's options.
    bool multipleSelection = false;
    bool allowNone = false;
    void browse();
    using DialogRunner = std::function<int(ChannelSelectionDialog&)>;
    void setDialogRunner(DialogRunner runner) { runner_ = std::move(runner); }
    void openProperties();

    // A drag of channel names over the edit; a drop.
    bool dragEnter(bool acceptable);
    void dragLeave();
    void dropNames(const std::vector<korr::String>& names);

    wxComboBox& edit() const { return *edit_; }
    wxButton& browseButton() const { return *browse_; }
    wxButton* propertiesButton() const { return properties_; }

    korr::Signal<const ChannelName&> channelChanged;
    korr::Signal<const std::vector<ChannelName>&> channelsChosen;

private:
    int flags_ = 0;
    LogContextImpl* context_ = nullptr;
    ChannelName name_;
    std::vector<ChannelName> offered_;
    wxComboBox* edit_ = nullptr;
    wxButton* browse_ = nullptr;
    wxButton* properties_ = nullptr;
    DialogRunner runner_;
    wxWeakRef<wxDialog> dialog_;
    bool filling_ = false;
};

} // namespace lumo
