korr_benchmark(tab_bar DEPS gui_windows gui_widgets korr_wx_gui)
