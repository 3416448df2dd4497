korr_fuzzer(axis_ticks DEPS gui_controls korr_wx_gui)
