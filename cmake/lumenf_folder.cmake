# One library per folder. Sources are found by name so that adding a file
# needs no edit here:
#   *.cpp         the folder's library
#   *_test.cpp    GoogleTest cases, one test executable per folder, label
#                 `unit` (the fast developer loop: ctest -L unit)
#   *_testing.cpp fixtures and rigs the tests share (no tests of their own):
#                 compiled into every test executable of the folder
#   *_bench.cpp   Google Benchmark programs, one executable per folder
#   *_fuzz.cpp    libFuzzer targets, one executable each (LUMENF_FUZZ=ON); in
#                 the normal build each is also replayed on generated inputs
#                 as a test with the label `fuzz`
#   *_main.cpp    entry points of executables, added by the folder itself
#
# lumenf_folder(NAME [DEPS libs...] [TEST_DEPS libs...] [SHOW_TESTS files...]
#               [SHARED_FIXTURES group=filter...])
#   DEPS        what the library links (and whose headers it may include)
#   TEST_DEPS   what the tests and benchmarks link besides the library
#   SHOW_TESTS  *_test.cpp files of whole-show runs (slow): a second test
#               executable NAME_show_tests with the label `show`
#   SHARED_FIXTURES  unit tests that share a costly fixture (a gtest filter
#               such as `Suite.*:Other.Case`) run as one ctest test named
#               `group`, in one process, so that the fixture is built once
#               (ctest runs every other case in a process of its own)
#
# Include paths are per target: a library sees the headers of its own folder
# and of the libraries it links, through build/include/<folder>/<folder>, a
# link to the source folder. An include of a folder the target does not link
# fails to compile; tests/layering_test.cpp checks the order of the layers.
function(lumenf_folder name)
  cmake_parse_arguments(ARG "" "" "DEPS;TEST_DEPS;SHOW_TESTS;SHARED_FIXTURES" ${ARGN})
  get_filename_component(folder ${CMAKE_CURRENT_SOURCE_DIR} NAME)
  set(include_root ${CMAKE_BINARY_DIR}/include/${folder})
  if(NOT EXISTS ${include_root}/${folder})
    file(MAKE_DIRECTORY ${include_root})
    file(CREATE_LINK ${CMAKE_CURRENT_SOURCE_DIR} ${include_root}/${folder} SYMBOLIC)
  endif()
  set(show_sources "")
  foreach(f ${ARG_SHOW_TESTS})
    list(APPEND show_sources ${CMAKE_CURRENT_SOURCE_DIR}/${f})
  endforeach()

  file(GLOB_RECURSE all CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  set(lib_sources "")
  set(test_sources "")
  set(bench_sources "")
  set(fuzz_sources "")
  set(testing_sources "")
  # A subfolder with a CMakeLists.txt of its own builds itself (host/web
  # is compiled with emcc, apart from the native build).
  file(GLOB_RECURSE own_lists ${CMAKE_CURRENT_SOURCE_DIR}/*/CMakeLists.txt)
  foreach(l ${own_lists})
    get_filename_component(d ${l} DIRECTORY)
    list(FILTER all EXCLUDE REGEX "^${d}/")
  endforeach()
  foreach(f ${all})
    if(f MATCHES "_testing\\.cpp$")
      list(APPEND testing_sources ${f})
    elseif(f MATCHES "_test\\.cpp$")
      if(NOT f IN_LIST show_sources)
        list(APPEND test_sources ${f})
      endif()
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
    target_include_directories(${name} PUBLIC ${include_root})
  else()
    add_library(${name} INTERFACE)
    target_link_libraries(${name} INTERFACE ${ARG_DEPS})
    target_include_directories(${name} INTERFACE ${include_root})
  endif()
  if(test_sources)
    lumenf_test_executable(${name}_tests unit "${test_sources};${testing_sources}"
                           "${ARG_SHARED_FIXTURES}" ${name}
                           ${ARG_TEST_DEPS})
  endif()
  if(show_sources)
    lumenf_test_executable(${name}_show_tests show "${show_sources};${testing_sources}" "" ${name}
                           ${ARG_TEST_DEPS})
  endif()
  if(bench_sources)
    add_executable(${name}_bench ${bench_sources})
    target_link_libraries(${name}_bench PRIVATE ${name} ${ARG_TEST_DEPS} benchmark::benchmark_main)
  endif()
  foreach(f ${fuzz_sources})
    get_filename_component(stem ${f} NAME_WE)
    if(LUMENF_FUZZ)
      add_executable(${stem} ${f})
      target_compile_options(${stem} PRIVATE -fsanitize=fuzzer,address)
      target_link_options(${stem} PRIVATE -fsanitize=fuzzer,address)
      target_link_libraries(${stem} PRIVATE ${name})
    elseif(NOT LUMENF_FUZZ_ONLY)
      # The same entry point, replayed on inputs from a fixed seed: it keeps
      # the fuzz targets building and catches the plainest faults in ctest.
      add_executable(${stem}_replay ${f} ${CMAKE_SOURCE_DIR}/cmake/fuzz_replay.cpp)
      target_link_libraries(${stem}_replay PRIVATE ${name})
      add_test(NAME ${stem} COMMAND ${stem}_replay)
      set_tests_properties(${stem} PROPERTIES LABELS fuzz TIMEOUT 300)
    endif()
  endforeach()
endfunction()

# A GoogleTest executable whose tests carry `label`; `groups` is a list of
# group=filter, each run as one test (see SHARED_FIXTURES above).
function(lumenf_test_executable target label sources groups)
  add_executable(${target} ${sources})
  target_link_libraries(${target} PRIVATE ${ARGN} GTest::gtest_main GTest::gmock)
  # Both variables reach every test through `cmake -E env` (a test
  # property list would split at the ";" and keep only the first).
  set_target_properties(${target} PROPERTIES CROSSCOMPILING_EMULATOR
    "${CMAKE_COMMAND};-E;env;LUMENF_SOURCE_DIR=${CMAKE_SOURCE_DIR};LUMENF_BUILD_DIR=${CMAKE_BINARY_DIR}")
  set(grouped "")
  foreach(g ${groups})
    string(FIND "${g}" "=" at)
    string(SUBSTRING "${g}" 0 ${at} group)
    math(EXPR at "${at} + 1")
    string(SUBSTRING "${g}" ${at} -1 filter)
    # add_test runs a target through its CROSSCOMPILING_EMULATOR as well.
    add_test(NAME ${group} COMMAND ${target} --gtest_filter=${filter}
             WORKING_DIRECTORY ${CMAKE_BINARY_DIR})
    set_tests_properties(${group} PROPERTIES LABELS ${label})
    if(grouped)
      string(APPEND grouped ":")
    endif()
    string(APPEND grouped "${filter}")
  endforeach()
  set(discovery "")
  if(grouped)
    set(discovery TEST_FILTER "-${grouped}")
  endif()
  gtest_discover_tests(${target}
    WORKING_DIRECTORY ${CMAKE_BINARY_DIR}
    DISCOVERY_TIMEOUT 60
    ${discovery}
    PROPERTIES LABELS ${label})
endfunction()
