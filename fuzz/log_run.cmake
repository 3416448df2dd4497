korr_fuzzer(log_run DEPS analysis_logger)
