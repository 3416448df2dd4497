korr_fuzzer(vdf_reader DEPS ecu_model)
