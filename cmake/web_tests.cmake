# Tests of the browser page in the native build: its portable parts (key
# mapping, URL options) with GoogleTest, and the whole page in headless
# Chromium against the native run (tests/web/web_page_test.py, skipped,
# saying so, where Chromium or emscripten's page is missing; make test
# builds the page first when emscripten is there).
set(LUMENF_WEB_BUILD ${CMAKE_SOURCE_DIR}/build-web CACHE PATH "The browser build (make web)")

# The pacer runs against a fake page (page_bridge_fake.cpp) instead of the
# browser's.
add_executable(lumenf_web_tests ${CMAKE_SOURCE_DIR}/host/web/dom_keys_test.cpp
               ${CMAKE_SOURCE_DIR}/host/web/page_options_test.cpp
               ${CMAKE_SOURCE_DIR}/host/web/web_pacer_test.cpp
               ${CMAKE_SOURCE_DIR}/host/web/dom_keys.cpp
               ${CMAKE_SOURCE_DIR}/host/web/page_options.cpp
               ${CMAKE_SOURCE_DIR}/host/web/web_pacer.cpp
               ${CMAKE_SOURCE_DIR}/host/web/page_bridge_fake.cpp)
target_link_libraries(lumenf_web_tests PRIVATE lumenf_host GTest::gtest_main)
gtest_discover_tests(lumenf_web_tests DISCOVERY_TIMEOUT 60)

find_package(Python3 COMPONENTS Interpreter)
if(Python3_Interpreter_FOUND)
  add_test(NAME web_page_in_chromium
           COMMAND ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/tests/web/web_page_test.py
                   --native ${CMAKE_BINARY_DIR} --web ${LUMENF_WEB_BUILD}
                   --out ${CMAKE_BINARY_DIR}/web-test)
  # Chromium and a whole deterministic run: alone, so the figures it prints
  # are not skewed by the other tests.
  set_tests_properties(web_page_in_chromium PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 1200
                       RUN_SERIAL TRUE)
endif()
