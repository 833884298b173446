# Run by CTest after the device tests are listed: the tests that start an avahi-daemon share its
# machine-wide pid file with the discovery tests, so they never run at once.
foreach(name IN LISTS veyrun_devices_tests_TESTS)
  if(name MATCHES "^SlamItemAvahiTest\\.")
    set_tests_properties("${name}" PROPERTIES RESOURCE_LOCK avahi_daemon)
  endif()
endforeach()
