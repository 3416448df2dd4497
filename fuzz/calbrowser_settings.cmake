korr_fuzzer(calbrowser_settings DEPS app_calibration_tools app_settings core_foundation_base)
# The browser's library brings the script engine's, which binds shared_ptr's
# release to the first copy exported (this program's); the engine's objects
# carry no type information, so this program's copies check no virtual pointers.
target_compile_options(fuzz_calbrowser_settings PRIVATE -fno-sanitize=vptr)
