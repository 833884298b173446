# Run by CTest after the device manager tests are listed: the tests that start
# an avahi-daemon share its machine-wide pid file, so they never run at once.
foreach(name IN LISTS veyrun_device_manager_tests_TESTS)
  if(name MATCHES "^SlamDeviceManagerAvahiTest\\.")
    set_tests_properties("${name}" PROPERTIES RESOURCE_LOCK avahi_daemon)
  endif()
endforeach()
