# Fails when a file includes a header of a layer above its own. Each rule
# names the folders it governs and the include prefixes they must not use.
set(upper "src/shell/|src/cli/")
set(tables "src/tables/|src/engineering/|src/logic/|src/report/|src/users/")
set(engine "src/table/|src/project/|src/history/")
set(rules
    "platform/=src/|qelcomponents/|qelconfigmanager/|qelutils/"
    "src/common/=${upper}|${tables}|${engine}|src/users/"
    "src/settings/=${upper}|${tables}|${engine}|src/users/"
    "src/Configurator/=${upper}|${tables}|${engine}|src/users/"
    "qelcomponents/=${upper}|${tables}|${engine}|src/users/"
    "qelconfigmanager/=src/"
    "qelutils/=${upper}|${tables}|${engine}|src/users/"
    "src/table/=${upper}|${tables}"
    "src/project/=${upper}|${tables}"
    "src/history/=${upper}|${tables}"
    "src/users/=${upper}"
    "src/tables/=${upper}"
    "src/engineering/=${upper}"
    "src/logic/=${upper}"
    "src/report/=${upper}")

set(failures "")
foreach(rule ${rules})
    string(REPLACE "=" ";" parts "${rule}")
    list(GET parts 0 folder)
    list(GET parts 1 forbidden)
    file(GLOB_RECURSE files "${KV_SOURCE_DIR}/${folder}*.h" "${KV_SOURCE_DIR}/${folder}*.cpp")
    foreach(f ${files})
        file(STRINGS "${f}" includes REGEX "^[ \t]*#[ \t]*include[ \t]*\"")
        foreach(line ${includes})
            string(REGEX REPLACE "^[^\"]*\"([^\"]*)\".*$" "\\1" target "${line}")
            if(target MATCHES "^(${forbidden})")
                file(RELATIVE_PATH rel "${KV_SOURCE_DIR}" "${f}")
                string(APPEND failures "\n  ${rel} includes ${target}")
            endif()
        endforeach()
    endforeach()
endforeach()
if(failures)
    message(FATAL_ERROR "Includes that point upward:${failures}")
endif()
