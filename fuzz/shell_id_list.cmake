korr_fuzzer(shell_id_list DEPS core_runtime)
