korr_fuzzer(command_line DEPS core_runtime)
