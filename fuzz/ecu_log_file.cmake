korr_fuzzer(ecu_log_file DEPS ecu_logfiles)
