zrv_add_fuzzer(fuzz_paramfile SOURCES fuzz_paramfile.cpp LIBS zrv_device)
