# The peer, wxPropertyGrid, is linked by this benchmark only.
find_library(KORR_WX_PROPGRID_LIBRARY NAMES wx_gtk3u_propgrid-3.2 REQUIRED)
korr_benchmark(property_grid DEPS gui_windows gui_grids gui_widgets core_models_properties
    core_models_proxies core_models_model korr_wx_gui ${KORR_WX_PROPGRID_LIBRARY})
