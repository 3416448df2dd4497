korr_fuzzer(user_objects DEPS app_calmodel)
