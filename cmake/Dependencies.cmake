# Every outside library of the native build, looked up once for the whole tree. A version
# is stated where the code calls something newer than the library's first releases; the
# comment names the newest call it needs.
find_package(PkgConfig REQUIRED)
pkg_check_modules(SDL2 REQUIRED IMPORTED_TARGET sdl2>=2.24)                # SDL_ResetHint
pkg_check_modules(SDL2_IMAGE REQUIRED IMPORTED_TARGET SDL2_image>=2.0.2)   # IMG_SaveJPG
pkg_check_modules(SDL2_TTF REQUIRED IMPORTED_TARGET SDL2_ttf>=2.0.18)      # TTF_GlyphMetrics32
pkg_check_modules(SDL2_MIXER REQUIRED IMPORTED_TARGET SDL2_mixer>=2.6)     # Mix_MusicDuration
pkg_check_modules(CURL REQUIRED IMPORTED_TARGET libcurl>=7.85)             # CURLOPT_PROTOCOLS_STR
pkg_check_modules(SQLITE3 REQUIRED IMPORTED_TARGET sqlite3>=3.20)          # sqlite3_prepare_v3
pkg_check_modules(PUGIXML REQUIRED IMPORTED_TARGET pugixml)
pkg_check_modules(MINIZIP REQUIRED IMPORTED_TARGET minizip)
pkg_check_modules(RAPIDJSON REQUIRED IMPORTED_TARGET RapidJSON)
pkg_check_modules(HTTPLIB REQUIRED IMPORTED_TARGET cpp-httplib)  # the server and the tests' peers
pkg_check_modules(BROTLIENC REQUIRED IMPORTED_TARGET libbrotlienc)  # the server's static files
pkg_check_modules(ZLIB REQUIRED IMPORTED_TARGET zlib)
find_package(Threads REQUIRED)
find_package(GTest REQUIRED)
find_package(benchmark QUIET)

# The JDK of the JNI bridge and its tests: the javac on the PATH (or the one JAVA_HOME names),
# and the headers and JVM of that same JDK, so the test classes run on the JVM that built them.
find_package(Java 11 QUIET COMPONENTS Development)
if(Java_JAVAC_EXECUTABLE AND NOT JAVA_HOME AND NOT DEFINED ENV{JAVA_HOME})
  file(REAL_PATH "${Java_JAVAC_EXECUTABLE}" _javac)
  cmake_path(GET _javac PARENT_PATH _jdk_bin)
  cmake_path(GET _jdk_bin PARENT_PATH JAVA_HOME)
endif()
if(Java_JAVAC_EXECUTABLE)
  find_package(JNI QUIET COMPONENTS JVM)
endif()
