korr_benchmark(chart_paint DEPS gui_controls korr_wx_gui)
