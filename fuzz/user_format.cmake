korr_fuzzer(user_format DEPS analysis_logs)
