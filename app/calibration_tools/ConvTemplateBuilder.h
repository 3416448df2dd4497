#pragma once
// txcore::ConvTemplateBuilderFrame and ConvTemplateBuilderPanel: the
// conversion template builder, a tool window over one ConvTemplate. The user
// picks the "From" and "To" definitions (the template is then created, with
// objects paired by name), and assigns each destination option, table or map
// a raw value, a physical value turned raw, a copy of a source object (raw or
// scaled) or a function of the source's scaled value; "New Items (To)" and
// "Old Items (From)" mark assigned and used rows green. Before anything
// drops a modified template the user is asked "Template has changed. Save
// Changes?"; while an automation call suppresses boxes its flags answer
// instead (8 asks all the same, 2 or 4 No, anything else Yes). Saving needs
// a description. Main thread only.
#include "app/conversion/ConvTemplate.h"
#include "app/views/CommandId.h"
#include "core/foundation/base/String.h"
#include "core/foundation/signals/Signal.h"
#include "core/models/model/FieldTraits.h"
#include "core/models/model/RandomAccessModel.h"
#include "core/models/properties/SettingsProperty.h"
#include "ecu/definition/VdfLookup.h"
#include "gui/widgets/Panel.h"
#include "gui/windows/Frame.h"

#include <functional>
#include <memory>
#include <vector>

namespace korr {
class ModelProxySort;
class UserSettings;
} // namespace korr
namespace korr::gui::wx {
class Action;
class AuiToolBar;
class Button;
class CheckBox;
class Label;
class ModelGridAuto;
class RadioButton;
class SplitterLayout;
class TextEdit;
} // namespace korr::gui::wx
namespace vellora {
class EcuInstallHandler;
class Vdf;
} // namespace vellora

namespace txcore {

class InstalledEcuPicker;

// What the builder needs of the program.
struct ConvTemplateBuilderContext
{
    // The installed definitions (null: the process-wide store).
    vellora::EcuInstallHandler* store = nullptr;
    // The installed definition of identities.
    vellora::DefinitionLookup lookup;
    // The settings of the folders and the window's placement (null: none kept).
    korr::UserSettings* settings = nullptr;
    // Whether boxes are suppressed for the thread, and the automation's
    // answer flags then; none: never suppressed.
    std::function<bool()> boxesSuppressed;
    std::function<unsigned()> answerFlags;
    // The main frame's command of an id, whose grid keys the grid editor
    // mirrors; none: the editor mirrors nothing.
    std::function<korr::gui::wx::Action*(CommandId)> frameCommand;
};

// One row of the builder's lists.
struct ConvTemplateItem
{
    korr::String name;
    std::int32_t index = -1;
    // Destination: assigned; source: used by an assignment.
    bool flag = false;
};

struct ConvTemplateItemTraits : korr::FieldTraits<ConvTemplateItem>
{};

// One list: a column under the title showing the names, flagged rows
// blended a fifth of the way towards green.
class ConvTemplateItemModel : public korr::DequeModel<ConvTemplateItem, ConvTemplateItemTraits>
{
public:
    explicit ConvTemplateItemModel(const char* title);
    void setRows(std::vector<ConvTemplateItem> rows);
};

class ConvTemplateBuilderPanel : public korr::gui::wx::Panel
{
public:
    ConvTemplateBuilderPanel(wxWindow* parent, ConvTemplateBuilderContext context);
    ~ConvTemplateBuilderPanel() override;

    // Asks to save a modified template, then closes it; false when the
    // caller must stop.
    bool closeTemplate();
    // The file dialog, then openTemplateFile.
    void openTemplate();
    bool openTemplateFile(const korr::String& path);
    // Checks the description, the file dialog, then saveTemplateFile.
    bool saveTemplateAs();
    bool saveTemplateFile(const korr::String& path);
    // The proposed file name of a save: the template's, else the description
    // and ".cvt".
    korr::String proposedFileName() const;
    // A definition picked on one side (0 "From", 1 "To"); null clears it.
    void chooseDefinition(int side, std::shared_ptr<vellora::Vdf> definition);
    void refreshItems();
    void updateTitle();
    void updatePickers();
    void resetView();
    int selectedDestination() const;
    int selectedSource() const;
    std::uint16_t currentKind() const;
    void selectionChanged();
    void updateButtons();

    void assignRaw();
    void assignReal();
    void assignFunction();
    void assignScaled();
    void assignRawCopy();
    void clearAssignment();
    // The grid editor of the destination table or map: values per site.
    void assignPerSite();

    // The window's title: "Conversion Template Builder" with " - " and the
    // file name, "Untitled" for a template without one.
    korr::String title() const;
    korr::Signal<const korr::String&> titleChanged;

    ConvTemplate& document() { return document_; }
    const ConvTemplateBuilderContext& context() const { return context_; }
    InstalledEcuPicker* fromPicker() const { return from_; }
    InstalledEcuPicker* toPicker() const { return to_; }
    korr::gui::wx::TextEdit* descriptionEdit() const { return description_; }
    korr::gui::wx::CheckBox* unassignedOnlyBox() const { return unassignedOnly_; }
    korr::gui::wx::RadioButton* kindButton(int i) const { return kinds_[i]; }
    korr::gui::wx::ModelGridAuto* toGrid() const { return toGrid_; }
    korr::gui::wx::ModelGridAuto* fromGrid() const { return fromGrid_; }
    korr::gui::wx::SplitterLayout* lists() const { return lists_; }
    const ConvTemplateItemModel& toModel() const { return *toModel_; }
    const ConvTemplateItemModel& fromModel() const { return *fromModel_; }
    korr::gui::wx::Label* currentLabel() const { return current_; }
    bool currentDimmed() const { return dimmed_; }
    korr::gui::wx::TextEdit* valueEdit() const { return value_; }
    korr::gui::wx::TextEdit* functionEdit() const { return function_; }
    korr::gui::wx::Button* button(const char* name) const;
    const std::shared_ptr<vellora::Vdf>& chosen(int side) const { return chosen_[side]; }

private:
    void picked(int side);
    void refreshKeepingSelection();
    int selectedIndex(korr::gui::wx::ModelGridAuto* grid, korr::ModelProxySort& sort,
                      const ConvTemplateItemModel& model) const;
    korr::String objectName(int k, std::uint16_t tid, int index);
    void selectIndex(korr::gui::wx::ModelGridAuto* grid, korr::ModelProxySort& sort,
                     const ConvTemplateItemModel& model, int index);
    korr::String folder() const;
    void storeFolder(const korr::String& path);

    ConvTemplateBuilderContext context_;
    ConvTemplate document_;
    bool busy_ = false;
    std::shared_ptr<vellora::Vdf> chosen_[2];
    std::unique_ptr<ConvTemplateItemModel> toModel_;
    std::unique_ptr<ConvTemplateItemModel> fromModel_;
    std::unique_ptr<korr::ModelProxySort> toSort_;
    std::unique_ptr<korr::ModelProxySort> fromSort_;
    bool dimmed_ = false;

    InstalledEcuPicker* from_;
    InstalledEcuPicker* to_;
    korr::gui::wx::TextEdit* description_;
    korr::gui::wx::CheckBox* unassignedOnly_;
    korr::gui::wx::RadioButton* kinds_[3];
    korr::gui::wx::ModelGridAuto* toGrid_ = nullptr;
    korr::gui::wx::ModelGridAuto* fromGrid_ = nullptr;
    korr::gui::wx::SplitterLayout* lists_ = nullptr;
    korr::gui::wx::Label* current_ = nullptr;
    korr::gui::wx::TextEdit* value_;
    korr::gui::wx::TextEdit* function_;
    std::vector<std::pair<const char*, korr::gui::wx::Button*>> buttons_;
};

class ConvTemplateBuilderFrame : public korr::gui::wx::Frame
{
public:
    ConvTemplateBuilderFrame(wxWindow* parent, ConvTemplateBuilderContext context);
    ~ConvTemplateBuilderFrame() override;

    ConvTemplateBuilderPanel* panel() const { return panel_; }
    korr::gui::wx::Action* action(int i) const { return actions_[std::size_t(i)].get(); }

private:
    korr::SettingsPropertyList placement_;
    korr::gui::wx::AuiToolBar* toolBar_;
    ConvTemplateBuilderPanel* panel_;
    std::vector<std::unique_ptr<korr::gui::wx::Action>> actions_;
    korr::UserSettings* settings_;
};

} // namespace txcore
