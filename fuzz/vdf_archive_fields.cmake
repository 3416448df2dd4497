korr_fuzzer(vdf_archive_fields DEPS ecu_model)
