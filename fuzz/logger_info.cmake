korr_fuzzer(logger_info DEPS analysis_logger)
