# Every library comes from a Debian package; nothing is vendored or downloaded.
find_package(PkgConfig REQUIRED)
find_package(Bullet REQUIRED)
find_package(glm REQUIRED)
find_package(nlohmann_json REQUIRED)
find_package(SQLite3 REQUIRED)
find_package(SDL2 REQUIRED CONFIG)
find_package(SDL2_ttf REQUIRED CONFIG)
find_package(GTest REQUIRED)
find_package(benchmark REQUIRED)
find_package(Threads REQUIRED)
pkg_check_modules(EPOXY REQUIRED IMPORTED_TARGET epoxy)
pkg_check_modules(STB REQUIRED IMPORTED_TARGET stb)
pkg_check_modules(OSMESA IMPORTED_TARGET osmesa)

add_library(haunt_bullet INTERFACE)
target_include_directories(haunt_bullet SYSTEM INTERFACE ${BULLET_INCLUDE_DIRS})
target_link_libraries(haunt_bullet INTERFACE ${BULLET_LIBRARIES})

# Recast/Detour ships neither a CMake config nor a .pc file.
find_path(RECAST_INCLUDE_DIR Recast.h PATH_SUFFIXES recastnavigation REQUIRED)
foreach(lib Recast Detour DetourCrowd)
  find_library(RECAST_${lib}_LIBRARY ${lib} REQUIRED)
endforeach()
add_library(haunt_recast INTERFACE)
target_include_directories(haunt_recast SYSTEM INTERFACE ${RECAST_INCLUDE_DIR})
target_link_libraries(haunt_recast INTERFACE
  ${RECAST_DetourCrowd_LIBRARY} ${RECAST_Detour_LIBRARY} ${RECAST_Recast_LIBRARY})
