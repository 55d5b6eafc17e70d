# Programs the build runs, found rather than named by their path.
#
# The asset generator and the Python tests need an interpreter with PIL and numpy (Debian's
# python3-pil and python3-numpy): the first python3 on the PATH that imports both, which need
# not be the first python3 there.
function(busride_python_with_pil_numpy ok candidate)
  execute_process(COMMAND "${candidate}" -c "import PIL.Image, numpy"
    RESULT_VARIABLE status OUTPUT_QUIET ERROR_QUIET)
  if(NOT status EQUAL 0)
    set(${ok} FALSE PARENT_SCOPE)
  endif()
endfunction()
find_program(BUSRIDE_PYTHON NAMES python3 VALIDATOR busride_python_with_pil_numpy
  NO_CMAKE_FIND_ROOT_PATH)
if(NOT BUSRIDE_PYTHON)
  message(FATAL_ERROR "no python3 on the PATH imports PIL and numpy "
    "(apt-get install python3-pil python3-numpy)")
endif()
set(Python3_EXECUTABLE "${BUSRIDE_PYTHON}")
find_package(Python3 3.9 REQUIRED COMPONENTS Interpreter)
