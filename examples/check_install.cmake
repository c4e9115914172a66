# Installs the build into a fresh prefix, then builds and runs a program
# against it the two ways the README shows: a CMake project with
# find_package(zylr), and a compiler line from pkg-config with an rpath.
set(work ${BUILD}/install-check)
file(REMOVE_RECURSE ${work})
function(run)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "${ARGN} failed:\n${out}")
  endif()
endfunction()
run(${CMAKE_COMMAND} --install ${BUILD} --prefix ${work}/prefix)
file(COPY ${SOURCE}/examples/consumer/CMakeLists.txt DESTINATION ${work}/app)
configure_file(${SOURCE}/examples/sh.c ${work}/app/main.c COPYONLY)
run(${CMAKE_COMMAND} -S ${work}/app -B ${work}/app/build -DCMAKE_C_COMPILER=${CC}
    -DCMAKE_PREFIX_PATH=${work}/prefix)
run(${CMAKE_COMMAND} --build ${work}/app/build)
run(${work}/app/build/app)
if(PKG_CONFIG)
  set(ENV{PKG_CONFIG_PATH} ${work}/prefix/lib/pkgconfig)
  execute_process(COMMAND ${PKG_CONFIG} --cflags --libs zylr OUTPUT_VARIABLE flags
                  OUTPUT_STRIP_TRAILING_WHITESPACE)
  execute_process(COMMAND ${PKG_CONFIG} --variable=libdir zylr OUTPUT_VARIABLE libdir
                  OUTPUT_STRIP_TRAILING_WHITESPACE)
  separate_arguments(flags UNIX_COMMAND "${flags}")
  run(${CC} ${work}/app/main.c ${flags} -Wl,-rpath,${libdir} -lm -o ${work}/app/app_pc)
  run(${work}/app/app_pc)
endif()
