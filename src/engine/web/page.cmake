# The game as a web page (emscripten): WebGL2, Web Audio, IndexedDB, fetch. One wasm program of the engine's
# non-desktop layers, the game, the app's wiring, this backend and the desktop's renderer (its GL code runs on
# WebGL2 as it stands). What the browser does itself (MP3 decoding, web loads, text) replaces our libraries.
set(src ${CMAKE_SOURCE_DIR}/src)
set(page_out ${CMAKE_BINARY_DIR}/page)

# Header-only Debian libraries, seen through a folder of their own (the rest of /usr/include is the host's).
set(host_headers ${CMAKE_BINARY_DIR}/host-headers)
file(MAKE_DIRECTORY ${host_headers})
foreach(lib nlohmann glm CLI stb fmt)
  if(NOT IS_SYMLINK ${host_headers}/${lib})
    file(CREATE_LINK /usr/include/${lib} ${host_headers}/${lib} SYMBOLIC)
  endif()
endforeach()

set(folders engine/core engine/tween engine/physics engine/audio engine/platform engine/io engine/render engine/ui
            engine/simulated engine/headless engine/web common sdk data ball ingame_ui menu gameplay shell scenes)
set(sources)
foreach(folder ${folders})
  file(GLOB_RECURSE found CONFIGURE_DEPENDS ${src}/${folder}/*.cpp)
  list(APPEND sources ${found})
endforeach()
# What the page does its own way (engine/web has its versions): threads, libmpg123, libcurl, the JNI bridge.
list(FILTER sources EXCLUDE REGEX "/engine/platform/jni_|/engine/audio/mp3_stream\\.cpp$|/engine/io/asset_loader\\.cpp$|/engine/simulated/callback_thread\\.cpp$")
# The app's wiring without the command line.
list(APPEND sources ${src}/app/game_app.cpp ${src}/app/autoplayer.cpp ${src}/app/autoplayer_menu.cpp
                    ${src}/app/sync_meter.cpp ${src}/app/web/page_main.cpp)
# The desktop's renderer, on WebGL2.
foreach(f renderer gl_program mesh_library texture viewport text_store)
  list(APPEND sources ${src}/engine/desktop/${f}.cpp)
endforeach()

add_executable(tumbleroo ${sources})
set_target_properties(tumbleroo PROPERTIES OUTPUT_NAME tumbleroo SUFFIX ".js" RUNTIME_OUTPUT_DIRECTORY ${page_out})
target_include_directories(tumbleroo PRIVATE ${src} ${src}/engine/web/compat)
target_include_directories(tumbleroo SYSTEM PRIVATE ${host_headers} ${host_headers}/stb)
target_compile_definitions(tumbleroo PRIVATE GLM_FORCE_XYZW_ONLY FMT_HEADER_ONLY TUMBLEROO_ASSETS_DIR="/assets"
                           TUMBLEROO_WEB=1)
target_compile_options(tumbleroo PRIVATE -Os -fexceptions -Wall -Wextra -Werror -Wno-missing-field-initializers
                       -Wno-deprecated-experimental-coroutine -Wno-unused-command-line-argument
                       # The page's versions of the loader and the services thread leave some members unused.
                       -Wno-unused-private-field)
# The catalogue, pictures, sounds and settings come with the page; each song's audio and beat map are fetched
# when the menu previews or plays it.
set(preload)
foreach(part catalogue pictures sounds services.json)
  list(APPEND preload "SHELL:--preload-file ${CMAKE_SOURCE_DIR}/assets/${part}@/assets/${part}")
endforeach()
target_link_options(tumbleroo PRIVATE -Os -fexceptions -sUSE_WEBGL2=1 -sMIN_WEBGL_VERSION=2 -sMAX_WEBGL_VERSION=2
                    -sALLOW_MEMORY_GROWTH=1 -sENVIRONMENT=web -sEXIT_RUNTIME=0 -lidbfs.js
                    -sEXPORTED_RUNTIME_METHODS=[ccall] -sEXPORTED_FUNCTIONS=[_main,_malloc,_free]
                    --js-library ${src}/engine/web/page_library.js ${preload})
configure_file(${src}/engine/web/index.html ${page_out}/index.html COPYONLY)
# The songs beside the page, fetched from there: a copy, so the folder can go to any static web host as it is.
add_custom_command(TARGET tumbleroo POST_BUILD
                   COMMAND ${CMAKE_COMMAND} -E copy_directory ${CMAKE_SOURCE_DIR}/assets/songs ${page_out}/assets/songs)
# The browser's side is linked in: a change to it links the page again.
set_property(TARGET tumbleroo APPEND PROPERTY LINK_DEPENDS ${src}/engine/web/page_library.js)
