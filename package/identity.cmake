# What a launcher of one level and product code is called, and the codes Windows Installer knows its
# package by. Included by exe/CMakeLists.txt, which writes them into the header and the .env file
# beside each launcher executable; package/build.sh reads that file.
#
# FIXED FOR EVER: the namespace in launcher_identity and the names hashed with it. The upgrade code is how a newer
# package finds and replaces an older one on the schools' PCs, and a component's GUID is how
# Windows Installer counts who installed a file: change either, and the next package installs
# beside the old one (two entries in Add/Remove Programs, the same files claimed twice) instead of
# replacing it. Each product code gets codes of its own (its files lie in a folder of their own);
# a new file in the package gets a new name here, never an old name reused. tests/package pins the
# codes of product 06.

# launcher_identity(LEVEL CODE): sets LAUNCHER_PRODUCT_NAME, LAUNCHER_UPGRADE_CODE and
# LAUNCHER_GUID_<component> (LAUNCHER, TOOLS, DESKTOP) in the caller's scope.
function(launcher_identity level code)
    set(namespace 5317e543-0c0c-4765-9184-e3d5b996241d)
    # The window's caption without its edition: levels below 7 are the primary course, 7 and 8 the
    # two years of the secondary one.
    if(level LESS 7)
        set(name "Tavimo Vizirod ${level} Tutorelle 20${code}")
    else()
        math(EXPR year "${level} - 6")
        set(name "Tavimo Secondary ${year} Tutorelle 20${code}")
    endif()
    set(LAUNCHER_PRODUCT_NAME "${name}" PARENT_SCOPE)
    foreach(pair "UPGRADE_CODE;upgrade code" "GUID_LAUNCHER;launcher.exe" "GUID_TOOLS;Tools\\settingsdb.exe"
                 "GUID_DESKTOP;desktop shortcut")
        list(GET pair 0 variable)
        list(GET pair 1 what)
        string(UUID uuid NAMESPACE ${namespace} NAME "Tavimo${code} ${what}" TYPE SHA1 UPPER)
        set(LAUNCHER_${variable} ${uuid} PARENT_SCOPE)
    endforeach()
endfunction()
