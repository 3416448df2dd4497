korr_fuzzer(zip_reader DEPS core_foundation)
