korr_fuzzer(colour_scheme DEPS app_settings_windows app_settings core_foundation_archive
    core_foundation_ui)
