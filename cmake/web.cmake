# The browser build: `emcmake cmake -S . -B build-web` (make web). Compiles
# the machine, the programs and the app with emcc into build-web/lumenf.js
# and lumenf.wasm beside the page (index.html). Files that the native build
# generates with its own tools (the text font, the credits part's data, the
# game folder and the logo preview) are taken from that build; libxmp is
# compiled here from Debian's source package (tools/setup-web.sh unpacks it
# into build-web/libxmp-src). Nothing is downloaded.
set(LUMENF_NATIVE_BUILD ${CMAKE_SOURCE_DIR}/build CACHE PATH
    "The native build whose generated files the page uses")
set(LUMENF_LIBXMP_SOURCE ${CMAKE_BINARY_DIR}/libxmp-src CACHE PATH
    "libxmp's Debian source tree (apt-get source libxmp)")
# Optimised without debug information: the download stays small.
set(CMAKE_BUILD_TYPE Release)

foreach(f ${LUMENF_NATIVE_BUILD}/pc/generated/pc/vga/vga_font.inc
          ${LUMENF_NATIVE_BUILD}/credits/generated/credits/credits_data.inc
          ${LUMENF_NATIVE_BUILD}/game/lumenf.exe)
  if(NOT EXISTS ${f})
    message(FATAL_ERROR "${f} is missing: the page is built from the native build's "
                        "generated files; build it first (make build)")
  endif()
endforeach()
if(NOT EXISTS ${LUMENF_LIBXMP_SOURCE}/include/xmp.h)
  message(FATAL_ERROR "libxmp's source is missing in ${LUMENF_LIBXMP_SOURCE}: "
                      "run tools/setup-web.sh ${CMAKE_BINARY_DIR} (make web does)")
endif()

enable_language(C)
add_subdirectory(${CMAKE_SOURCE_DIR}/host/web ${CMAKE_BINARY_DIR}/host-web)
