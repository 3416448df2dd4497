korr_benchmark(table_graph DEPS app_graphs app_calmodel app_calmodel_testsupport
    ecu_model_testsupport ecu_transactions korr_wx_gui)
