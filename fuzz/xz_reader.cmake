korr_fuzzer(xz_reader DEPS core_runtime)
