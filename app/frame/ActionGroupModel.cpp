#include "app/frame/ActionGroupModel.h"

#include "app/frame/AppActions.h"
#include "core/foundation/archive/ArchiveException.h"
#include "core/foundation/archivexml/ArchiveXml.h"
#include "core/foundation/paths/Paths.h"
#include "core/foundation/xml/Dom.h"
#include "core/runtime/files/Files.h"
#include "gui/widgets/Action.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>

namespace txcore {

namespace gw = korr::gui::wx;
using korr::String;

namespace {

const String kRoot(L"actions");
const String kGroup(L"group");
const String kAction(L"action");
const String kName(L"name");
const String kAccel(L"accel");

} // namespace

const std::vector<ActionGroupDefinition>& actionGroupDefinitions()
{
    static const std::vector<ActionGroupDefinition> groups = {
        {"File",
         {"file_new_", "file_open_", "file_open_aspect_", "file_open_matching_cal_", "file_save_",
          "file_save_as_", "file_save_new_version_", "file_save_aspect_", "file_close_",
          "file_calname_", "file_quick_compare_", "file_compare_defaults_", "file_convert_",
          "file_conv_template_", "file_exit_"}},
        {"Edit",
         {"edit_undo_", "edit_redo_", "edit_history_", "edit_cut_", "edit_copy_", "edit_paste_",
          "edit_delete_", "edit_select_all_", "edit_select_none_", "edit_select_row_",
          "edit_select_column_", "edit_extended_limits_mode_", "edit_find_in_files_"}},
        {"ECU",
         {"ecu_connection_setup_",
          "ecu_connect_",
          "ecu_disconnect_",
          "ecu_upload_cal_",
          "ecu_upload_current_",
          "ecu_download_cal_",
          "ecu_clear_cal_",
          "ecu_verify_",
          "ecu_isp_",
          "ecu_program_checksum_",
          "live_trim_control_",
          "ecu_ecu_simulator_",
          "ecu_ethernet_ecu_simulator_",
          "ecu_set_password_",
          "ecu_clear_password_",
          "ecu_reset_default_password_",
          "ecu_install_",
          "manage_ecudef_extensions_",
          "ecu_info_",
          "ecu_engine_history_log_",
          "ecu_ethernet_diagnostics_"}},
        {"Telemetry",
         {"telemetry_serial_setup_", "telemetry_can_setup_", "telemetry_can_rx_setup_",
          "telemetry_serial_logging_"}},
        {"Logging",
         {"logging_internal_setup_", "logging_internal_download_", "logging_process_raw_log_",
          "logging_pc_logging_", "logging_pc_logging_start_", "logging_pc_logging_stop_",
          "logging_pc_logging_add_marker_", "logging_playback_", "logging_playback_start_",
          "logging_playback_rewind_"}},
        {"View",
         {"view_configure_outputs_",
          "view_view_selector_",
          "view_properties_",
          "view_ecu_status_",
          "view_comms_monitor_",
          "view_calibration_checker_",
          "view_calibration_notes_",
          "view_descriptions_",
          "view_reset_",
          "layout_next_object_",
          "layout_prev_object_",
          "layout_switch_graph_grid_",
          "layout_add_bar_",
          "layout_add_button_",
          "layout_add_can_telemetry_",
          "layout_add_can_rx_",
          "layout_add_checkbox_",
          "actions/addComboBox",
          "layout_add_group_",
          "layout_add_image_",
          "layout_add_label_",
          "layout_add_logmap_controller_",
          "layout_add_logmap_graph_",
          "layout_add_logmap_grid_",
          "layout_add_logmap_slice_",
          "layout_add_logmap_site_target_",
          "layout_add_logmap_target_graph_",
          "layout_add_logmap_target_grid_",
          "layout_add_logmap_target_slice_",
          "layout_add_map_graph_",
          "layout_add_map_grid_",
          "layout_add_map_slice_",
          "layout_add_map_site_target_",
          "layout_add_notes_",
          "layout_add_number_",
          "layout_add_numberedit_",
          "layout_add_option_editor_",
          "layout_add_options_full_",
          "layout_add_options_",
          "layout_add_parameters_",
          "layout_add_param_table_graph_",
          "layout_add_param_table_grid_",
          "actions/addPinoutView",
          "layout_add_radiobutton_",
          "layout_add_scope_",
          "layout_add_table_graph_",
          "layout_add_table_grid_",
          "layout_add_tacho_",
          "layout_add_togglebutton_",
          "layout_add_wizard_list_view_",
          "layout_add_wizard_view_",
          "view_manage_user_objects_",
          "view_create_function_object_",
          "view_create_user_logmap_"}},
        {"Wizards", {"wizards_manage_"}},
        {"Tools",
         {"tools_toggle_freeze_", "tools_reset_param_min_max_", "tools_hold_mode_",
          "tools_maths_quick_keys_", "tools_options_quick_keys_", "tools_selection_quick_keys_",
          "tools_toggle_coarse_edit_"}},
        {"Layout",
         {"layout_hierarachy_", "layout_new_tab_", "layout_new_nested_tab_", "layout_open_layout_",
          "layout_save_layout_", "layout_configure_layout_file_buttons_", "layout_import_v3_",
          "layout_clear_", "layout_lock_", "layout_prev_tab_group_", "layout_next_tab_group_",
          "layout_view_tab_group_popup_"}},
        {"Layout > Save Cached Tabs", {"layout_save_default_tabs_"}},
        {"Configure",
         {"configure_preferences_", "configure_actions_", "configure_keymode_",
          "configure_keymode_enable_", "configure_units_", "configure_potbox_",
          "configure_linked_controllers_", "configure_import_txv3_setup_"}},
        {"Object Menu",
         {"actions/context/configure",
          "object_rename_",
          "object_float_",
          "object_screenshot_",
          "object_interpolate_",
          "object_interpolate_rows_",
          "object_interpolate_cols_",
          "object_toggle_site_lock_",
          "object_unlock_all_sites_",
          "object_sort_ascending_",
          "object_sort_descending_",
          "object_sort_none_",
          "object_percent_change_",
          "object_absolute_change_",
          "object_function_",
          "object_smooth_",
          "object_copy_fill_",
          "object_fill_",
          "object_show_raw_values_",
          "object_defaults_reset_",
          "object_apply_corrections_",
          "object_import_log_",
          "object_set_limits_",
          "object_insert_",
          "object_lock_grid_",
          "object_maptable_menu_",
          "object_toggle_follow_hard_",
          "object_toggle_follow_soft_",
          "object_reset_trails_",
          "object_configure_trails_",
          "object_select_site_at_cursor_",
          "object_zoom_in_fine_",
          "object_zoom_in_coarse_",
          "object_zoom_out_fine_",
          "object_zoom_out_coarse_",
          "object_toggle_rotation_mode_",
          "object_set_state_unchanged_",
          "object_set_state_calibrated_",
          "object_set_state_changed_",
          "object_set_state_calculated_",
          "object_set_state_pasted_",
          "object_set_state_optimized_",
          "object_select_state_unchanged_",
          "object_select_state_calibrated_",
          "object_select_state_changed_",
          "object_select_state_calculated_",
          "object_select_state_pasted_",
          "object_select_state_optimized_",
          "object_colour_mode_default_",
          "object_colour_mode_none_",
          "object_colour_mode_state_",
          "object_colour_mode_state_text_",
          "object_colour_mode_gradient_",
          "object_colour_mode_state_and_gradient_",
          "actions/context/editPalette",
          "actions/context/zoomToSelection",
          "actions/context/zoomToMainLayer",
          "actions/context/zoomToAll",
          "actions/context/verticalExpandAll",
          "actions/context/verticalUnExpandAll",
          "actions/context/closeLog"}},
    };
    return groups;
}

bool sameShortcut(const wxAcceleratorEntry& a, const wxAcceleratorEntry& b)
{
    return a.GetFlags() == b.GetFlags() && a.GetKeyCode() == b.GetKeyCode();
}

bool isNoShortcut(const wxAcceleratorEntry& accelerator)
{
    return accelerator.GetFlags() == 0 && accelerator.GetKeyCode() == 0;
}

String shortcutDisplayText(const wxAcceleratorEntry& accelerator)
{
    if (isNoShortcut(accelerator))
        return String();
    std::wstring text = accelerator.ToString().ToStdWstring();
    for (wchar_t& c : text)
        if (c >= 0 && c < 128)
            c = wchar_t(std::toupper(int(c)));
    return String(text);
}

String actionDisplayLabel(const gw::Action& action)
{
    return action.plainLabel();
}

String actionSchemeName(const gw::Action& action)
{
    // The help id is the command's id.
    return action.helpTopic().empty() ? action.helpId() : action.helpTopic();
}

ActionFieldTraits::ActionFieldTraits()
{
    Field& label = addField(korr::translate(String(L"Action")));
    label.displayTextFunction = [](const ActionInfo& info) {
        return info.action ? actionDisplayLabel(*info.action) : String();
    };
    label.dataFunctions[korr::ImageRole] = [](const ActionInfo& info) {
        if (!info.action || info.action->icon().isEmpty())
            return korr::Variant();
        return korr::Variant(info.action->icon());
    };
    label.showsIcon = true;
    addField(korr::translate(String(L"Shortcut"))).displayTextFunction =
        [](const ActionInfo& info) { return shortcutDisplayText(info.accelerator); };
}

ActionGroupFieldTraits::ActionGroupFieldTraits()
{
    addField(korr::translate(String(L"Category"))).displayTextFunction =
        [](const ActionGroupPtr& group) { return group ? group->name : String(); };
}

ActionSchemeTraits::ActionSchemeTraits()
{
    addField(korr::translate(String(L"Name"))).displayTextFunction =
        [](const ActionScheme& scheme) { return scheme.name; };
}

// ---- The model ----

ActionGroupModel::ActionGroupModel(AppActions& table) : actionTable(table)
{
    // The commands by the names the groups list.
    std::map<String, gw::Action*> byName;
    for (const std::string& id : table.ids())
        if (gw::Action* action = table.find(id))
            byName.emplace(actionSchemeName(*action), action);
    std::vector<ActionGroupPtr> built;
    for (const ActionGroupDefinition& definition : actionGroupDefinitions()) {
        ActionGroupPtr group(new ActionGroup);
        group->name = korr::translate(String::fromUtf8(definition.name));
        group->owner = this;
        for (const char* name : definition.actions) {
            const auto found = byName.find(String::fromUtf8(name));
            if (found == byName.end() || !found->second->owner())
                continue;
            group->actions.items().push_back({found->second, found->second->shortcut()});
        }
        built.push_back(group);
    }
    ActionGroupPtr all(new ActionGroup);
    all->name = korr::translate(String(L"All"));
    all->persistent = false;
    all->owner = this;
    for (const ActionGroupPtr& group : built)
        for (const ActionInfo& info : group->actions.items())
            all->actions.items().push_back({info.action, info.action->shortcut()});
    built.push_back(all);
    for (const ActionGroupPtr& group : built)
        items().push_back(group);
}

template <class Match>
void ActionGroupModel::collect(const Match& match, std::vector<ActionInfo*>& list)
{
    for (const ActionGroupPtr& group : items())
        for (ActionInfo& info : group->actions.items())
            if (info.action && match(info))
                list.push_back(&info);
}

void ActionGroupModel::findByName(const String& name, std::vector<ActionInfo*>& list)
{
    collect([&](const ActionInfo& info) { return actionSchemeName(*info.action) == name; }, list);
}

void ActionGroupModel::findByAccelerator(const wxAcceleratorEntry& accelerator,
                                         std::vector<ActionInfo*>& list)
{
    collect([&](const ActionInfo& info) { return sameShortcut(info.accelerator, accelerator); },
            list);
}

void ActionGroupModel::findByAction(const gw::Action* action, std::vector<ActionInfo*>& list)
{
    collect([&](const ActionInfo& info) { return info.action == action; }, list);
}

ActionGroup* ActionGroupModel::groupOf(const ActionInfo* entry) const
{
    for (const ActionGroupPtr& group : items())
        for (const ActionInfo& info : group->actions.items())
            if (&info == entry)
                return group.get();
    return nullptr;
}

ActionGroup* ActionGroupModel::group(const String& name) const
{
    for (const ActionGroupPtr& group : items())
        if (group->name == name)
            return group.get();
    return nullptr;
}

void ActionGroupModel::resetToDefaults()
{
    for (const ActionGroupPtr& group : items())
        for (ActionInfo& info : group->actions.items())
            info.accelerator = info.action->defaultShortcut();
    schemeName.clear();
    entriesChanged();
}

bool ActionGroupModel::isDefault() const
{
    for (const ActionGroupPtr& group : items())
        for (const ActionInfo& info : group->actions.items())
            if (!sameShortcut(info.accelerator, info.action->defaultShortcut()))
                return false;
    return true;
}

void ActionGroupModel::apply()
{
    for (const ActionGroupPtr& group : items())
        for (const ActionInfo& info : group->actions.items())
            info.action->setShortcut(info.accelerator.GetFlags(), info.accelerator.GetKeyCode());
    actionTable.setSchemeName(schemeName);
}

void ActionGroupModel::entriesChanged()
{
    for (const ActionGroupPtr& group : items())
        group->actions.emitReset();
    emitReset();
}

// ---- Files ----

String ActionGroupModel::schemesFolder()
{
    return korr::userDataPath(String(L"action_schemes"), true);
}

String ActionGroupModel::userActionsPath()
{
    return korr::combinePath(korr::userDataFolder(), String(L"user_actions.qas"));
}

void ActionGroupModel::listSchemes(ActionSchemeModel& schemes)
{
    namespace fs = std::filesystem;
    const fs::path folder(schemesFolder().toUtf8());
    std::error_code error;
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        const fs::path& file = it->path();
        std::error_code typeError;
        if (file.extension() != ".qas" || !it->is_regular_file(typeError))
            continue;
        schemes.items().push_back(
            {String::fromUtf8(file.stem().string()), String::fromUtf8(file.string())});
    }
    schemes.emitReset();
}

String ActionGroupModel::readSchemeFile(const String& path)
{
    std::ifstream in(path.toUtf8(), std::ios::binary);
    if (!in)
        throw korr::ArchiveInvalidFileException(
            String(korr::translate(String(L"Failed to open \"%1\" for reading."))).arg(path));
    std::string bytes(kMaxSchemeBytes + 1, '\0');
    in.read(bytes.data(), std::streamsize(bytes.size()));
    const auto got = std::size_t(in.gcount());
    if (got > kMaxSchemeBytes)
        throw korr::corruptedArchive(path, korr::translate(String(L"The file is too large.")));
    bytes.resize(got);
    return String::fromUtf8(bytes);
}

bool ActionGroupModel::load(const String& path)
{
    std::error_code error;
    if (!std::filesystem::is_regular_file(std::filesystem::path(path.toUtf8()), error))
        return false;
    loadFromText(readSchemeFile(path));
    return true;
}

void ActionGroupModel::loadFromText(const String& text)
{
    // Parsed whole first: a text that is not XML changes nothing.
    const SchemeFileContent content = parseSchemeText(text);
    schemeName = content.name;
    for (const ActionGroupPtr& group : items())
        for (ActionInfo& info : group->actions.items())
            info.accelerator = info.action->defaultShortcut();
    for (const SchemeFileEntry& entry : content.entries) {
        if (!entry.parsed)
            continue;
        // Only within a group of the model's (never "All"), by exact name;
        // the command by its name over the whole model.
        const bool known =
            std::any_of(items().begin(), items().end(), [&](const ActionGroupPtr& g) {
                return g->persistent && g->name == entry.group;
            });
        if (!known)
            continue;
        std::vector<ActionInfo*> found;
        findByName(entry.action, found);
        for (ActionInfo* info : found)
            info->accelerator.Set(entry.accelerator.GetFlags(), entry.accelerator.GetKeyCode(),
                                  info->action->id());
    }
    entriesChanged();
}

SchemeFileContent parseSchemeText(const String& text)
{
    korr::ArchiveXml archive(korr::ArchiveRead);
    archive.readFromString(text);
    SchemeFileContent content;
    const korr::DomElement* root = archive.dom().rootElement();
    if (!root || root->name() != kRoot)
        return content;
    content.name = root->attribute(kName);
    for (const korr::DomNode* node = root->firstChild(); node; node = node->nextSibling()) {
        const korr::DomElement* group = node->asElement();
        if (!group || group->name() != kGroup)
            continue;
        const String groupName = group->attribute(kName);
        for (const korr::DomNode* child = group->firstChild(); child;
             child = child->nextSibling()) {
            const korr::DomElement* element = child->asElement();
            if (!element || element->name() != kAction)
                continue;
            SchemeFileEntry entry;
            entry.group = groupName;
            entry.action = element->attribute(kName);
            const String accel = element->attribute(kAccel);
            if (!accel.empty()) {
                wxAcceleratorEntry parsed;
                if (parsed.FromString(String(L"\t") + accel) && parsed.GetKeyCode() != 0)
                    entry.accelerator.Set(parsed.GetFlags(), parsed.GetKeyCode(), 0);
                else
                    entry.parsed = false;
            }
            content.entries.push_back(entry);
        }
    }
    return content;
}

String schemeAcceleratorText(const wxAcceleratorEntry& accelerator)
{
    return isNoShortcut(accelerator) ? String() : String(accelerator.ToRawString());
}

namespace {

void writeScheme(korr::ArchiveXml& archive, const ActionGroupModel& model, const String& name)
{
    String rootName = name;
    archive.beginElement(L"actions");
    korr::transferAttribute(archive, L"name", rootName);
    for (const ActionGroupPtr& group : model.items()) {
        if (!group->persistent)
            continue;
        archive.beginElement(L"group");
        String groupName = group->name;
        korr::transferAttribute(archive, L"name", groupName);
        for (const ActionInfo& info : group->actions.items()) {
            String actionName = actionSchemeName(*info.action);
            if (actionName.empty() ||
                sameShortcut(info.accelerator, info.action->defaultShortcut()))
                continue;
            String accel =
                isNoShortcut(info.accelerator) ? String() : String(info.accelerator.ToRawString());
            archive.beginElement(L"action");
            korr::transferAttribute(archive, L"name", actionName);
            korr::transferAttribute(archive, L"accel", accel);
            archive.endElement();
        }
        archive.endElement();
    }
    archive.endElement();
}

} // namespace

bool ActionGroupModel::save(const String& path, const String& name)
{
    korr::ArchiveXml archive(path, korr::ArchiveWrite);
    archive.setIndentStep(0);
    writeScheme(archive, *this, name.empty() ? schemeName : name);
    archive.commit();
    return true;
}

String ActionGroupModel::saveToText(const String& name) const
{
    korr::ArchiveXml archive(korr::ArchiveWrite);
    archive.setIndentStep(0);
    writeScheme(archive, *this, name.empty() ? schemeName : name);
    String text;
    archive.writeToString(text, true);
    return text;
}

bool ActionGroupModel::loadUserActions()
{
    return load(userActionsPath());
}

bool ActionGroupModel::saveUserActions()
{
    return save(userActionsPath(), String());
}

} // namespace txcore
