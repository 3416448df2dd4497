korr_fuzzer(math_lexer DEPS app_ports)
