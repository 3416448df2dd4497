korr_fuzzer(formula_lexer DEPS core_foundation)
