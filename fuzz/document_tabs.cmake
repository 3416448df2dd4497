korr_fuzzer(document_tabs DEPS app_frame core_foundation_archivexml gui_graphics)
# The panel's library brings the script engine's, which binds shared_ptr's
# release to the first copy exported (this program's); the engine's objects
# carry no type information, so this program's copies check no virtual pointers.
target_compile_options(fuzz_document_tabs PRIVATE -fno-sanitize=vptr)
