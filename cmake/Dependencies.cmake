# Third-party libraries, each as an imported target.
find_package(PkgConfig REQUIRED)
pkg_check_modules(LUA51 REQUIRED IMPORTED_TARGET lua5.1)
pkg_check_modules(VORBISFILE REQUIRED IMPORTED_TARGET vorbisfile)
pkg_check_modules(SDL2 REQUIRED IMPORTED_TARGET sdl2)
pkg_check_modules(AVFORMAT REQUIRED IMPORTED_TARGET libavformat)
pkg_check_modules(AVCODEC REQUIRED IMPORTED_TARGET libavcodec)
pkg_check_modules(SWSCALE REQUIRED IMPORTED_TARGET libswscale)
pkg_check_modules(AVUTIL REQUIRED IMPORTED_TARGET libavutil)
pkg_check_modules(OPENGL REQUIRED IMPORTED_TARGET opengl)
pkg_check_modules(BULLET REQUIRED IMPORTED_TARGET bullet)
find_package(ZLIB REQUIRED)
find_package(PNG REQUIRED)
find_package(JPEG REQUIRED)
find_package(Threads REQUIRED)
find_package(Boost REQUIRED)
find_package(GTest REQUIRED)

set(QM_LUABIND_LIB "${QM_DEPS_DIR}/luabind/lib/libluabind.a")
if(NOT EXISTS "${QM_LUABIND_LIB}")
  message(FATAL_ERROR "luabind for Lua 5.1 is missing: run scripts/setup")
endif()
add_library(qm_luabind STATIC IMPORTED GLOBAL)
set_target_properties(qm_luabind PROPERTIES IMPORTED_LOCATION "${QM_LUABIND_LIB}")
target_include_directories(qm_luabind SYSTEM INTERFACE "${QM_DEPS_DIR}/luabind/include")
target_link_libraries(qm_luabind INTERFACE PkgConfig::LUA51 Boost::boost)
# luabind still includes <boost/bind.hpp>, which announces its global _1.._9 placeholders
# on every include unless asked to keep them; only luabind's users need the define.
target_compile_definitions(qm_luabind INTERFACE BOOST_BIND_GLOBAL_PLACEHOLDERS)
if(QM_SANITIZE OR QM_FUZZ)
  # luabind keeps its 16-byte-aligned instance records in Lua 5.1 userdata, which is
  # only 8-byte aligned; the records hold nothing that needs more than 8.
  target_compile_options(qm_luabind INTERFACE -fno-sanitize=alignment)
endif()

# libsquish (DXT compression): Debian's pkg-config file names an empty prefix, so look it up directly.
find_path(SQUISH_INCLUDE_DIR squish.h REQUIRED)
find_library(SQUISH_LIBRARY squish REQUIRED)
add_library(qm_squish INTERFACE IMPORTED GLOBAL)
target_include_directories(qm_squish INTERFACE "${SQUISH_INCLUDE_DIR}")
target_link_libraries(qm_squish INTERFACE "${SQUISH_LIBRARY}")
