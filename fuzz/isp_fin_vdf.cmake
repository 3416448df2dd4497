korr_fuzzer(isp_fin_vdf DEPS app_file_operations core_foundation_base)
# The wizard's library brings the toolkit's, whose objects carry no type
# information in this build, so this program's copies check no virtual
# pointers.
target_compile_options(fuzz_isp_fin_vdf PRIVATE -fno-sanitize=vptr)
