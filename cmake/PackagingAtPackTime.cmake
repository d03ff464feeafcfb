# Read by cpack itself (CPACK_PROJECT_CONFIG_FILE), after the settings of
# cmake/Packaging.cmake. Each package's description begins with its own synopsis
# line; without a summary CPack adds none in front of it.
unset(CPACK_PACKAGE_DESCRIPTION_SUMMARY)
