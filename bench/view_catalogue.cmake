korr_benchmark(view_catalogue DEPS app_view_catalogue app_views ecu_model_testsupport
    core_models_model)
