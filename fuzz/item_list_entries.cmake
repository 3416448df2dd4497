korr_fuzzer(item_list_entries DEPS app_item_lists app_workspace_grids app_calmodel
    core_foundation_archivexml)
