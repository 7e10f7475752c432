# quillex_module(NAME [SHARED] SOURCES ... [DEPS ...])
#   One module: a library whose public headers live in include/ beside its sources.
function(quillex_module name)
  cmake_parse_arguments(ARG "SHARED" "" "SOURCES;DEPS;PRIVATE_DEPS" ${ARGN})
  if(ARG_SHARED)
    add_library(${name} SHARED ${ARG_SOURCES})
  else()
    add_library(${name} STATIC ${ARG_SOURCES})
    set_target_properties(${name} PROPERTIES POSITION_INDEPENDENT_CODE ON)
  endif()
  target_include_directories(${name} PUBLIC ${CMAKE_CURRENT_SOURCE_DIR}/include
                                     PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/src)
  target_link_libraries(${name} PUBLIC ${ARG_DEPS} PRIVATE ${ARG_PRIVATE_DEPS})
endfunction()

# quillex_tests(NAME SOURCES ... DEPS ...)
#   The module's unit tests: one GoogleTest program, each test registered with ctest.
function(quillex_tests name)
  if(NOT QUILLEX_TESTS)
    return()
  endif()
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} GTest::gtest GTest::gmock GTest::gtest_main)
  target_compile_definitions(${name} PRIVATE QUILLEX_TESTDATA="${PROJECT_SOURCE_DIR}/testdata")
  # A test that hangs fails after five minutes instead of holding the run.
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 300)
endfunction()

# quillex_version_record(TARGET MAJOR.MINOR.BUILD.REVISION)
#   Embeds the version record that the file version functions read (system/version.h).
function(quillex_version_record target version)
  string(REPLACE "." ";" parts "${version}")
  list(LENGTH parts count)
  if(NOT count EQUAL 4)
    message(FATAL_ERROR "quillex_version_record needs MAJOR.MINOR.BUILD.REVISION, not ${version}")
  endif()
  list(JOIN parts ", " arguments)
  set(source "${CMAKE_CURRENT_BINARY_DIR}/${target}_version_record.cpp")
  file(CONFIGURE OUTPUT "${source}" CONTENT "#include \"system/version.h\"\nQUILLEX_VERSION_RECORD(${arguments});\n")
  target_sources(${target} PRIVATE "${source}")
  target_include_directories(${target} PRIVATE "${PROJECT_SOURCE_DIR}/platform/system/include"
                                               "${PROJECT_SOURCE_DIR}/platform/base/include")
endfunction()

# quillex_resources(TARGET SCRIPT)
#   Compiles the module's resource script with quillex_rc into a source of the target, which then
#   carries its resources: FindResource and the loaders find them through the module's handle
#   (system/resource.h). Headers the script includes are looked for beside it. A static library's
#   table is kept by every program that links the library and counts as the program's.
function(quillex_resources target script)
  get_filename_component(script "${script}" ABSOLUTE)
  set(output "${CMAKE_CURRENT_BINARY_DIR}/${target}_resources.cpp")
  string(MAKE_C_IDENTIFIER "quillex_resources_${target}" symbol)
  add_custom_command(OUTPUT "${output}"
    COMMAND quillex_rc "${script}" "${output}" ${symbol} --depfile "${output}.d"
    DEPENDS quillex_rc "${script}"
    DEPFILE "${output}.d"
    COMMENT "Compiling resource script ${script}"
    VERBATIM)
  target_sources(${target} PRIVATE "${output}")
  target_link_libraries(${target} PRIVATE quillex_system)
  get_target_property(type ${target} TYPE)
  if(type STREQUAL "STATIC_LIBRARY")
    target_link_options(${target} INTERFACE "LINKER:--undefined=${symbol}")
  endif()
endfunction()
