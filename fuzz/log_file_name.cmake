korr_fuzzer(log_file_name DEPS app_logging)
