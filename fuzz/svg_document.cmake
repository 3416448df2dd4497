korr_fuzzer(svg_document DEPS gui_graphics)
