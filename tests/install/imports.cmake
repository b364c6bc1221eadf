# SPDX-License-Identifier: Zlib
# Names every function PROGRAM imports, with what it is there for, and fails on any other, saying
# which: the program calls SDL through the facade and, of the C library, formatted output, exit,
# calloc and free; the rest is what the toolchain's start-up code needs. It loads no library but
# SDL and the C library: not the C++ runtime, which would cost its start for nothing.
# HARDENED: the program was built with Debian's hardening flags (debian/rules), which put fortified
# checking versions in place of some C library calls and add the stack protector's.
# usage: cmake -DOBJDUMP=TOOL -DPROGRAM=FILE [-DSANITIZED=ON] [-DHARDENED=ON] -P imports.cmake
cmake_policy(VERSION 3.16)

# allow(FROM WHY NAME...): the program may import each NAME from FROM, a DLL's name in lower case
# or "elf" for an ELF program, whose imports name no library.
macro(allow from why)
  foreach(name ${ARGN})
    list(APPEND allowed_${from} ${name})
    set(why_${from}_${name} "${why}")
  endforeach()
endmacro()

# SDL_OutOfMemory() is SDL_Error(SDL_ENOMEM).
set(facade SDL_Init SDL_Quit SDL_CreateWindow SDL_DestroyWindow SDL_CreateRenderer
  SDL_DestroyRenderer SDL_SetRenderDrawColor SDL_RenderClear SDL_RenderCopy SDL_RenderPresent
  SDL_CreateTexture SDL_UpdateTexture SDL_DestroyTexture SDL_PollEvent SDL_Delay SDL_GetError
  SDL_Error)
set(calls printf exit calloc free)

# glibc: crt1.o's entry calls __libc_start_main; crti.o and crtbegin.o name the profiler's hook,
# the transactional memory library's clone tables and, in a position-independent executable,
# __cxa_finalize, each weak: used where it is there, needed nowhere.
allow(elf "the facade's call" ${facade})
allow(elf "the program's call" ${calls})
allow(elf "the start-up code's" __libc_start_main __gmon_start__ _ITM_registerTMCloneTable
  _ITM_deregisterTMCloneTable __cxa_finalize)
# What glibc's start-up code of one architecture alone names, by the format objdump gives the ELF
# program: on arm64 and 32-bit ARM, crt1.o and Scrt1.o call abort should __libc_start_main ever
# return.
set(startup_elf64-littleaarch64 abort)
set(startup_elf32-littlearm abort)
# What one architecture's ABI has every object name: on 32-bit ARM each C++ function's entry in the
# unwind table (.ARM.exidx) names the personality routine of its compact form, __aeabi_unwind_cpp_pr0
# for short unwinding and pr1 or pr2 for longer (the Debug build names pr1), which GCC's runtime
# libgcc_s holds. SDL loads libgcc_s there anyway (through libgbm, libexpat and libffi): the program
# and the bare-SDL baseline load the same libraries.
set(abi_elf32-littlearm __aeabi_unwind_cpp_pr0 __aeabi_unwind_cpp_pr1 __aeabi_unwind_cpp_pr2)
set(abi_libraries_elf32-littlearm "libgcc_s\\.so\\.1")
# Hardened (-D_FORTIFY_SOURCE, -fstack-protector-strong): printf's format is checked at run time by
# glibc's __printf_chk, which takes its place, and a function whose stack the protector guards calls
# __stack_chk_fail when its canary is found overwritten. The plain name is then not admitted.
if(HARDENED)
  list(REMOVE_ITEM allowed_elf printf)
  allow(elf "the program's call, fortified" __printf_chk)
  allow(elf "the stack protector's" __stack_chk_fail)
endif()
set(elf_libraries "libSDL2-2\\.0\\.so\\.0" "libc\\.so\\.6")
if(SANITIZED)
  # The sanitizers' instrumentation calls their runtime (__asan_, __ubsan_ and, from GCC 14 on,
  # __sanitizer_ functions), which also takes the C library's calls.
  list(APPEND elf_libraries "libasan\\.so\\.[0-9]+" "libubsan\\.so\\.[0-9]+")
endif()

# mingw-w64: SDL2main is the process entry. It splits the wide command line, turns each argument
# into UTF-8 in memory of the process heap and calls main, or shows a message box when that memory
# runs out. The program's printf is mingw-w64's own formatted output, which writes through the C
# runtime's streams and converts wide and multibyte text. crt2.o and libmingw32 start and end the
# process: the C runtime's arguments, initializers and exit handlers, thread-local storage,
# relocations, exception and signal handlers, and a report of their own failures.
allow(sdl2.dll "the facade's call" ${facade})
allow(sdl2.dll "SDL2main's" SDL_SetMainReady SDL_ShowSimpleMessageBox SDL_free SDL_iconv_string
  SDL_memcpy SDL_strlen SDL_wcslen)
allow(shell32.dll "SDL2main's" CommandLineToArgvW)
allow(kernel32.dll "SDL2main's" GetCommandLineW GetProcessHeap HeapAlloc HeapFree LocalFree)
allow(kernel32.dll "formatted output's" IsDBCSLeadByteEx MultiByteToWideChar WideCharToMultiByte)
allow(kernel32.dll "the start-up code's" DeleteCriticalSection EnterCriticalSection
  InitializeCriticalSection LeaveCriticalSection GetLastError GetStartupInfoA
  SetUnhandledExceptionFilter Sleep TlsGetValue VirtualProtect VirtualQuery __C_specific_handler)
allow(msvcrt.dll "the program's call" ${calls})
allow(msvcrt.dll "formatted output's" fputc localeconv strerror wcslen _errno ___lc_codepage_func
  ___mb_cur_max_func _lock _unlock __iob_func)
allow(msvcrt.dll "the start-up code's" __getmainargs __initenv __set_app_type __setusermatherr
  _acmdln _amsg_exit _cexit _commode _fmode _initterm _onexit abort signal malloc memcpy memset
  strlen strncmp fprintf vfprintf fwrite)

set(wrong "")
set(imported "")
# check(FROM NAME DETAIL): lists NAME, or notes it as wrong.
macro(check from name detail)
  list(APPEND imported ${name})
  if("${name}" IN_LIST allowed_${from})
    message(STATUS "${name}${detail}: ${why_${from}_${name}}")
  elseif(SANITIZED AND "${name}" MATCHES "^__(asan|ubsan|sanitizer)_")
    message(STATUS "${name}${detail}: the sanitizers'")
  else()
    list(APPEND wrong "imports ${name}${detail}")
  endif()
endmacro()
macro(check_library library)
  if("${library}" MATCHES "^(libstdc\\+\\+|libgcc_s)")
    list(APPEND wrong "loads ${library}, the C++ runtime")
  else()
    list(APPEND wrong "loads ${library}")
  endif()
endmacro()

execute_process(COMMAND ${OBJDUMP} -p ${PROGRAM} OUTPUT_VARIABLE headers RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "${OBJDUMP} -p ${PROGRAM} failed")
endif()
if(headers MATCHES "file format (elf[^ \n]+)")
  set(format ${CMAKE_MATCH_1})
  allow(elf "this architecture's start-up code's" ${startup_${format}})
  allow(elf "this architecture's ABI's" ${abi_${format}})
  list(APPEND elf_libraries ${abi_libraries_${format}})
endif()
if(headers MATCHES "file format pei-")
  # The import tables: "DLL Name: X", then a line per function, "<vma> <hint> <name>".
  string(REGEX REPLACE ".*The Import Tables" "" tables "${headers}")
  string(REGEX REPLACE "\nThe [^\n]*Table.*" "" tables "${tables}")
  string(REPLACE "\n" ";" lines "${tables}")
  foreach(line IN LISTS lines)
    if(line MATCHES "DLL Name: (.+)$")
      set(dll "${CMAKE_MATCH_1}")
      string(TOLOWER "${dll}" from)
      if(NOT DEFINED allowed_${from})
        check_library("${dll}")
      endif()
    elseif(line MATCHES "^\t[0-9a-f]+\t +[0-9]+ +([^ ]+)$")
      check(${from} "${CMAKE_MATCH_1}" " from ${dll}")
    endif()
  endforeach()
else()
  string(REGEX MATCHALL "NEEDED[ \t]+[^\n]+" needed "${headers}")
  foreach(entry IN LISTS needed)
    string(REGEX REPLACE "NEEDED[ \t]+" "" library "${entry}")
    set(known FALSE)
    foreach(pattern IN LISTS elf_libraries)
      if(library MATCHES "^${pattern}$")
        set(known TRUE)
      endif()
    endforeach()
    if(NOT known)
      check_library("${library}")
    endif()
  endforeach()
  execute_process(COMMAND ${OBJDUMP} -T ${PROGRAM} OUTPUT_VARIABLE symbols RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "${OBJDUMP} -T ${PROGRAM} failed")
  endif()
  # "<address> <flags> *UND* <size> <version> <name>": what it takes from the libraries it loads.
  string(REGEX MATCHALL "[^\n]*\\*UND\\*[^\n]*" undefined "${symbols}")
  foreach(line IN LISTS undefined)
    string(REGEX MATCH "([^ \t]+)[ \t]+([^ \t]+)$" ignored "${line}")
    check(elf "${CMAKE_MATCH_2}" " ${CMAKE_MATCH_1}")
  endforeach()
endif()

# Without SDL's first call the listing was not read as the program's imports.
if(NOT "SDL_Init" IN_LIST imported)
  message(FATAL_ERROR "${PROGRAM}: SDL_Init is not among its imports (${imported}): not read right")
endif()
if(wrong)
  list(JOIN wrong "\n  " wrong)
  message(FATAL_ERROR "${PROGRAM} uses what it is not meant to:\n  ${wrong}")
endif()
