# Imported targets for the Debian packages the engine links against.
find_package(PkgConfig REQUIRED)
find_package(Threads REQUIRED)

pkg_check_modules(LUAJIT REQUIRED IMPORTED_TARGET luajit)
find_package(SQLite3 REQUIRED)

# LuaSocket's pkg-config files pull in plain Lua 5.1; link its static archives directly instead.
find_library(LUASOCKET_CORE_LIB NAMES liblua5.1-socket.a REQUIRED)
find_library(LUASOCKET_MIME_LIB NAMES liblua5.1-mime.a REQUIRED)
add_library(zr_luasocket INTERFACE)
target_link_libraries(zr_luasocket INTERFACE ${LUASOCKET_CORE_LIB} ${LUASOCKET_MIME_LIB} PkgConfig::LUAJIT)
