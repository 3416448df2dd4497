korr_fuzzer(settings_file DEPS core_foundation)
