korr_fuzzer(dock_layout DEPS app_docking_components core_foundation_archivexml
    app_docking_components_testsupport)
# Documents come with the docking windows library.
target_link_libraries(fuzz_dock_layout PRIVATE app_docking)
target_link_libraries(fuzz_dock_layout PRIVATE app_views)
# The tabs views' pages are the frame's work pages.
target_link_libraries(fuzz_dock_layout PRIVATE app_workspace)
# The session's view catalogue read from the same text.
target_link_libraries(fuzz_dock_layout PRIVATE app_view_catalogue ecu_model_testsupport)
