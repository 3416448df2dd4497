/*
 * Builds the application's Action objects from one static command table and binds them to
 * handlers. The constructor makes an action for each row, connects those whose handler the
 * CommandRegistry holds, passes the view commands to bindViewCommands, disables what is still
 * unbound and then makes three families of ten numbered actions. The row index ties the table, the
 * typed CommandIds and actions_ together, so their order has to agree. bound_ records which
 * actions have a handler, and setEnabled() consults it. Later calls keep the recent-file labels,
 * the default of the Add tool and the user's shortcuts up to date.
 */
#include "app/frame/AppActions.h"

#include "app/frame/ActionGroupModel.h"
#include "core/foundation/base/Logger.h"

#include "app/settings/UserSettings.h"
#include "core/runtime/help/HelpId.h"
#include "core/runtime/settings/Settings.h"
#include "gui/graphics/IconSources.h"
#include "gui/graphics/LoadIcon.h"

#include <wx/aui/auibar.h>

#include <algorithm>
#include <cctype>
#include <filesystem>

namespace txcore {

namespace gw = korr::gui::wx;

namespace {

using Kind = CommandKind;
// Short names for the bit flags in the table below. A row combines them with |, and the
// constructor tests them one by one with &, so kCheck | kCheckedIcon makes an action checkable and
// also gives it the tick icon.
constexpr unsigned kCheck = CommandRow::kCheck;
constexpr unsigned kCheckedIcon = CommandRow::kCheckedIcon;
constexpr unsigned kDropDown = CommandRow::kDropDown;

// The commands in registration order (the comment names the row's number
// and the operation it runs).
constexpr CommandRow kCommands[] = {
    {"actions/newCalibration", "&New Calibration...", "", "new.png", Kind::Frame, 0,
     "file_new_"}, // 1 onNewCalibration
    {"actions/openCalibration", "&Open Calibration...", "Ctrl-O", "folder-open.png", Kind::Frame, 0,
     "file_open_"}, // 2 onOpenCalibration
    {"actions/openCalibrationDropdown", "&Open Calibration...", "", "folder-open-drop.png",
     Kind::FrameArgs, kDropDown, ""}, // 3 onOpenCalibrationDropDown
    {"actions/openAspect", "Open Calibration &Aspect...", "", "", Kind::Frame, 0,
     "file_open_aspect_"}, // 4 onOpenAspect
    {"actions/saveAspect", "Save Calibration &Aspect...", "", "", Kind::Frame, 0,
     "file_save_aspect_"}, // 5 onSaveAspect
    {"actions/openMatchingCalibration", "Open &Matching Calibration...", "", "", Kind::Frame, 0,
     "file_open_matching_cal_"}, // 6 onOpenMatchingCalibration
    {"actions/saveCalibration", "&Save", "Ctrl-S", "save.png", Kind::Frame, 0,
     "file_save_"}, // 7 onSaveCalibration
    {"actions/saveCalibrationAs", "Save &As...", "Ctrl-Shift-S", "saveas.png", Kind::Frame, 0,
     "file_save_as_"}, // 8 onSaveCalibrationAs
    {"actions/saveCalibrationNewVersion", "Save New &Version", "", "savenew.png", Kind::Frame, 0,
     "file_save_new_version_"}, // 9 onSaveCalibrationNewVersion
    {"actions/closeCalibration", "&Close Calibration", "", "", Kind::Frame, 0,
     "file_close_"}, // 10 onCloseCalibration
    {"actions/calibrationName", "Ca&libration Name...", "", "", Kind::Frame, 0,
     "file_calname_"}, // 11 onCalibrationName
    {"actions/compareCalibration", "Com&pare Calibration...", "", "compare.png", Kind::Frame, 0,
     "file_quick_compare_"}, // 12 onCompareCalibration
    {"actions/compareCalibrationDefaults", "Com&pare Calibration with Defaults...", "", "",
     Kind::Frame, 0, "file_compare_defaults_"}, // 13 onCompareCalibrationDefaults
    {"actions/convertCalibration", "Con&vert...", "", "convert.png", Kind::Frame, 0,
     "file_convert_"}, // 14 onConvertCalibration
    {"actions/editConversionTemplate", "Build Conversion &Template...", "", "", Kind::Frame, 0,
     "file_conv_template_"}, // 15 onEditConversionTemplate
    {"actions/resetCalStates", "&Reset Cal States to Unchanged", "", "", Kind::Frame, 0,
     ""},                                                            // 16 onResetCalStates
    {"actions/exit", "E&xit", "", "", Kind::Frame, 0, "file_exit_"}, // 17 onExit
    {"actions/createPackage", "C&reate Package...", "", "package.png", Kind::Frame, 0,
     "file_pkg_create_"}, // 18 onCreatePackage
    {"actions/createBackupPackage", "Create &Backup Package...", "", "", Kind::Frame, 0,
     "file_pkg_create_backup_"}, // 19 onCreateBackupPackage
    {"actions/installPackage", "&Install Package...", "", "package-install.png", Kind::Frame, 0,
     "file_pkg_install_"}, // 20 onInstallPackage
    {"actions/undo", "&Undo", "Ctrl-Z", "undo.png", Kind::Frame, 0, "edit_undo_"}, // 21 onUndo
    {"actions/redo", "&Redo", "Ctrl-Y", "redo.png", Kind::Frame, 0, "edit_redo_"}, // 22 onRedo
    {"actions/undoHistory", "&History", "Ctrl-H", "history.png", Kind::Frame, 0,
     "edit_history_"}, // 23 onUndoHistory
    {"actions/editCut", "Cu&t", "Ctrl-X", "cut.png", Kind::Frame, 0, "edit_cut_"}, // 24 onEditCut
    {"actions/editCopy", "Cop&y", "Ctrl-C", "copy.png", Kind::Frame, 0,
     "edit_copy_"}, // 25 onEditCopy
    {"actions/editPaste", "&Paste", "Ctrl-V", "paste.png", Kind::Frame, 0,
     "edit_paste_"}, // 26 onEditPaste
    {"actions/editDelete", "&Delete", "Del", "delete.png", Kind::FrameArgs, 0,
     "edit_delete_"}, // 27 onEditDelete
    {"actions/selectAll", "Select &All", "Ctrl-A", "select-all.png", Kind::Frame, 0,
     "edit_select_all_"}, // 28 onSelectAll
    {"actions/selectNone", "Select &None", "ESC", "select-none.png", Kind::Frame, 0,
     "edit_select_none_"}, // 29 onSelectNone
    {"actions/selectRow", "Select &Row", "R", "select-row.png", Kind::FrameArgs, 0,
     "edit_select_row_"}, // 30 onSelectRow
    {"actions/selectColumn", "Select &Column", "C", "select-column.png", Kind::FrameArgs, 0,
     "edit_select_column_"}, // 31 onSelectColumn
    {"actions/extendedLimitsMode", "E&xtended Limits Mode", "", "", Kind::FrameArgs,
     kCheck | kCheckedIcon, "edit_extended_limits_mode_"}, // 32 onExtendedLimitsMode
    {"actions/find", "&Find View...", "Ctrl-F", "", Kind::Frame, 0,
     "edit_find_in_files_"}, // 33 onFind
    {"actions/editVdf", "&Edit ECU Definition...", "", "txj.png", Kind::Frame, 0,
     ""}, // 34 onEditVdf
    {"actions/setupConnection", "Connection &Setup...", "", "settings.png", Kind::Frame, 0,
     "ecu_connection_setup_"}, // 35 onSetupConnection
    {"actions/connect", "&Connect", "Shift+F7", "connect.png", Kind::Frame, 0,
     "ecu_connect_"}, // 36 onConnect
    {"actions/disconnect", "&Disconnect", "", "disconnect.png", Kind::Frame, 0,
     "ecu_disconnect_"}, // 37 onDisconnect
    {"actions/sendCalibration", "&Send Calibration to ECU...", "", "upload-file.png", Kind::Frame,
     0, "ecu_upload_cal_"}, // 38 onSendCalibration
    {"actions/sendCalibrationDropdown", "&Send Recent Calibration to ECU...", "", "upload-file.png",
     Kind::FrameArgs, kDropDown, "ecu_upload_cal_dropdown_"}, // 39 onUploadCalToolDropDown
    {"actions/sendCurrentCalibration", "Send Cu&rrent Calibration", "", "upload-go.png",
     Kind::Mediator, 0, "ecu_upload_current_"}, // 40 uploadCurrentCalibration
    {"actions/receiveCalibration", "Rea&d Calibration", "", "download.png", Kind::Frame, 0,
     "ecu_download_cal_"}, // 41 onReceiveCalibration
    {"actions/clearCalibration", "C&lear Calibration", "", "delete.png", Kind::Frame, 0,
     "ecu_clear_cal_"}, // 42 onClearCalibration
    {"actions/verifyCalibration", "Verif&y Calibration...", "", "tick.png", Kind::Frame, 0,
     "ecu_verify_"}, // 43 onVerifyCalibration
    {"actions/programFirmware", "Program Firm&ware...", "", "program-firmware.png", Kind::Frame, 0,
     "ecu_isp_"}, // 44 onProgramFirmware
    {"actions/ecuStoreChanges", "Store &Changes in ECU", "Ctrl+K", "store-flash.png",
     Kind::Mediator, 0, "ecu_program_checksum_"}, // 45 commitCalibration
    {"actions/autoStore", "A&uto Store", "", "", Kind::FrameArgs, kCheck | kCheckedIcon,
     "ecu_auto_store_"}, // 46 onAutoStore
    {"actions/resetRTC", "Reset RTC to Current &Time", "", "", Kind::Frame, 0, ""}, // 47 onResetRTC
    {"actions/liveTrimContol", "&Live Trim Control", "Ctrl-T", "potbox.png", Kind::Frame, 0,
     "live_trim_control_"}, // 48 onLiveTrimContol
    {"actions/ecuSimulator", "ECU Si&mulator", "", "", Kind::Local, 0, "ecu_ecu_simulator_"}, // 49
    {"actions/ethernetEcuSimulator", "Ether&net ECU Simulator", "", "", Kind::Local, 0,
     "ecu_ethernet_ecu_simulator_"}, // 50
    {"actions/setPassword", "&Set Password...", "", "", Kind::Mediator, 0,
     "ecu_set_password_"}, // 51 setPassword
    {"actions/clearPassword", "&Clear Password...", "", "", Kind::Mediator, 0,
     "ecu_clear_password_"}, // 52 clearPassword
    {"actions/resetDefaultPassword", "&Reset Default Password", "", "", Kind::Mediator, 0,
     "ecu_reset_default_password_"}, // 53 resetDefaultPassword
    {"actions/installEcu", "&Installations...", "", "", Kind::Frame, 0,
     "ecu_install_"}, // 54 onInstallEcu
    {"actions/manageEcudefExtensions", "&ECU Definition Extensions...", "", "", Kind::Frame, 0,
     "manage_ecudef_extensions_"}, // 55 onManageEcudefExtensions
    {"actions/writeTest", "Stress Test C&alibration Write", "", "", Kind::Frame, 0,
     ""}, // 56 onWriteTest
    {"actions/ecuInfo", "ECU In&formation", "", "info.png", Kind::Frame, 0,
     "ecu_info_"}, // 57 showEcuInfo
    {"actions/engineHistoryLog", "Engine &History Log...", "", "", Kind::Frame, 0,
     "ecu_engine_history_log_"}, // 58 onEngineHistoryLog
    {"actions/ethernetDiagnostics", "&Ethernet Diagnostics...", "", "", Kind::Frame, 0,
     "ecu_ethernet_diagnostics_"}, // 59 onEthernetDiagnostics
    {"actions/serialTelemetrySetup", "&Serial Telemetry Setup...", "", "serial.png", Kind::Frame, 0,
     "telemetry_serial_setup_"}, // 60 onSerialTelemetrySetup
    {"actions/canTelemetrySetup", "CA&N Telemetry Setup...", "", "can-bus.png", Kind::Frame, 0,
     "telemetry_can_setup_"}, // 61 onCanTelemetrySetup
    {"actions/canRxSetup", "CAN R&x Setup...", "", "can-signal.png", Kind::Frame, 0,
     "telemetry_can_rx_setup_"}, // 62 onCanRxSetup
    {"actions/serialTelemetryLogging", "Serial Telemetry Lo&gging / Monitoring...", "", "",
     Kind::Frame, 0, "telemetry_serial_logging_"}, // 63 onSerialTelemetryLogging
    {"actions/setupInternalLogging", "ECU &Internal Logging Setup...", "", "logger-setup.png",
     Kind::Frame, 0, "logging_internal_setup_"}, // 64 onSetupInternalLogging
    {"actions/receiveInternalLog", "Read Internal &Log...", "", "log-read.png", Kind::Frame, 0,
     "logging_internal_download_"}, // 65 onReceiveInternalLog
    {"actions/processRawLog", "Pr&ocess Raw Internal Log...", "", "", Kind::Frame, 0,
     "logging_process_raw_log_"}, // 66 onProcessRawLog
    {"actions/pcLogging", "Configure &PC Logging", "", "logger.png", Kind::Frame, 0,
     "logging_pc_logging_"}, // 67 onPcLogging
    {"actions/pcLoggingStart", "St&art PC Logging", "F6", "record.png", Kind::Frame, 0,
     "logging_pc_logging_start_"}, // 68 onPcLoggingStart
    {"actions/pcLoggingStop", "S&top PC Logging", "Ctrl-F6", "stop.png", Kind::Frame, 0,
     "logging_pc_logging_stop_"}, // 69 onPcLoggingStop
    {"actions/pcLoggingAddMarker", "Add &Marker to PC Log", "Alt-F6", "marker.png", Kind::Frame, 0,
     "logging_pc_logging_add_marker_"}, // 70 onPcLoggingAddMarker
    {"actions/exportPcLog", "&Export PC Log to STF...", "", "", Kind::Frame, 0,
     "logging_export_pc_log_to_stf_"}, // 71 onExportPcLog
    {"actions/playbackLog", "Log Pla&yback", "", "log-playback.png", Kind::Frame, 0,
     "logging_playback_"}, // 72 showLogTransport
    {"actions/playbackLogStartStop", "Start/Stop Log Pla&yback", "F9", "play.png", Kind::Frame, 0,
     "logging_playback_start_"}, // 73 onPlaybackLogStartStop
    {"actions/playbackLogRewind", "&Rewind Log Playback", "Shift-F9", "skip_previous.png",
     Kind::Frame, 0, "logging_playback_rewind_"}, // 74 onPlaybackLogRewind
    {"actions/configureOutputs", "Configure &Outputs", "", "outputs.png", Kind::Frame, 0,
     "view_configure_outputs_"}, // 75 onConfigureOutputs
    {"actions/viewSelector", "&View Explorer", "Alt-F7", "view-explorer.png", Kind::Frame, 0,
     "view_view_selector_"}, // 76 showViewExplorer
    {"actions/viewProperties", "&Properties", "Alt-Enter", "properties.png", Kind::Frame, 0,
     "view_properties_"}, // 77 onViewProperties
    {"actions/ecuStatus", "&ECU Status", "", "status.png", Kind::Frame, 0,
     "view_ecu_status_"}, // 78 onEcuStatus
    {"actions/commsMonitor", "Comms &Monitor", "", "comms-monitor.png", Kind::Frame, 0,
     "view_comms_monitor_"}, // 79 onCommsMonitor
    {"actions/calibrationChecker", "Calibration C&hecker", "", "tick.png", Kind::Frame, 0,
     "view_calibration_checker_"}, // 80 onCalibrationChecker
    {"actions/calibrationNotes", "Calibration &Notes", "Ctrl-N", "notes.png", Kind::Frame, 0,
     "view_calibration_notes_"}, // 81 onCalibrationNotes
    {"actions/descriptions", "&Descriptions", "Ctrl-D", "help.png", Kind::Frame, 0,
     "view_descriptions_"},                                                 // 82 showDescriptions
    {"actions/viewNext", "Ne&xt View", "Ctrl-Tab", "", Kind::Frame, 0, ""}, // 83 onViewNext
    {"actions/viewReset", "&Reset Workspace", "", "", Kind::Frame, 0,
     "view_reset_"}, // 84 onViewReset
    {"actions/manageUserObjects", "M&anage User Objects...", "", "", Kind::Frame, 0,
     "view_manage_user_objects_"}, // 85 onManageUserObjects
    {"actions/createFunctionObject", "Create &Function Object...", "", "fxmap-grid.png",
     Kind::Frame, 0, "view_create_function_object_"}, // 86 onCreateFunctionObject
    {"actions/createUserLogMap", "Create &User Log Map...", "", "logmap-grid.png", Kind::Frame, 0,
     "view_create_user_logmap_"}, // 87 onCreateUserLogMap
    {"actions/wizardsManage", "&Manage Wizards...", "", "wizard.png", Kind::Frame, 0,
     "wizards_manage_"}, // 88 onWizardsManage
    {"actions/toggleFreeze", "Toggle &Freeze Channels", "F8", "", Kind::FrameArgs,
     kCheck | kCheckedIcon, "tools_toggle_freeze_"}, // 89 onToggleFreeze
    {"actions/resetChannelMinMax", "&Reset Channel Mins/Maxes", "F7", "", Kind::Frame, 0,
     "tools_reset_param_min_max_"}, // 90 onResetChannelMinMax
    {"actions/holdMode", "&Hold Mode", "H", "", Kind::Frame, 0,
     "tools_hold_mode_"}, // 91 onHoldMode
    {"actions/mathsQuickKeys", "&Maths Quick Keys", "M", "", Kind::Frame, 0,
     "tools_maths_quick_keys_"}, // 92 onMathsQuickKeys
    {"actions/optionsQuickKeys", "&Options Quick Keys", "O", "", Kind::Frame, 0,
     "tools_options_quick_keys_"}, // 93 onOptionsQuickKeys
    {"actions/selectionQuickKeys", "&Selection Quick Keys", "S", "", Kind::Frame, 0,
     "tools_selection_quick_keys_"}, // 94 onSelectionQuickKeys
    {"actions/toggleCoarseEdit", "&Toggle Coarse/Fine Edit Mode", "F4", "", Kind::Frame, 0,
     "tools_toggle_coarse_edit_"}, // 95 onToggleCoarseEdit
    {"actions/layoutHierarchy", "&Layout Hierarchy...", "", "windows.png", Kind::Frame, 0,
     "layout_hierarachy_"}, // 96 onLayoutHierarchy
    {"actions/newTab", "&New Tab...", "Ctrl-B", "plus.png", Kind::Frame, 0,
     "layout_new_tab_"}, // 97 onNewTab
    {"actions/newNestedTab", "&New Nested Tab...", "", "plus.png", Kind::Frame, 0,
     "layout_new_nested_tab_"}, // 98 onNewNestedTab
    {"actions/layoutClear", "&Clear Layout", "", "close.png", Kind::Frame, 0,
     "layout_clear_"}, // 99 onLayoutClear
    {"actions/openLayout", "&Open Layout...", "", "folder-open.png", Kind::Frame, 0,
     "layout_open_layout_"}, // 100 onOpenLayout
    {"actions/saveLayout", "&Save Layout...", "", "saveas.png", Kind::Frame, 0,
     "layout_save_layout_"}, // 101 onSaveLayout
    {"actions/layoutFileButtons", "C&onfigure Layout File Buttons...", "", "", Kind::Frame, 0,
     "layout_configure_layout_file_buttons_"}, // 102 onLayoutFileButtons
    {"actions/saveWorkingLayout", "Save &Working Layout Now", "", "save.png", Kind::Frame, 0,
     "layout_save_default_tabs_"}, // 103 onSaveWorkingLayout
    {"actions/autoSaveLayoutAlwaysAsk", "Autosave: Ask I&f Changed", "", "", Kind::Frame,
     kCheck | kCheckedIcon, ""}, // 104 onAutoSaveLayoutAlwaysAsk
    {"actions/autoSaveLayoutAlwaysSave", "A&utosave: Always Save", "", "", Kind::Frame,
     kCheck | kCheckedIcon, ""}, // 105 onAutoSaveLayoutAlwaysSave
    {"actions/autoSaveLayoutAlwaysDiscard", "Au&tosave: Always Discard", "", "", Kind::Frame,
     kCheck | kCheckedIcon, ""}, // 106 onAutoSaveLayoutAlwaysDiscard
    {"actions/revertToLastWorkingLayout", "&Revert to Last Working Layout", "", "undo.png",
     Kind::Frame, 0, "layout_revert_to_last_working_layout_"}, // 107 onRevertToLastWorkingLayout
    {"actions/deleteWorkingLayout", "&Delete Working Layout", "", "delete.png", Kind::Frame, 0,
     "layout_delete_working_layout_"}, // 108 onDeleteWorkingLayout
    {"actions/importV3Templates", "&Import TXv3 Templates...", "", "", Kind::Frame, 0,
     "layout_import_v3_"}, // 109 onImportV3Templates
    {"actions/prevObject", "Change View to Previous Object", "Ctrl-Shift-PGUP", "chevron-left.png",
     Kind::Frame, 0, "layout_prev_object_"}, // 110 onPrevObject
    {"actions/nextObject", "Change View to Next Object", "Ctrl-Shift-PGDN", "chevron-right.png",
     Kind::Frame, 0, "layout_next_object_"}, // 111 onNextObject
    {"actions/switchGraphGrid", "S&witch Graph/Grid", "Ctrl-G", "map-grid.png", Kind::Frame, 0,
     "layout_switch_graph_grid_"}, // 112 onSwitchGraphGrid
    {"actions/lock", "Lock La&yout (All Tabs)", "Ctrl-Alt-L", "layout-lock.png", Kind::FrameArgs,
     kCheck, "layout_lock_"}, // 113 onLock
    {"actions/addDropdown", "&Add", "", "map-graph.png", Kind::FrameArgs, kDropDown,
     ""}, // 114 onAddToolDropDown
    {"actions/addMapGraph", "Add Map Graph...", "", "map-graph.png", Kind::FrameArgs, 0,
     "layout_add_map_graph_"}, // 115 onAddMapGraph
    {"actions/addMapGrid", "Add Map Grid...", "", "map-grid.png", Kind::FrameArgs, 0,
     "layout_add_map_grid_"}, // 116 onAddMapGrid
    {"actions/addMapSlice", "Add Map Slice...", "", "map-slice.png", Kind::FrameArgs, 0,
     "layout_add_map_slice_"}, // 117 onAddMapSlice
    {"actions/addMapSiteTarget", "Add Map Site Target...", "", "map-target.png", Kind::FrameArgs, 0,
     "layout_add_map_site_target_"}, // 118 onAddMapSiteTarget
    {"actions/addTableGraph", "Add Table Graph...", "", "table-graph.png", Kind::FrameArgs, 0,
     "layout_add_table_graph_"}, // 119 onAddTableGraph
    {"actions/addTableGrid", "Add Table Grid...", "", "table-grid.png", Kind::FrameArgs, 0,
     "layout_add_table_grid_"}, // 120 onAddTableGrid
    {"actions/addChannelTableGraph", "Add Channel Table Graph...", "", "parameter-table.png",
     Kind::FrameArgs, 0, "layout_add_param_table_graph_"}, // 121 onAddChannelTableGraph
    {"actions/addChannelTableGrid", "Add Channel Table Grid...", "", "table-grid.png",
     Kind::FrameArgs, 0, "layout_add_param_table_grid_"}, // 122 onAddChannelTableGrid
    {"actions/addNotes", "Add Notes...", "", "notes.png", Kind::FrameArgs, 0,
     "layout_add_notes_"}, // 123 onAddNotes
    {"actions/addOptions", "Add Option Selection List", "Ctrl-Shift-L", "option.png",
     Kind::FrameArgs, 0, "layout_add_options_"}, // 124 onAddOptions
    {"actions/addOptionsFull", "Add Option Full List", "Ctrl-L", "options-all.png", Kind::FrameArgs,
     0, "layout_add_options_full_"}, // 125 onAddOptionsFull
    {"actions/addChannelList", "Add Channel List", "Ctrl-P", "parameter.png", Kind::FrameArgs, 0,
     "layout_add_parameters_"}, // 126 onAddChannelList
    {"actions/addAuditView", "Add Audit View", "", "audit.png", Kind::FrameArgs, 0,
     "layout_add_audit_"}, // 127 onAddAuditView
    {"actions/addAspectSelector", "Add Aspect Selector", "", "aspect.png", Kind::FrameArgs, 0,
     "layout_add_aspect_selector_"}, // 128 onAddAspectSelector
    {"actions/addBarGauge", "Add &Bar Gauge...", "", "gauge-bar.png", Kind::FrameArgs, 0,
     "layout_add_bar_"}, // 129 onAddBarGauge
    {"actions/addComboBox", "Add &ComboBox...", "", "drop-down.png", Kind::FrameArgs, 0,
     ""}, // 130 onAddComboBox
    {"actions/addNumberGauge", "Add Number Gauge...", "", "gauge-value.png", Kind::FrameArgs, 0,
     "layout_add_number_"}, // 131 onAddNumberGauge
    {"actions/addScope", "Add Scope...", "", "gauge-graph.png", Kind::FrameArgs, 0,
     "layout_add_scope_"}, // 132 onAddScope
    {"actions/addTacho", "Add &Tacho...", "", "gauge-needle.png", Kind::FrameArgs, 0,
     "layout_add_tacho_"}, // 133 onAddTacho
    {"actions/addImage", "Add Image...", "", "gauge-image.png", Kind::FrameArgs, 0,
     "layout_add_image_"}, // 134 onAddImage
    {"actions/addButton", "Add Button...", "", "button.png", Kind::FrameArgs, 0,
     "layout_add_button_"}, // 135 onAddButton
    {"actions/addCanTelemetryView", "Add CAN Telemetry...", "", "can-bus.png", Kind::FrameArgs, 0,
     "layout_add_can_telemetry_"}, // 136 onAddCanTelemetryView
    {"actions/addCanRxView", "Add CAN Rx...", "", "can-signal.png", Kind::FrameArgs, 0,
     "layout_add_can_rx_"}, // 137 onAddCanRxView
    {"actions/addCheckBox", "Add Check Box...", "", "checkbox.png", Kind::FrameArgs, 0,
     "layout_add_checkbox_"}, // 138 onAddCheckBox
    {"actions/addRadioButton", "Add Radio Button...", "", "radio-checked.png", Kind::FrameArgs, 0,
     "layout_add_radiobutton_"}, // 139 onAddRadioButton
    {"actions/addToggleButton", "Add Toggle Button...", "", "toggle-button.png", Kind::FrameArgs, 0,
     "layout_add_togglebutton_"}, // 140 onAddToggleButton
    {"actions/addNumberEdit", "Add Number Edit...", "", "numberedit.png", Kind::FrameArgs, 0,
     "layout_add_numberedit_"}, // 141 onAddNumberEdit
    {"actions/addDial", "Add Dial...", "", "potbox.png", Kind::FrameArgs, 0, ""}, // 142 onAddDial
    {"actions/addSequencer", "Add Sequencer...", "", "sequencer.png", Kind::FrameArgs, 0,
     ""}, // 143 onAddSequencer
    {"actions/addSigGen", "Add Signal Generator...", "", "generator.png", Kind::FrameArgs, 0,
     ""}, // 144 onAddSigGen
    {"actions/addLabel", "Add Label...", "", "gauge-text.png", Kind::FrameArgs, 0,
     "layout_add_label_"}, // 145 onAddLabel
    {"actions/addOptionEditor", "Add Option Editor...", "", "option.png", Kind::FrameArgs, 0,
     "layout_add_option_editor_"}, // 146 onAddOptionEditor
    {"actions/addPinoutView", "Add Pinout View...", "", "ecu.png", Kind::FrameArgs, 0,
     ""}, // 147 onAddPinoutView
    {"actions/addGroup", "Add &Group...", "", "gauge-group.png", Kind::FrameArgs, 0,
     "layout_add_group_"}, // 148 onAddGroup
    {"actions/addWizardListView", "Add &Wizard List View...", "", "wizard-list.png",
     Kind::FrameArgs, 0, "layout_add_wizard_list_view_"}, // 149 onAddWizardListView
    {"actions/addWizardView", "Add &Wizard View...", "", "wizard.png", Kind::FrameArgs, 0,
     "layout_add_wizard_view_"}, // 150 onAddWizardView
    {"actions/addLogMapController", "Add Log Map Controller...", "", "logmap-graph.png",
     Kind::FrameArgs, 0, "layout_add_logmap_controller_"}, // 151 onAddLogMapController
    {"actions/addLogMapGraph", "Add Log Map Graph...", "", "logmap-graph.png", Kind::FrameArgs, 0,
     "layout_add_logmap_graph_"}, // 152 onAddLogMapGraph
    {"actions/addLogMapGrid", "Add Log Map Grid...", "", "logmap-grid.png", Kind::FrameArgs, 0,
     "layout_add_logmap_grid_"}, // 153 onAddLogMapGrid
    {"actions/addLogMapSlice", "Add Log Map Slice...", "", "logmap-slice.png", Kind::FrameArgs, 0,
     "layout_add_logmap_slice_"}, // 154 onAddLogMapSlice
    {"actions/addLogMapSiteTarget", "Add Log Map Site Target...", "", "map-target.png",
     Kind::FrameArgs, 0, "layout_add_logmap_site_target_"}, // 155 onAddLogMapSiteTarget
    {"actions/addLogMapTargetGraph", "Add Log Map Target Graph...", "", "logmap-graph.png",
     Kind::FrameArgs, 0, "layout_add_logmap_target_graph_"}, // 156 onAddLogMapTargetGraph
    {"actions/addLogMapTargetGrid", "Add Log Map Target Grid...", "", "logmap-grid.png",
     Kind::FrameArgs, 0, "layout_add_logmap_target_grid_"}, // 157 onAddLogMapTargetGrid
    {"actions/addLogMapTargetSlice", "Add Log Map Target Slice...", "", "logmap-slice.png",
     Kind::FrameArgs, 0, "layout_add_logmap_target_slice_"}, // 158 onAddLogMapTargetSlice
    {"actions/fullscreen", "Toggle full screen mode", "F11", "fullscreen.png", Kind::FrameArgs, 0,
     "layout_fullscreen_"}, // 159 onFullscreen
    {"actions/fullscreenStatusBar", "Status Bar", "", "", Kind::FrameArgs, kCheck | kCheckedIcon,
     "layout_fullscreen_opt_statusbar_"}, // 160 onFullscreenStatusBar
    {"actions/fullscreenMenuBar", "Menu Bar", "", "", Kind::FrameArgs, kCheck | kCheckedIcon,
     "layout_fullscreen_opt_menubar_"}, // 161 onFullscreenMenuBar
    {"actions/fullscreenToolBar", "Tool Bar", "", "", Kind::FrameArgs, kCheck | kCheckedIcon,
     "layout_fullscreen_opt_toolbar_"}, // 162 onFullscreenToolBar
    {"actions/fullscreenDockedWindows", "Docked Windows", "", "", Kind::FrameArgs,
     kCheck | kCheckedIcon,
     "layout_fullscreen_opt_dockedwindows_"}, // 163 onFullscreenDockedWindows
    {"actions/prevTabGroup", "Previous Tab Group", "", "", Kind::Frame, 0,
     "layout_prev_tab_group_"}, // 164 onPrevTabGroup
    {"actions/nextTabGroup", "Next Tab Group", "", "", Kind::Frame, 0,
     "layout_next_tab_group_"}, // 165 onNextTabGroup
    {"actions/tabGroupPopup", "Tab Group Popup", "Ctrl-Shift-Tab", "", Kind::Frame, 0,
     "layout_view_tab_group_popup_"}, // 166 onTabGroupPopup
    {"actions/preferences", "&Preferences...", "", "settings.png", Kind::Frame, 0,
     "configure_preferences_"}, // 167 onPreferences
    {"actions/actions", "Keyboard &Shortcuts...", "", "keyboard.png", Kind::Frame, 0,
     "configure_actions_"}, // 168 onActions
    {"actions/darkMode", "Toggle Dark Theme", "", "theme.png", Kind::Frame, 0,
     "configure_dark_mode_"}, // 169 onDarkMode
    {"actions/keymode", "Key Mode Configuration...", "", "keymode.png", Kind::Frame, 0,
     "configure_keymode_"}, // 170 onKeymode
    {"actions/keymodeEnable", "Toggle Key Mode Enable", "", "", Kind::FrameArgs,
     kCheck | kCheckedIcon, "configure_keymode_enable_"}, // 171 onKeymodeEnable
    {"actions/units", "&Units / Scaling...", "", "units.png", Kind::Frame, 0,
     "configure_units_"}, // 172 onUnits
    {"actions/potBox", "&PotBox...", "", "potbox.png", Kind::Frame, 0,
     "configure_potbox_"}, // 173 onPotBox
    {"actions/linkedControllers", "&Linked Controllers...", "", "potbox.png", Kind::Frame, 0,
     "configure_linked_controllers_"}, // 174 onLinkedControllers
    {"actions/importV3Setup", "Import TXv&3 Settings...", "", "", Kind::Frame, 0,
     "configure_import_txv3_setup_"},                                // 175 onImportV3Setup
    {"actions/help", "&Help", "F1", "help.png", Kind::Frame, 0, ""}, // 176 onHelp
    {"actions/about", "&About the program", "Shift-F1", "info.png", Kind::Frame, 0,
     ""},                                                             // 177 onAbout
    {"actions/startPage", "&Start Page", "", "", Kind::Frame, 0, ""}, // 178 onStartPage
    {"actions/safetyWarning", "Safety &Warning...", "", "warning.png", Kind::Local, 0, ""}, // 179
    {"actions/helpDiagnostics", "&Diagnostics...", "", "diagnostics.png", Kind::Frame, 0,
     "help_diagnostics_"}, // 180 onHelpDiagnostics
    {"actions/checkForUpdate", "Check for &Update", "", "app-update.png", Kind::Frame, 0,
     ""}, // 181 onCheckForUpdate
    {"actions/developer/checkForUpdateTest", "Check for Update (&Test)", "", "app-update.png",
     Kind::Frame, 0, ""}, // 182 onCheckForUpdateTest
    {"actions/updateUseBetaChannel", "Update: Use Beta Channel", "", "", Kind::FrameArgs,
     kCheck | kCheckedIcon, ""}, // 183 onUpdateUseBetaChannel
    {"actions/context/rename", "Rename...", "Ctrl-R", "", Kind::View, 0,
     "object_rename_"}, // 184 onRename
    {"actions/context/floatWindow", "Float / Un-float Window", "", "", Kind::View, 0,
     "object_float_"}, // 185 onFloatWindow
    {"actions/context/screenshot", "Take Screen Shot", "", "camera.png", Kind::View, 0,
     "object_screenshot_"}, // 186 onScreenshot
    {"actions/context/interpolate", "&Interpolate", "I", "", Kind::View, 0,
     "object_interpolate_"}, // 187 onInterpolate
    {"actions/context/interpolateRows", "Interpolate Rows", "X", "", Kind::View, 0,
     "object_interpolate_rows_"}, // 188 onInterpolateRows
    {"actions/context/interpolateCols", "Interpolate Columns", "Y", "", Kind::View, 0,
     "object_interpolate_cols_"}, // 189 onInterpolateCols
    {"actions/context/siteLock", "Toggle Lock on Selected Sites", "", "", Kind::View, 0,
     "object_toggle_site_lock_"}, // 190 onSiteLock
    {"actions/context/siteUnlock", "Unlock all sites", "U", "", Kind::View, 0,
     "object_unlock_all_sites_"}, // 191 onSiteUnlock
    {"actions/context/sortAscending", "Sort Ascending", "", "sort-asc.png", Kind::View, 0,
     "object_sort_ascending_"}, // 192 onSortAscending
    {"actions/context/sortDescending", "Sort Descending", "", "sort-desc.png", Kind::View, 0,
     "object_sort_descending_"}, // 193 onSortDescending
    {"actions/context/sortNone", "Sort None", "", "sort-none.png", Kind::View, 0,
     "object_sort_none_"}, // 194 onSortNone
    {"actions/context/percentChange", "&Percent Change...", "Ctrl-Shift-P", "", Kind::View, 0,
     "object_percent_change_"}, // 195 onPercentChange
    {"actions/context/absoluteChange", "A&bsolute Change...", "Ctrl-Shift-A", "", Kind::View, 0,
     "object_absolute_change_"}, // 196 onAbsoluteChange
    {"actions/context/function", "&Function", "", "calculate.png", Kind::View, 0,
     "object_function_"}, // 197 onFunction
    {"actions/context/smooth", "&Smooth...", "Alt-S", "", Kind::View, 0,
     "object_smooth_"}, // 198 onSmooth
    {"actions/context/copyFill", "Copy &Fill...", "", "", Kind::View, 0,
     "object_copy_fill_"}, // 199 onCopyFill
    {"actions/context/fill", "Sparse &Fill...", "", "", Kind::View, 0,
     "object_fill_"}, // 200 onFill
    {"actions/context/showRawValues", "Show Raw Values", "Ctrl-Shift-R", "", Kind::View, 0,
     "object_show_raw_values_"}, // 201 onShowRawValues
    {"actions/context/setLimits", "&Limits...", "Alt-L", "", Kind::View, 0,
     "object_set_limits_"}, // 202 onSetLimits
    {"actions/context/insert", "Insert", "INS", "insert-row.png", Kind::View, 0,
     "object_insert_"}, // 203 onInsert
    {"actions/context/lockGrid", "Toggle &View Lock", "", "", Kind::View, 0,
     "object_lock_grid_"}, // 204 onLockGrid
    {"actions/context/maptableMenu", "Show Menu on Maps/Tables", "", "", Kind::View, 0,
     "object_maptable_menu_"}, // 205 onMaptableMenu
    {"actions/context/followHard", "Toggle Follow ECU [Hard]", "L", "", Kind::View, 0,
     "object_toggle_follow_hard_"}, // 206 onFollowHard
    {"actions/context/followSoft", "Toggle Follow ECU [Soft]", "", "", Kind::View, 0,
     "object_toggle_follow_soft_"}, // 207 onFollowSoft
    {"actions/context/resetTrails", "Reset Trails", "Alt-T", "", Kind::View, 0,
     "object_reset_trails_"}, // 208 onResetTrails
    {"actions/context/defaultsReset", "Reset to &Defaults", "", "", Kind::View, 0,
     "object_defaults_reset_"}, // 209 onDefaultsReset
    {"actions/context/applyCorrections", "&Apply Correction(s)", "", "corrections.png", Kind::View,
     0, "object_apply_corrections_"}, // 210 onApplyCorrections
    {"actions/context/importLog", "&Import Log", "", "log-channel.png", Kind::View, 0,
     "object_import_log_"}, // 211 onImportLog
    {"actions/context/configureTrails", "&Configure Trails...", "", "", Kind::View, 0,
     "object_configure_trails_"}, // 212 onConfigureTrails
    {"actions/context/selectSiteAtCursor", "Select Site at Cursor", "SPACE", "", Kind::View, 0,
     "object_select_site_at_cursor_"}, // 213 onSelectSiteAtCursor
    {"actions/context/zoomInFine", "Zoom In (fine)", "Z", "", Kind::View, 0,
     "object_zoom_in_fine_"}, // 214 onZoomInFine
    {"actions/context/zoomInCoarse", "Zoom In (coarse)", "SHIFT-Z", "", Kind::View, 0,
     "object_zoom_in_coarse_"}, // 215 onZoomInCoarse
    {"actions/context/zoomOutFine", "Zoom Out (fine)", "A", "", Kind::View, 0,
     "object_zoom_out_fine_"}, // 216 onZoomOutFine
    {"actions/context/zoomOutCoarse", "Zoom Out (coarse)", "SHIFT-A", "", Kind::View, 0,
     "object_zoom_out_coarse_"}, // 217 onZoomOutCoarse
    {"actions/context/rotationMode", "Toggle Rotation Mode...", "", "rotate.png", Kind::View, 0,
     "object_toggle_rotation_mode_"}, // 218 onRotationMode
    {"actions/context/setStateUnchanged", "Set State to Unchanged", "", "", Kind::View, 0,
     "object_set_state_unchanged_"}, // 219 onSetState
    {"actions/context/setStateCalibrated", "Set State to Calibrated", "", "", Kind::View, 0,
     "object_set_state_calibrated_"}, // 220 onSetState
    {"actions/context/setStateChanged", "Set State to Changed", "", "", Kind::View, 0,
     "object_set_state_changed_"}, // 221 onSetState
    {"actions/context/setStateCalculated", "Set State to Calculated", "", "", Kind::View, 0,
     "object_set_state_calculated_"}, // 222 onSetState
    {"actions/context/setStatePasted", "Set State to Pasted", "", "", Kind::View, 0,
     "object_set_state_pasted_"}, // 223 onSetState
    {"actions/context/setStateOptimized", "Set State to Optimized", "", "", Kind::View, 0,
     "object_set_state_optimized_"}, // 224 onSetState
    {"actions/context/selectStateUnchanged", "Select 'Unchanged' sites", "", "", Kind::View, 0,
     "object_select_state_unchanged_"}, // 225 onSelectState
    {"actions/context/selectStateCalibrated", "Select 'Calibrated' sites", "", "", Kind::View, 0,
     "object_select_state_calibrated_"}, // 226 onSelectState
    {"actions/context/selectStateChanged", "Select 'Changed' sites", "", "", Kind::View, 0,
     "object_select_state_changed_"}, // 227 onSelectState
    {"actions/context/selectStateCalculated", "Select 'Calculated' sites", "", "", Kind::View, 0,
     "object_select_state_calculated_"}, // 228 onSelectState
    {"actions/context/selectStatePasted", "Select 'Pasted' sites", "", "", Kind::View, 0,
     "object_select_state_pasted_"}, // 229 onSelectState
    {"actions/context/selectStateOptimized", "Select 'Optimized' sites", "", "", Kind::View, 0,
     "object_select_state_optimized_"}, // 230 onSelectState
    {"actions/context/colourModeDefault", "Default", "", "", Kind::View, kCheck,
     "object_colour_mode_default_"}, // 231 onColourMode
    {"actions/context/colourModeNone", "None", "", "", Kind::View, kCheck,
     "object_colour_mode_none_"}, // 232 onColourMode
    {"actions/context/colourModeState", "State", "", "", Kind::View, kCheck,
     "object_colour_mode_state_"}, // 233 onColourMode
    {"actions/context/colourModeStateText", "State Text", "", "", Kind::View, kCheck,
     "object_colour_mode_state_text_"}, // 234 onColourMode
    {"actions/context/colourModeGradient", "Gradient", "", "", Kind::View, kCheck,
     "object_colour_mode_gradient_"}, // 235 onColourMode
    {"actions/context/colourModeStateAndGradient", "State And Gradient", "", "", Kind::View, kCheck,
     "object_colour_mode_state_and_gradient_"}, // 236 onColourMode
    {"actions/context/fuel/viewRaw", "View default", "", "", Kind::MapView, kCheck,
     ""}, // 237 onFuelViewRaw
    {"actions/context/fuel/viewPulseWidth", "View pulse width \u00a0 \u00a0", "", "", Kind::MapView,
     kCheck, ""}, // 238 onFuelViewPulseWidth
    {"actions/context/fuel/viewDutyCycle", "View duty cycle", "", "", Kind::MapView, kCheck,
     ""}, // 239 onFuelViewDutyCycle
    {"actions/context/fuel/changeInjectors", "Change Injectors/Pressure", "", "", Kind::MapView, 0,
     ""}, // 240 onFuelChangeInjectors
    {"actions/context/fuel/rescale", "Rescale Fuel Map", "", "", Kind::MapView, 0,
     ""}, // 241 onFuelRescale
    {"actions/context/fuel/optimize", "Optimize Fuel Map", "", "", Kind::MapView, 0,
     ""}, // 242 onFuelOptimize
    {"actions/context/fuel/unoptimize", "Un-Optimize Fuel Map", "", "", Kind::MapView, 0,
     ""}, // 243 onFuelUnoptimize
    {"actions/context/configure", "Configure", "", "settings.png", Kind::View, 0,
     ""}, // 244 onConfigure
    {"actions/context/editPalette", "Edit Colour Palette", "", "palette.png", Kind::View, 0,
     ""}, // 245 onEditPalette
    {"actions/context/zoomToSelection", "Zoom to Selection", "", "zoom-in.png", Kind::View, 0,
     ""}, // 246 onZoomToSelection
    {"actions/context/zoomToMainLayer", "Zoom to Main Layer", "", "zoom-in.png", Kind::View, 0,
     ""}, // 247 onZoomToMainLayer
    {"actions/context/zoomToAll", "Zoom to All", "", "zoom-in.png", Kind::View, 0,
     ""}, // 248 onZoomToAll
    {"actions/context/verticalExpandAll", "Vertical Expand All", "V", "vertical-expand.png",
     Kind::View, 0, ""}, // 249 onVerticalExpandAll
    {"actions/context/verticalUnExpandAll", "Un-Expand All", "", "vertical-expand.png", Kind::View,
     0, ""}, // 250 onVerticalUnExpandAll
    {"actions/context/closeLog", "Close Log", "", "close.png", Kind::View, 0, ""}, // 251 onCloseLog
    {"actions/updateEcuFirmware", "U&pdate ECU Firmware...", "", "program-firmware.png",
     Kind::Frame, 0, ""}, // 252 StartReflashProcedure
};

// True only for a name that findImageEntry knows among the png images. The empty test comes first,
// so a row that has "" as its icon is answered without a lookup.
bool carried(const std::string& icon)
{
    return !icon.empty() && gw::findImageEntry("png", icon, 100) != nullptr;
}

// Falls back to a default-built Icon when the row names no picture or an unknown one, so loadIcon
// is called only for a name that has an entry. The name must not be null, because it is converted
// to std::string; the table writes "" where there is no icon.
gw::Icon rowIcon(const char* name)
{
    return carried(name) ? gw::loadIcon(name) : gw::Icon();
}

// Hooks a handler to the action's triggered signal and does nothing more. It neither marks the
// action as bound nor enables it: each caller inserts the action into bound_ itself, and if that
// were forgotten, setEnabled() would keep the command disabled.
void connect(gw::Action& action, const AppActions::Handler& handler)
{
    // The handler is captured by copy, so the registry item or Bindings member it came from may go
    // away once the connection is made.
    action.triggered.connect(
        [handler](bool checked, gw::ActionEventArgs& args) { handler(checked, args); });
}

// Translates the pattern first and puts the number in afterwards, so the ten members of a family
// share one text to translate. "View Tab %0" with n = 3 becomes "View Tab 3" where the text has no
// translation.
korr::String numbered(const char* pattern, int n)
{
    korr::String text = korr::translate(korr::String(pattern));
    text.Replace(L"%0", korr::String::Format(L"%d", n));
    return text;
}

// Every typed id names the row of its text, and every row has one.
constexpr bool typedIdsMatchTheTable()
{
    // A row added to the table or taken from it without a new set of ids changes the size and
    // fails here. The loop below is for changes that leave the size alone.
    if (std::size(kCommands) != cmd::kCount)
        return false;
    // The bound is tested first, so the table is not indexed past its end. The string_view makes
    // this a comparison of text and not of pointers. Swapping two rows keeps the count but fails
    // here, since id.row then leads to the other command's text.
    for (const CommandId& id : cmd::kAll)
        if (id.row >= std::size(kCommands) || std::string_view(kCommands[id.row].id) != id.id())
            return false;
    return true;
}
// Checked while compiling, because find(CommandId) and bindRow() go by position without looking at
// the text. With stale ids they would reach the action or handler of another command.
static_assert(typedIdsMatchTheTable(),
              "app/views/CommandIds.h does not match the table: run scripts/gen-command-ids");

} // namespace

// The span refers to the static table, so it stays valid for the whole run and can be kept. Its
// order is also the order of actions_, so an index into one is an index into the other.
std::span<const CommandRow> commandTable()
{
    return kCommands;
}

// The groups hold typed ids and not actions, so the list does not depend on an AppActions object,
// and a command removed from the ids stops it from compiling. Order counts twice here: that of the
// groups, and that of the ids within a group.
const std::vector<std::vector<CommandId>>& mainToolBarGroups()
{
    // Built by the first call and shared by later ones, so callers can hold on to the returned
    // reference. C++ runs this initialisation once, even if two threads arrive together.
    static const std::vector<std::vector<CommandId>> groups = {
        {cmd::newCalibration, cmd::openCalibrationDropdown, cmd::saveCalibration,
         cmd::saveCalibrationAs, cmd::saveCalibrationNewVersion},
        {cmd::editCut, cmd::editCopy, cmd::editPaste},
        {cmd::undo, cmd::redo},
        {cmd::connect, cmd::disconnect, cmd::sendCalibrationDropdown, cmd::sendCurrentCalibration},
        {cmd::addDropdown, cmd::lock, cmd::layoutHierarchy},
        {cmd::helpDiagnostics},
    };
    return groups;
}

// The order of the steps matters. The rows come first, because the view binding and the default of
// the Add tool look actions up by id. Disabling has to wait for both binding passes, when bound_
// holds the row and view commands; run earlier, it would switch off view commands that are bound a
// moment later. The numbered families are not in actions_, so makeFamilies() settles their enabled
// state itself.
AppActions::AppActions(wxWindow* owner, const Bindings& bindings) : owner_(owner)
{
    // The ticked icon of the checkable commands that show one.
    const gw::Icon checkedIcon = gw::backgroundIcon(rowIcon("tick.png"), 1);
    // Going through the table in order is what makes actions_[i] the action of row i, which
    // find(CommandId) relies on. Skipping a row here would shift the ones after it.
    for (const CommandRow& row : kCommands) {
        gw::Action& action = add(row);
        bindRow(row, action, bindings);
        // An empty topic leaves the action's help topic untouched. The test reads the first
        // character, so this column must hold "" and not a null pointer when there is no topic.
        if (*row.helpTopic)
            action.setHelpTopic(korr::String::fromUtf8(row.helpTopic));
        // The flags are tested independently, so a row can pass several tests.
        // actions/extendedLimitsMode has kCheck | kCheckedIcon and passes the first two,
        // actions/lock has kCheck alone and passes the first, and actions/addDropdown has
        // kDropDown and passes the last.
        if (row.flags & kCheck)
            action.setCheckable();
        if (row.flags & kCheckedIcon)
            action.setCheckedIcon(checkedIcon);
        if (row.flags & kDropDown)
            action.setDropDown();
    }
    // The view commands go to the active view.
    bindViewCommands(
        [this](std::string_view id) -> gw::Action* {
            // bindViewCommands gets its actions through this lookup, and being asked for counts as
            // being bound: the action enters bound_, the loop below leaves it enabled and
            // bindHandler() will refuse it. An id that is not in the table gives null and records
            // nothing.
            gw::Action* action = find(id);
            if (action)
                bound_.insert(action);
            return action;
        },
        bindings.viewFinder);
    // The rest without handler wait for theirs.
    for (const auto& action : actions_)
        if (!bound_.count(action.get()))
            action->setEnabled(false);
    // Gives the Add tool its first icon, label and target. Both actions have to exist by now;
    // before the row loop the two lookups would give null and the call would quietly do nothing.
    setAddDropdownDefault(find(cmd::addMapGraph));
    makeFamilies(bindings);
}

// The table's actions are owned by actions_ and the families are members, so they all end with
// this object. Pointers obtained from find() or firstCommandForShortcut() must not be used after
// that.
AppActions::~AppActions() = default;

// Creates the action of one row and files it in three places: actions_ owns it by position, ids_
// holds the id text at the same position, and map_ leads from the text to the action. The three
// have to grow together. The returned reference survives later growth of actions_, because the
// vector moves the unique_ptr and not the action it points to.
gw::Action& AppActions::add(const CommandRow& row)
{
    auto action = std::make_unique<gw::Action>();
    const korr::HelpIdData& help = korr::defineHelpId(row.id);
    korr::String title = help.title;
    // A title from the help data wins, and the table's label is only the fallback. With a help
    // title the row's label and shortcut columns are both passed over, so changing them in the
    // table has no effect on such a command.
    if (title.empty()) {
        title = korr::String::fromUtf8(row.label);
        // The tab is the wxWidgets convention for separating a menu label from its accelerator:
        // "&Undo" and "Ctrl-Z" become "&Undo\tCtrl-Z". A row without a shortcut gets no tab.
        if (*row.shortcut)
            title += korr::String("\t") + korr::String(row.shortcut);
    }
    action->set(owner_, title, help.status, rowIcon(row.icon));
    prepareCommand(*action, row.id, {});
    // Taken before the move below, which leaves the unique_ptr empty. This raw pointer is what
    // map_ and the caller work with.
    gw::Action* raw = action.get();
    actions_.push_back(std::move(action));
    ids_.emplace_back(row.id);
    // A repeated id would overwrite the entry: lookup by text would then give the later action,
    // while lookup by row would still reach both.
    map_[row.id] = raw;
    return *raw;
}

// Connects the handler that the registry holds for this row, if there is one, and keeps its
// enabling condition for updateEnabled(). The kinds Frame, FrameArgs, Mediator and Local are
// treated alike. Without a registry or an item the action stays unbound, and the constructor
// disables it later unless something else binds it first.
void AppActions::bindRow(const CommandRow& row, gw::Action& action, const Bindings& bindings)
{
    switch (row.kind) {
    case CommandKind::Frame:
    case CommandKind::FrameArgs:
    case CommandKind::Mediator:
    case CommandKind::Local:
        // The row must be a reference into kCommands and not a copy, because the subtraction turns
        // its address into its index. For actions/openCalibrationDropdown, the third row, that is
        // 2, and kAll[2] has to be its typed id. So kAll must list the ids in table order.
        if (const CommandRegistry::Item* item =
                bindings.commands ? bindings.commands->find(cmd::kAll[&row - kCommands])
                                  : nullptr) {
            connect(action, item->handler);
            bound_.insert(&action);
            // Only a command that has a condition gets a rule. One without is not visited by
            // updateEnabled() and keeps the state it was last given.
            if (item->enabledWhen)
                rules_.emplace_back(&action, item->enabledWhen);
        }
        break;
    // These rows are left to the bindViewCommands step of the constructor. The kinds are spelled
    // out and there is no default case, so a compiler that warns about unhandled enumerators can
    // point here when a CommandKind is added.
    case CommandKind::View:
    case CommandKind::MapView:
        break;
    }
}

// Sets up ten recent-file, ten view-tab and ten tab-group actions, which live in arrays of their
// own. They have no row and no text id, so find() does not reach them, but those with a handler do
// enter bound_, and isBound() and setEnabled() work on them as on the others.
void AppActions::makeFamilies(const Bindings& bindings)
{
    for (int i = 0; i < 10; ++i) {
        const int n = i + 1;
        // The key for the nth member. n = 1 gives '1' and n = 9 gives '9'; for n = 10 the
        // remainder is 0, so the tenth member sits on the 0 key.
        const int digit = '0' + n % 10;
        gw::Action& recent = recentFiles_[std::size_t(i)];
        // Recent files start without any text. updateRecentFiles() supplies the labels later and
        // may call it again whenever the list changes.
        recent.set(owner_, korr::String(), korr::String(), gw::Icon());
        // The recent files count from 0, which matches the positions taken by list.fileAt(), while
        // tabs and groups below count from 1. A handler that reads the user data has to allow for
        // this: the first recent file carries 0, the first tab 1.
        recent.setUserData(i);
        gw::Action& tab = viewTabs_[std::size_t(i)];
        tab.set(owner_, numbered("View Tab %0", n), korr::String(), gw::Icon());
        tab.setShortcut(wxACCEL_CTRL, digit);
        tab.setHelpTopic(numbered("view_tab_%0", n));
        tab.setUserData(n);
        gw::Action& group = viewTabGroups_[std::size_t(i)];
        group.set(owner_, numbered("View Tab Group %0", n), korr::String(), gw::Icon());
        // Groups use the same digits as the tabs with Shift added, which keeps the two families
        // apart: the third tab is on Ctrl-3 and the third group on Ctrl-Shift-3.
        group.setShortcut(wxACCEL_CTRL | wxACCEL_SHIFT, digit);
        group.setHelpTopic(numbered("layout_view_tabgroup_%0", n));
        group.setUserData(n);
        // Pairs each of the three actions of this round with its family's handler, so that one
        // loop can treat them alike. The handlers are held by pointer, which avoids copying them
        // just to see if they are set.
        const std::pair<gw::Action*, const Handler*> families[] = {
            {&recent, &bindings.recentFile},
            {&tab, &bindings.viewTab},
            {&group, &bindings.viewTabGroup}};
        for (const auto& [action, handler] : families) {
            // One handler serves all ten members of its family, and the user data set above
            // differs from member to member. If the handler is missing the actions are still made
            // but disabled, so firstCommandForShortcut() can return one that does nothing.
            if (*handler) {
                connect(*action, *handler);
                bound_.insert(action);
            } else {
                action->setEnabled(false);
            }
        }
    }
}

// Takes the list and the folder from the settings and leaves the work to the overload below. The
// folder goes along as a function, so it is asked for only when the list turns out to be empty.
// Capturing settings by reference is enough, because the function is called, if at all, before the
// overload returns.
int AppActions::updateRecentFiles(korr::UserSettings& settings)
{
    // Asking the settings for the list reads its file again.
    return updateRecentFiles(settings.recentFiles(),
                             [&settings] { return settings.calibrationsFolder(); });
}

// Writes the first ten paths of the list into the labels of the recent-file actions and returns
// how many were used, from 0 to 10. Only labels change: handlers and enabled state stay as
// makeFamilies() left them, so hiding the unused entries is up to the caller, who can go by the
// returned number.
int AppActions::updateRecentFiles(korr::RecentFileList& list,
                                  const std::function<korr::String()>& calibrationsFolder)
{
    // The demos are offered only when the list is empty, so they never mix with files already in
    // it. Without a folder function the list simply stays empty.
    if (list.count() == 0 && calibrationsFolder)
        seedRecentFilesWithDemos(list, calibrationsFolder());
    // Counted after the seeding, so demos added a moment ago appear in this same call. The limit
    // is the number of actions: a list of 13 gives 10, a list of 4 gives 4.
    const int n = std::min(list.count(), 10);
    for (int k = 0; k < 10; ++k) {
        // Positions past the end get an empty path and with it an empty label, which clears what a
        // longer list left behind. With n = 4, positions 4 to 9 are cleared and fileAt() is not
        // called for them.
        const korr::String path = k < n ? list.fileAt(k) : korr::String();
        // The label counts from 1 although k counts from 0, and the & makes the digit after it the
        // menu mnemonic. For k = 0 and the path /cal/a.cal the text is "&1 /cal/a.cal".
        recentFiles_[std::size_t(k)].setLabel(
            path.empty() ? korr::String() : korr::String("&%1 %2").arg(k + 1).arg(path));
    }
    return n;
}

namespace {

// "demo.*.cal" without regard to case (ASCII letters only).
bool isDemoCalibrationName(std::string_view name)
{
    constexpr std::string_view head = "demo.";
    constexpr std::string_view tail = ".cal";
    // The shortest name let through has nine characters. Without this test "demo.cal", with eight,
    // would pass by using its one dot for both head and tail. For a name shorter than the tail,
    // the subtraction in the last substr would wrap round and substr would throw.
    if (name.size() < head.size() + tail.size())
        return false;
    // With both end iterators given, std::equal answers false for texts of different length and
    // does not run past the shorter one.
    const auto same = [](std::string_view a, std::string_view b) {
        return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
            // std::tolower is defined only for EOF and for values that fit an unsigned char. The
            // bytes of non-ASCII characters can be negative in a plain char, hence the casts.
            return std::tolower(static_cast<unsigned char>(x)) ==
                   std::tolower(static_cast<unsigned char>(y));
        });
    };
    // "DEMO.Turbo.CAL" passes both tests, "mydemo.a.cal" fails at the head and "demo.a.cal.bak" at
    // the tail.
    return same(name.substr(0, head.size()), head) &&
           same(name.substr(name.size() - tail.size()), tail);
}

} // namespace

// Fills the list from the "demo" subfolder of the calibrations folder and saves it. When the
// folder is missing, cannot be read or has no matching file, the list is neither changed nor
// saved. Nothing here checks that the list is empty; updateRecentFiles() does that before it
// calls.
void seedRecentFilesWithDemos(korr::RecentFileList& list, const korr::String& calibrationsFolder)
{
    namespace fs = std::filesystem;
    // An empty folder would leave just the relative path "demo", and the search would run in
    // whatever the current directory happens to be.
    if (calibrationsFolder.empty())
        return;
    const fs::path folder = fs::path(calibrationsFolder.toUtf8()) / "demo";
    std::vector<fs::path> files;
    std::error_code error;
    // The error_code forms report a failure instead of throwing. A missing folder sets error at
    // once and the body never runs; a failure while advancing ends the loop and keeps the files
    // found so far. Entries of the folder itself are visited, but not those of its subfolders.
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        // Kept apart from error, so that an entry whose type cannot be read is skipped without
        // ending the whole loop.
        std::error_code typeError;
        // The type is tested first, so a folder with a fitting name is left out. Passing native()
        // as a narrow string relies on a platform whose paths are made of char, as on Linux.
        if (it->is_regular_file(typeError) && isDemoCalibrationName(it->path().filename().native()))
            files.push_back(it->path());
    }
    // Leaving here also skips save(), so a folder without demos causes no write, and the next
    // update with an empty list looks again.
    if (files.empty())
        return;
    // A directory iterator promises no particular order. Sorting makes the files enter the list in
    // the same sequence on each run and file system.
    std::sort(files.begin(), files.end());
    // Listing a file is not opening it: the last-opened file stays.
    const korr::String lastFile = list.lastFile();
    for (const fs::path& file : files)
        list.add(korr::String::fromUtf8(file.native()));
    // Those named "DEMO.<something>.cal" go to the top.
    for (const fs::path& file : files) {
        // Two calls to stem() take off two extensions: "DEMO.Turbo.cal" becomes "DEMO.Turbo" and
        // then "DEMO". A name with one more dot keeps a part, as "demo.a.b.cal" ends up as
        // "demo.a".
        const std::string stem = file.stem().stem().native();
        // Unlike isDemoCalibrationName(), this comparison minds the case: "DEMO.x.cal" is added a
        // second time, "demo.x.cal" is not. The size test has to come first, because size() - 4
        // would wrap round for a shorter stem.
        if (stem.size() >= 4 && stem.compare(stem.size() - 4, 4, "DEMO") == 0)
            list.add(korr::String::fromUtf8(file.native()));
    }
    // Has to follow the last add() and precede save(), so that the list is saved with the earlier
    // value in place.
    list.setLastFile(lastFile);
    list.save();
}

// Lookup by the text of the id, such as "actions/undo"; an id without a row gives null. The caller
// gets a borrowed pointer, since actions_ keeps the ownership.
gw::Action* AppActions::find(std::string_view id) const
{
    const auto found = map_.find(id);
    return found == map_.end() ? nullptr : found->second;
}

// Goes straight to the position without a search, which works because the constructor added the
// actions in row order and the static_assert ties the typed ids to the rows. The bound also covers
// a lookup made while the table is still being filled: a row not yet added gives null.
gw::Action* AppActions::find(CommandId id) const
{
    return id.row < actions_.size() ? actions_[id.row].get() : nullptr;
}

// Tells if the action has a handler, not if it can be used now: a bound command may well be
// disabled by its rule. Null counts as unbound, so the result of find() can be passed in directly.
bool AppActions::isBound(const gw::Action* command) const
{
    return command && bound_.count(command) > 0;
}

// Gives a handler to a command that was left without one and enables it. It returns false and
// changes nothing for an unknown id, an empty handler or a command that is already bound, so a
// second call for the same id cannot connect another handler.
bool AppActions::bindHandler(std::string_view id, Handler handler)
{
    gw::Action* action = find(id);
    if (!action || !handler || isBound(action))
        return false;
    connect(*action, handler);
    bound_.insert(action);
    // Takes back the disabling done by the constructor. No rule is stored for a command bound this
    // way, so updateEnabled() will not change its state, and a caller who wants it to vary has to
    // use setEnabled().
    action->setEnabled(true);
    return true;
}

// The gate for enabling by request or by rule. Asking to enable a command without a handler turns
// into disabling it, as true combined with an unbound command gives false. Null is ignored. The
// method can be const because it changes the action it points to and no member of this object.
void AppActions::setEnabled(gw::Action* command, bool enabled) const
{
    if (!command)
        return;
    const bool on = enabled && isBound(command);
    // updateEnabled() may ask for the same state over and over, so the action is called only when
    // its state really changes.
    if (command->isEnabled() != on)
        command->setEnabled(on);
}

// Asks the stored conditions again and passes the answers through setEnabled(). The conditions are
// called without a test for empty ones, which holds because bindRow() stores only those that are
// set. Each condition runs on every call, so it should be cheap.
void AppActions::updateEnabled() const
{
    for (const auto& [command, enabledWhen] : rules_)
        setEnabled(command, enabledWhen());
}

// Follows the pattern of setEnabled(): null is ignored and an unchanged state causes no call. It
// does not consult bound_, so a command without a handler can be ticked as well.
void AppActions::setChecked(gw::Action* command, bool checked)
{
    if (command && command->isChecked() != checked)
        command->setChecked(checked);
}

// Makes the Add tool stand for another command. Icon and label are copied as they are now, so a
// later change to the command does not show until this is called again. If either action is
// missing, the tool keeps what it had.
void AppActions::setAddDropdownDefault(gw::Action* command)
{
    gw::Action* tool = find(cmd::addDropdown);
    if (!command || !tool)
        return;
    tool->setIcon(command->icon());
    tool->setLabel(command->label());
    // This is the link back to the command: addDropdownCommand() looks for the action with this
    // id(). It is the Action's own id and not the text id of the table, so other code must not
    // store something else in this tool's user data.
    tool->setUserData(command->id());
}

// The counterpart of setAddDropdownDefault(): finds the command that the Add tool currently stands
// for. Null means that the tool is missing or that no action has the stored id.
gw::Action* AppActions::addDropdownCommand() const
{
    gw::Action* tool = find(cmd::addDropdown);
    if (!tool)
        return nullptr;
    // Only the table's actions are searched, so a member of the numbered families set as the
    // default would not be found again.
    for (const auto& action : actions_)
        if (action->id() == tool->userData())
            return action.get();
    return nullptr;
}

// Finds the action that has exactly this shortcut. When several share one, the table comes before
// the families and the lower row before the higher, so the order of kCommands decides. Bound and
// enabled state play no part, and a caller who wants to run the result has to check them.
gw::Action* AppActions::firstCommandForShortcut(int modifiers, int keyCode) const
{
    const auto carries = [&](const gw::Action& action) {
        // The flags must be equal, not merely contain the modifiers asked for. That way
        // Ctrl-Shift-3 leads to the third tab group and does not stop at the third tab, which has
        // Ctrl-3.
        return action.shortcut().GetKeyCode() == keyCode &&
               action.shortcut().GetFlags() == modifiers;
    };
    for (const auto& action : actions_)
        if (carries(*action))
            return action.get();
    // The method is const, so the arrays yield const actions and the cast is needed to return
    // them. The loop above needs none, because a const unique_ptr still gives access to a
    // non-const object.
    for (auto* family : {&recentFiles_, &viewTabs_, &viewTabGroups_})
        for (const gw::Action& action : *family)
            if (carries(action))
                return const_cast<gw::Action*>(&action);
    return nullptr;
}

// Puts a command on the tool bar and returns false, with the bar unchanged, when the id has no
// action or the action has no icon to show. Realize() is not called here, and wxAuiToolBar needs
// it once its tools have been added.
bool AppActions::addToolBarTool(CommandId id, wxAuiToolBar& toolBar)
{
    gw::Action* action = find(id);
    if (!action || action->icon().isEmpty())
        return false;
    action->addToAuiToolBar(toolBar);
    return true;
}

// Loads the user's shortcuts into a temporary model and applies them only after the loading has
// succeeded. False means that the model reported nothing loaded or that reading threw; only the
// second case is logged. True means that the commands have been updated.
bool AppActions::applyUserActions()
{
    ActionGroupModel model(*this);
    // The try covers loading alone, so an exception thrown by apply() goes on to the caller.
    try {
        if (!model.loadUserActions())
            return false;
    } catch (const std::exception& error) {
        // Reading touched only the model: the commands keep their shortcuts.
        korr::logging::logError("The user's shortcuts were not read from ",
                                ActionGroupModel::userActionsPath().toUtf8(), ": ", error.what());
        return false;
    }
    // The first step that touches the commands. The refresh has to come after it, so that it works
    // with the new shortcuts and not with the previous ones.
    model.apply();
    gw::ActionHandler::refreshAll();
    return true;
}

} // namespace txcore
