korr_fuzzer(byte_pack DEPS core_foundation)
