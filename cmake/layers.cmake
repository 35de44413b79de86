# The engine's folders from the bottom up, each followed by the folders its files may include
# besides its own. A folder never includes one that comes after it, so the tree reads as layers:
# the operating system, the foundation, resources and scenes, the graphics device and its
# backends, shaders, draw commands, textures, materials, the render system, then the subsystems
# that draw through it, and the application on top. Tests (`*_test.cpp`) and test helpers
# (`*_testing.h`, `*_testing.cpp`) may include anything; the check in check_layers.cmake holds the
# rest to this table, and each folder becomes one OBJECT library in this order.
set(QT_LAYERS
  "platform:"
  "foundation: platform"
  "resource: foundation platform"
  "scene: resource foundation platform"
  "input: foundation platform"
  "render/device: foundation"
  "render/null: render/device foundation"
  "render/gl: render/device foundation platform"
  "render/shaders: render/device resource foundation"
  "render/commands: render/shaders render/device foundation"
  "render/textures: render/commands render/device resource foundation"
  "render/materials: render/textures render/shaders render/commands render/device resource foundation"
  "render: render/materials render/textures render/commands render/shaders render/gl render/null render/device scene resource foundation platform"
  "filter: render render/materials render/textures render/commands render/shaders render/device scene resource foundation"
  "model: render render/materials render/textures render/commands render/shaders render/device scene resource foundation"
  "sound: scene resource foundation platform"
  "ui: render render/materials render/textures render/commands render/shaders render/device input scene resource foundation platform"
  "capture: sound render render/textures render/commands render/shaders render/device scene resource foundation platform"
  "harness:"
  "app: harness capture ui sound model filter render render/materials render/textures render/commands render/shaders render/gl render/null render/device input scene resource foundation platform"
  "tools: capture ui sound model render render/materials render/textures render/commands render/shaders render/gl render/device scene resource foundation platform"
)

# qt_layer_split(<entry> <folder-var> <deps-var>): one table entry into its folder and the list
# of folders it may include.
function(qt_layer_split entry folder_var deps_var)
  string(FIND "${entry}" ":" colon)
  string(SUBSTRING "${entry}" 0 ${colon} folder)
  math(EXPR rest "${colon} + 1")
  string(SUBSTRING "${entry}" ${rest} -1 deps)
  string(STRIP "${deps}" deps)
  if(deps)
    string(REPLACE " " ";" deps "${deps}")
  endif()
  set(${folder_var} ${folder} PARENT_SCOPE)
  set(${deps_var} "${deps}" PARENT_SCOPE)
endfunction()
