korr_fuzzer(tab_buttons DEPS app_frame core_foundation_archivexml core_runtime_files gui_graphics)
# The frame's library brings the script engine's, which binds shared_ptr's
# release to the first copy exported (this program's); the engine's objects
# carry no type information, so this program's copies check no virtual pointers.
target_compile_options(fuzz_tab_buttons PRIVATE -fno-sanitize=vptr)
