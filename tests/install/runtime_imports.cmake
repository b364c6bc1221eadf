# Fails when PROGRAM loads the C++ runtime. The program needs nothing of it, so that starting it
# costs no more than loading SDL and the C library: the shared libraries an ELF program names
# (NEEDED) and the DLLs a Windows one imports (DLL Name) may hold neither libstdc++ nor libgcc_s.
# usage: cmake -DOBJDUMP=TOOL -DPROGRAM=FILE -P runtime_imports.cmake
execute_process(COMMAND ${OBJDUMP} -p ${PROGRAM} OUTPUT_VARIABLE headers RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "${OBJDUMP} -p ${PROGRAM} failed")
endif()
string(REGEX MATCHALL "(NEEDED|DLL Name:)[ \t]+[^\n]+" entries "${headers}")
if(NOT entries)
  message(FATAL_ERROR "${PROGRAM} names no shared library at all: not the program expected")
endif()
foreach(entry IN LISTS entries)
  string(REGEX REPLACE "[ \t]+" " " entry "${entry}")
  message(STATUS "${entry}")
  if(entry MATCHES "libstdc\\+\\+|libgcc_s")
    message(FATAL_ERROR "${PROGRAM} loads the C++ runtime: ${entry}")
  endif()
endforeach()
