korr_fuzzer(keymode_setup DEPS app_preferences core_foundation_archivexml core_foundation_base korr_wx_gui)
# The preferences library brings the script engine's (see calbrowser_settings).
target_compile_options(fuzz_keymode_setup PRIVATE -fno-sanitize=vptr)
