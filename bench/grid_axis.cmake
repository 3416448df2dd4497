korr_benchmark(grid_axis DEPS gui_grids_axes)
