# haunt_library(NAME folder DEPS ...): a static library of every .cpp in one folder.
function(haunt_library name folder)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${folder}/*.cpp)
  if(sources)
    add_library(${name} STATIC ${sources})
    target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
    target_link_libraries(${name} PUBLIC ${ARG_DEPS})
  else()
    # A layer with no sources yet (headers only, or not written).
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${PROJECT_SOURCE_DIR})
    target_link_libraries(${name} INTERFACE ${ARG_DEPS})
  endif()
endfunction()

# haunt_test(NAME folder [OPENS_WINDOW] DEPS ...): one GoogleTest program of every .cpp in one
# tests folder. OPENS_WINDOW: it opens windows or GL contexts, whose drivers keep memory to the
# end of the process, so the leak sanitizer stays off for it.
function(haunt_test name folder)
  cmake_parse_arguments(ARG "OPENS_WINDOW" "" "DEPS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${folder}/*.cpp)
  add_executable(${name} ${sources} ${PROJECT_SOURCE_DIR}/tests/support/lsan_suppressions.cpp)
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} GTest::gtest_main)
  target_compile_definitions(${name} PRIVATE HAUNT_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
  set(properties ENVIRONMENT "HAUNT_SOURCE_DIR=${PROJECT_SOURCE_DIR}")
  if(ARG_OPENS_WINDOW)
    # Alone: real-time window play under a crowd of sanitized tests can starve its frames.
    list(APPEND properties ENVIRONMENT_MODIFICATION "ASAN_OPTIONS=set:detect_leaks=0" RUN_SERIAL TRUE)
  endif()
  include(GoogleTest)
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES ${properties})
endfunction()
