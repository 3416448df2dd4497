korr_fuzzer(layout_browser_state DEPS app_frame core_foundation_base)
# The frame's library brings the script engine's, which binds shared_ptr's
# release to the first copy exported (this program's); the engine's objects
# carry no type information, so this program's copies check no virtual pointers.
target_compile_options(fuzz_layout_browser_state PRIVATE -fno-sanitize=vptr)
