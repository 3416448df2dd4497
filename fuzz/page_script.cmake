korr_fuzzer(page_script DEPS app_workspace_script app_workspace app_views app_views_testsupport
    app_docking_components core_foundation_archivexml core_runtime_settings_testsupport
    app_scripting_testsupport korr_v8
    # Last: the engine's library after the others in the search order.
    app_scripting)
# The page's libraries bring the script engine's, whose objects carry no type
# information: this program's copies check no virtual pointers.
target_compile_options(fuzz_page_script PRIVATE -fno-sanitize=vptr)
