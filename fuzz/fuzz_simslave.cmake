zrv_add_fuzzer(fuzz_simslave SOURCES fuzz_simslave.cpp LIBS zrv_sim_core)
