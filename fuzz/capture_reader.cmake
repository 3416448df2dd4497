korr_fuzzer(capture_reader DEPS core_runtime)
