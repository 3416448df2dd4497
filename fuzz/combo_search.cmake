korr_fuzzer(combo_search DEPS gui_controls korr_wx_gui)
