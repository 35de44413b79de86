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
  list(FILTER sources EXCLUDE REGEX "(_test|_testing|/main)\\.cpp$")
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

# qt_test_support(folders...): every test helper (*_testing.cpp) of the folders becomes the static
# library qt_test_support, which every test program links, so that any test may use any helper.
function(qt_test_support)
  set(helpers "")
  foreach(folder IN LISTS ARGN)
    file(GLOB found CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${folder}/*_testing.cpp)
    list(APPEND helpers ${found})
  endforeach()
  add_library(qt_test_support STATIC ${helpers})
  target_include_directories(qt_test_support PUBLIC ${CMAKE_SOURCE_DIR})
  target_link_libraries(qt_test_support PUBLIC qt_tools GTest::gtest GTest::gmock)
  get_property(libs GLOBAL PROPERTY QT_ENGINE_LIBS)
  target_link_libraries(qt_test_support PUBLIC ${libs})
  target_compile_definitions(qt_test_support PUBLIC
    QT_BUILT_DATA_DIR="${CMAKE_BINARY_DIR}/data" QT_CONTENT_DIR="${CMAKE_SOURCE_DIR}/content"
    QT_GOLDEN_OUT="${CMAKE_BINARY_DIR}/golden-diff")
endfunction()

# qt_folder_tests(name): <name>/*_test.cpp become the test program <name>_tests ("render/gl"
# gives render_gl_tests). Tests see the test helpers, the content builder (fixtures come from its
# writers), the built data tree, the content sources and the folder's golden images.
function(qt_folder_tests folder)
  qt_folder_target_name(${folder} name)
  file(GLOB tests CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${folder}/*_test.cpp)
  if(NOT tests)
    return()
  endif()
  add_executable(${name}_tests ${tests})
  qt_link_engine(${name}_tests)
  target_link_libraries(${name}_tests PRIVATE qt_test_support qt_tools GTest::gtest GTest::gmock GTest::gtest_main)
  target_compile_definitions(${name}_tests PRIVATE QT_GOLDEN_DIR="${CMAKE_SOURCE_DIR}/${folder}/golden")
  add_dependencies(${name}_tests content)
  gtest_discover_tests(${name}_tests DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60
                       PROPERTIES TIMEOUT 300 ENVIRONMENT "${QT_TEST_ENVIRONMENT}")
endfunction()
