# Makes the Java VM's class-data archive of our Java side: the classes a headless run loads (ours and the
# JDK's), parsed and laid out once so that the game's VM maps them ready-made instead of loading them.
#
#   cmake -DJAVA=<bin/java> -DLIBJVM=<libjvm.so> -DJAR=<jar> -DARCHIVE=<out .jsa> -DCLASS_LIST=<list>
#         [-DGAME=<tumbleroo> -DWORK=<folder>] -P make_class_archive.cmake
#
# With GAME the class list is made first by a headless run of the game (into CLASS_LIST); without it the list
# is read. The archive records the jar's path, size and time, and the VM it was made with: beside it, its stamp
# (ARCHIVE.stamp) says the same for the game to check before it asks the VM for the archive (the VM turns a
# mismatching one down silently and then shares nothing at all). A failure leaves no archive and no stamp
# (the game starts with the VM's default sharing) and never fails the build.

foreach(name JAVA LIBJVM JAR ARCHIVE CLASS_LIST)
  if(NOT ${name})
    message(FATAL_ERROR "make_class_archive: ${name} is not set")
  endif()
endforeach()

file(REMOVE ${ARCHIVE} ${ARCHIVE}.stamp)

if(GAME)
  file(REMOVE_RECURSE ${WORK})
  file(MAKE_DIRECTORY ${WORK})
  set(raw ${WORK}/loaded.classlist)
  execute_process(
    COMMAND ${CMAKE_COMMAND} -E env TUMBLEROO_JAVA_OPTIONS=-XX:DumpLoadedClassList=${raw}
            ${GAME} --headless --autoplay --java jni --data-dir ${WORK}/data
    RESULT_VARIABLE played OUTPUT_QUIET ERROR_QUIET)
  if(NOT played EQUAL 0 OR NOT EXISTS ${raw})
    message(WARNING "make_class_archive: the headless run to list the classes failed (${played}): no archive")
    return()
  endif()
  # The listeners' proxy classes are made at run time by java.lang.reflect.Proxy: the archive cannot hold them.
  # (Read whole, not as a CMake list: the lines hold semicolons and brackets.)
  file(READ ${raw} text)
  string(REGEX REPLACE "\njdk/proxy[^\n]*" "" text "\n${text}")
  string(SUBSTRING "${text}" 1 -1 text)
  file(WRITE ${CLASS_LIST} "${text}")
endif()

if(NOT EXISTS ${CLASS_LIST})
  message(WARNING "make_class_archive: no class list ${CLASS_LIST}: no archive")
  return()
endif()

# The archive's heap objects (among them the module graph, which spares the VM its module system's start)
# are kept only by the G1 collector, which the game's VM runs too.
execute_process(
  COMMAND ${JAVA} -Xshare:dump -XX:+UseG1GC -Xmx64m -XX:SharedClassListFile=${CLASS_LIST}
          -XX:SharedArchiveFile=${ARCHIVE} -cp ${JAR}
  RESULT_VARIABLE dumped OUTPUT_VARIABLE dump_output ERROR_VARIABLE dump_output)
if(NOT dumped EQUAL 0 OR NOT EXISTS ${ARCHIVE})
  message(WARNING "make_class_archive: ${JAVA} -Xshare:dump failed (${dumped}): no archive\n${dump_output}")
  file(REMOVE ${ARCHIVE})
  return()
endif()

# What the game compares before it uses the archive: the jar and the VM as they were at the dump.
function(identity file out)
  file(REAL_PATH ${file} real)
  file(SIZE ${real} size)
  file(TIMESTAMP ${real} time "%s" UTC)
  set(${out} "${real} ${size} ${time}" PARENT_SCOPE)
endfunction()
identity(${JAR} jar)
identity(${LIBJVM} vm)
file(WRITE ${ARCHIVE}.stamp "jar ${jar}\nlibjvm ${vm}\n")
