# Read by ctest in the fault tests' folder, after the discovered GoogleTest cases
# are defined: the cases that take tens of seconds get the label "slow" on top of
# "faults", so that `ctest --preset quick` leaves them out (CMakePresets.json).
#   BigFolder: a million entries in one folder, made and listed.
set(tavrin_slow_tests
  faults.BigFolder.EveryEntryListedOnce)
set_tests_properties(${tavrin_slow_tests} PROPERTIES LABELS "faults;slow")
