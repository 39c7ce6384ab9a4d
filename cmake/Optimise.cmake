# Optimisation of the Release build: link-time optimisation, profile-guided optimisation
# and an opt-in for the build machine's own instruction set. Included by CMakeLists.txt
# before the first target is defined. tools/optimised-build drives the two profile passes.
#
#   VELMARCH_LTO     ON by default: link-time optimisation where the compiler supports it
#   VELMARCH_PGO     OFF, GENERATE (instrument, write profiles) or USE (optimise with them)
#   VELMARCH_PGO_DIR where the profiles go (default: pgo-profile in the build directory)
#   VELMARCH_NATIVE  OFF by default: -march=native, for a binary that stays on this machine
#
# None of them applies to Debug, sanitizer or fuzz builds.

option(VELMARCH_LTO "Link-time optimisation in the Release build" ON)
set(VELMARCH_PGO "OFF" CACHE STRING "Profile-guided optimisation: OFF, GENERATE or USE")
set_property(CACHE VELMARCH_PGO PROPERTY STRINGS OFF GENERATE USE)
set(VELMARCH_PGO_DIR "${CMAKE_BINARY_DIR}/pgo-profile" CACHE PATH "Profile directory")
option(VELMARCH_NATIVE "Optimise for this machine's processor (-march=native)" OFF)

set(velmarch_optimised FALSE)
if(CMAKE_BUILD_TYPE STREQUAL "Release" AND NOT VELMARCH_SANITIZE AND NOT VELMARCH_TSAN AND NOT VELMARCH_FUZZ)
  set(velmarch_optimised TRUE)
endif()

if(velmarch_optimised AND VELMARCH_LTO)
  include(CheckIPOSupported)
  check_ipo_supported(RESULT velmarch_lto_supported OUTPUT velmarch_lto_error LANGUAGES CXX)
  if(velmarch_lto_supported)
    set(CMAKE_INTERPROCEDURAL_OPTIMIZATION ON)
    if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
      # Partition the link-time work the way the machine allows, without a warning.
      add_link_options(-flto=auto)
    endif()
  else()
    message(STATUS "link-time optimisation is not supported here: ${velmarch_lto_error}")
  endif()
endif()

if(velmarch_optimised AND NOT VELMARCH_PGO STREQUAL "OFF")
  if(VELMARCH_PGO STREQUAL "GENERATE")
    add_compile_options(-fprofile-generate=${VELMARCH_PGO_DIR})
    add_link_options(-fprofile-generate=${VELMARCH_PGO_DIR})
    if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
      add_compile_options(-fprofile-update=single)
    endif()
  elseif(VELMARCH_PGO STREQUAL "USE")
    if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
      # Objects without a profile (the tests) and sources edited since the profile was
      # taken are compiled as in a plain Release build.
      # Code the profile run never reached is optimised as without a profile, not for size.
      set(velmarch_profile_use -fprofile-use=${VELMARCH_PGO_DIR} -fprofile-correction
          -fprofile-partial-training)
      add_compile_options(${velmarch_profile_use} -Wno-missing-profile -Wno-coverage-mismatch)
    else()
      # Clang reads one merged file (tools/optimised-build merges the raw profiles).
      set(velmarch_profile_use -fprofile-use=${VELMARCH_PGO_DIR}/merged.profdata)
      add_compile_options(${velmarch_profile_use} -Wno-profile-instr-unprofiled
                          -Wno-profile-instr-out-of-date)
    endif()
    # With link-time optimisation the code is generated at the link.
    add_link_options(${velmarch_profile_use})
  else()
    message(FATAL_ERROR "VELMARCH_PGO must be OFF, GENERATE or USE, not ${VELMARCH_PGO}")
  endif()
endif()

if(velmarch_optimised AND VELMARCH_NATIVE)
  add_compile_options(-march=native)
  add_link_options(-march=native)
endif()
