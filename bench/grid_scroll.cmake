korr_benchmark(grid_scroll DEPS gui_grids gui_widgets korr_wx_gui)
