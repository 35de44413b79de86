# Helpers that keep the per-folder layout uniform.

set_property(GLOBAL PROPERTY QT_ENGINE_LIBS "")

# The target name of a folder: "render/gl" becomes "render_gl".
function(qt_folder_target_name folder out)
  string(REPLACE "/" "_" name "${folder}")
  set(${out} ${name} PARENT_SCOPE)
endfunction()

# qt_folder(name): every .cpp in the folder (not its subfolders) except tests, main.cpp and
# *_bench.cpp becomes the OBJECT library qt_<name>; a subfolder such as "render/gl" is its own
# library qt_render_gl.
function(qt_folder folder)
  qt_folder_target_name(${folder} name)
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${folder}/*.cpp)
  list(FILTER sources EXCLUDE REGEX "(_test|/main)\\.cpp$")
  add_library(qt_${name} OBJECT ${sources})
  target_include_directories(qt_${name} PUBLIC ${CMAKE_SOURCE_DIR})
  get_property(libs GLOBAL PROPERTY QT_ENGINE_LIBS)
  if(libs)
    target_link_libraries(qt_${name} PUBLIC ${libs})
  endif()
  set_property(GLOBAL APPEND PROPERTY QT_ENGINE_LIBS qt_${name})
endfunction()

# Links every engine object library into an executable or shared library.
function(qt_link_engine target)
  get_property(libs GLOBAL PROPERTY QT_ENGINE_LIBS)
  target_link_libraries(${target} PRIVATE ${libs})
endfunction()

# qt_folder_tests(name): <name>/*_test.cpp become the test program <name>_tests ("render/gl"
# gives render_gl_tests).
function(qt_folder_tests folder)
  qt_folder_target_name(${folder} name)
  file(GLOB tests CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${folder}/*_test.cpp)
  if(NOT tests)
    return()
  endif()
  add_executable(${name}_tests ${tests})
  qt_link_engine(${name}_tests)
  target_link_libraries(${name}_tests PRIVATE GTest::gtest GTest::gmock GTest::gtest_main)
  gtest_discover_tests(${name}_tests DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60
                       PROPERTIES TIMEOUT 300 ENVIRONMENT "${QT_TEST_ENVIRONMENT}")
endfunction()
