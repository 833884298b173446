# Run by CTest after the BLE tests are listed: the reader's checksum comparison needs the
# Python step's output.
foreach(name IN LISTS veyrun_ble_tests_TESTS)
  if(name MATCHES "^BaseRtkManagerChecksumTest\\.")
    set_tests_properties("${name}" PROPERTIES FIXTURES_REQUIRED ble_python_checksums)
  endif()
endforeach()
