korr_fuzzer(calscanner_settings DEPS app_file_operations core_foundation_base)
# The scanner's library brings the toolkit's, whose objects carry no type
# information in this build, so this program's copies check no virtual
# pointers.
target_compile_options(fuzz_calscanner_settings PRIVATE -fno-sanitize=vptr)
