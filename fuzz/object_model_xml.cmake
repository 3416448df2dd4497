korr_fuzzer(object_model_xml DEPS app_calmodel)
