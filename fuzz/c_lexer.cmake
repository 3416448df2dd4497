korr_fuzzer(c_lexer DEPS core_foundation)
