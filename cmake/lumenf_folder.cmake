# One library per folder. Sources are found by name so that adding a file
# needs no edit here:
#   *.cpp         the folder's library
#   *_test.cpp    GoogleTest cases, one test executable per folder
#   *_bench.cpp   Google Benchmark programs, one executable per folder
#   *_fuzz.cpp    libFuzzer targets, one executable each (LUMENF_FUZZ=ON)
#   *_main.cpp    entry points of executables, added by the folder itself
function(lumenf_folder name)
  cmake_parse_arguments(ARG "" "" "DEPS;TEST_DEPS" ${ARGN})
  file(GLOB_RECURSE all CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  set(lib_sources "")
  set(test_sources "")
  set(bench_sources "")
  set(fuzz_sources "")
  # A subfolder with a CMakeLists.txt of its own builds itself (host/web
  # is compiled with emcc, apart from the native build).
  file(GLOB_RECURSE own_lists ${CMAKE_CURRENT_SOURCE_DIR}/*/CMakeLists.txt)
  foreach(l ${own_lists})
    get_filename_component(d ${l} DIRECTORY)
    list(FILTER all EXCLUDE REGEX "^${d}/")
  endforeach()
  foreach(f ${all})
    if(f MATCHES "_test\\.cpp$")
      list(APPEND test_sources ${f})
    elseif(f MATCHES "_bench\\.cpp$")
      list(APPEND bench_sources ${f})
    elseif(f MATCHES "_main\\.cpp$")
      # entry points of executables, listed by the folder itself
    elseif(f MATCHES "_fuzz\\.cpp$")
      list(APPEND fuzz_sources ${f})
    else()
      list(APPEND lib_sources ${f})
    endif()
  endforeach()
  if(lib_sources)
    add_library(${name} STATIC ${lib_sources})
    target_link_libraries(${name} PUBLIC ${ARG_DEPS})
  else()
    add_library(${name} INTERFACE)
    target_link_libraries(${name} INTERFACE ${ARG_DEPS})
  endif()
  if(test_sources)
    add_executable(${name}_tests ${test_sources})
    target_link_libraries(${name}_tests PRIVATE ${name} ${ARG_TEST_DEPS} GTest::gtest_main GTest::gmock)
    # Both variables reach every test through `cmake -E env` (a test
    # property list would split at the ";" and keep only the first).
    set_target_properties(${name}_tests PROPERTIES CROSSCOMPILING_EMULATOR
      "${CMAKE_COMMAND};-E;env;LUMENF_SOURCE_DIR=${CMAKE_SOURCE_DIR};LUMENF_BUILD_DIR=${CMAKE_BINARY_DIR}")
    gtest_discover_tests(${name}_tests
      WORKING_DIRECTORY ${CMAKE_BINARY_DIR}
      DISCOVERY_TIMEOUT 60)
  endif()
  if(bench_sources)
    add_executable(${name}_bench ${bench_sources})
    target_link_libraries(${name}_bench PRIVATE ${name} ${ARG_TEST_DEPS} benchmark::benchmark_main)
  endif()
  if(LUMENF_FUZZ)
    foreach(f ${fuzz_sources})
      get_filename_component(stem ${f} NAME_WE)
      add_executable(${stem} ${f})
      target_compile_options(${stem} PRIVATE -fsanitize=fuzzer,address)
      target_link_options(${stem} PRIVATE -fsanitize=fuzzer,address)
      target_link_libraries(${stem} PRIVATE ${name})
    endforeach()
  endif()
endfunction()
