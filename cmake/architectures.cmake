# The architectures that the programs are cross-built for and tested on, by their GNU
# triplets (Debian's g++-TRIPLET and /usr/TRIPLET), and what differs between them.
# As a script, cmake -P architectures.cmake prints the triplets, one a line.
set(RESPOSTES_ARCHITECTURES
    aarch64-linux-gnu        # arm64
    arm-linux-gnueabi        # armel
    arm-linux-gnueabihf      # armhf
    i686-linux-gnu           # i386
    mips64el-linux-gnuabi64  # mips64el
    mipsel-linux-gnu         # mipsel
    powerpc64le-linux-gnu    # ppc64el
    riscv64-linux-gnu        # riscv64
    s390x-linux-gnu)         # s390x

# The two that differ most from the machine that builds: 32-bit, and big-endian. They get a
# larger sample of the generated cases (as many as a sanitized build); the others a smaller one.
set(RESPOSTES_ARCHITECTURES_LARGER_SAMPLE i686-linux-gnu s390x-linux-gnu)

# respostes_architecture(TRIPLET PROCESSOR_VAR EMULATOR_VAR): CMake's name for the processor,
# and the command that runs its programs here: qemu-user's emulator, given the target's
# loader and libraries for programs that are not static. Both are the triplet's first word
# but where this table says otherwise.
function(respostes_architecture triplet processor_var emulator_var)
  string(REGEX MATCH "^[^-]+" cpu ${triplet})
  set(processor ${cpu})
  set(qemu ${cpu})
  if(cpu STREQUAL "i686")
    set(qemu i386)
  elseif(cpu STREQUAL "powerpc64le")
    set(processor ppc64le)
    set(qemu ppc64le)
  endif()
  set(${processor_var} ${processor} PARENT_SCOPE)
  set(${emulator_var} qemu-${qemu} -L /usr/${triplet} PARENT_SCOPE)
endfunction()

if(CMAKE_SCRIPT_MODE_FILE STREQUAL CMAKE_CURRENT_LIST_FILE)
  list(JOIN RESPOSTES_ARCHITECTURES "\n" triplets)
  execute_process(COMMAND "${CMAKE_COMMAND}" -E echo "${triplets}")
endif()
