korr_fuzzer(aspect_open_rows DEPS app_calibration_tools ecu_calibration)
# The dialogs' library brings the script engine's, which binds shared_ptr's
# release to the first copy exported (this program's); the engine's objects
# carry no type information, so this program's copies check no virtual pointers.
target_compile_options(fuzz_aspect_open_rows PRIVATE -fno-sanitize=vptr)
