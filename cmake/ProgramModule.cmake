# The modules beside the program (the article editors, the MySQL back end) bind to the
# program's own copy of the project's libraries: the program exports their symbols (and
# holds whole the libraries of which only a module uses some parts), and a module is
# linked from its own code alone. A copy of a library inside a module would put its code
# and static data (meta-objects, singletons, registries) in the process twice, with the
# module's references split between the two. Since a module is linked with symbols left
# open, a test (app_tests.ProgramModulesTest) binds every module to the built program and
# finds any the program lacks.

# qv_link_module_to_program(module CODE objlib [LIBS lib ...])
#
# Links `module` from the objects of CODE, which compiles against the project's libraries
# but whose module links none of them: their symbols are left for the program to give.
# LIBS are outside libraries only the module loads (shared: one copy in the process).
function(qv_link_module_to_program module)
  cmake_parse_arguments(ARG "" "CODE" "LIBS" ${ARGN})
  target_sources(${module} PRIVATE $<TARGET_OBJECTS:${ARG_CODE}>)
  target_include_directories(${module} PRIVATE $<TARGET_PROPERTY:${ARG_CODE},INCLUDE_DIRECTORIES>)
  target_compile_definitions(${module} PRIVATE $<TARGET_PROPERTY:${ARG_CODE},COMPILE_DEFINITIONS>)
  target_link_libraries(${module} PRIVATE ${ARG_LIBS})
  target_link_options(${module} PRIVATE LINKER:--as-needed)
endfunction()

# qv_give_modules_libraries(target PRIVATE|INTERFACE lib ...)
#
# The program `target` (INTERFACE: every program linking `target`) exports its symbols,
# and holds every object of the static libraries `lib ...`, not only those it uses
# itself, so that a module finds there the parts of them only the module uses. Name only
# libraries that need no more shared libraries than the program loads anyway: every
# library the program needs is loaded at its start. The libraries must also be linked the
# usual way (they are, through the program's own dependencies); the objects taken in
# here are not taken again.
function(qv_give_modules_libraries target scope)
  set(archives "")
  foreach(library ${ARGN})
    string(APPEND archives " $<TARGET_FILE:${library}>")
  endforeach()
  target_link_options(${target} ${scope} LINKER:--export-dynamic
    "SHELL:LINKER:--whole-archive${archives} LINKER:--no-whole-archive")
endfunction()
