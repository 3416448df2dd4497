korr_fuzzer(log_notes DEPS analysis_logs)
