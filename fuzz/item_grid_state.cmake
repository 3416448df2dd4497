korr_fuzzer(item_grid_state DEPS app_editors app_workspace_grids app_calmodel gui_widgets
    ecu_model core_foundation_archivexml app_simulator)
