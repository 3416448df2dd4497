# A frame of the 3D map graph (32 x 32 and 128 x 128 maps at 1024 x 768)
# beside Cairo filling the same sorted, coloured triangles (Cairo is this
# benchmark's baseline only; without libcairo2-dev the benchmark is left out).
pkg_check_modules(BENCH_CAIRO QUIET IMPORTED_TARGET cairo)
if(BENCH_CAIRO_FOUND)
    korr_benchmark(map_renderer DEPS app_graphs PkgConfig::BENCH_CAIRO)
else()
    message(STATUS "bench_map_renderer left out: no cairo")
endif()
