korr_fuzzer(math_lexer DEPS gui_controls)
