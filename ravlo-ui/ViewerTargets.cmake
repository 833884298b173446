if(NOT TARGET pcl_common)
  find_package(PCL 1.13 REQUIRED COMPONENTS common GLOBAL)
endif()
# PCL's config cannot be asked again for one more component once its targets exist.
if(NOT TARGET pcl_filters)
  find_library(RAVLO_PCL_FILTERS_LIBRARY pcl_filters REQUIRED)
  add_library(pcl_filters UNKNOWN IMPORTED GLOBAL)
  set_target_properties(pcl_filters PROPERTIES
    IMPORTED_LOCATION "${RAVLO_PCL_FILTERS_LIBRARY}" INTERFACE_LINK_LIBRARIES pcl_common)
endif()
find_package(draco REQUIRED)
find_package(glfw3 3.3 REQUIRED)
find_package(X11 REQUIRED)
find_package(Threads REQUIRED)
pkg_check_modules(EPOXY REQUIRED IMPORTED_TARGET epoxy)

add_library(ravlo_ui_core STATIC
  ${CMAKE_CURRENT_LIST_DIR}/app/ApiExports.cpp
  ${CMAKE_CURRENT_LIST_DIR}/app/CloudQueueing.cpp
  ${CMAKE_CURRENT_LIST_DIR}/app/GfxKit.cpp
  ${CMAKE_CURRENT_LIST_DIR}/app/GlfwEventTranslator.cpp
  ${CMAKE_CURRENT_LIST_DIR}/app/InputHandler.cpp
  ${CMAKE_CURRENT_LIST_DIR}/app/PoseUpdater.cpp
  ${CMAKE_CURRENT_LIST_DIR}/app/ViewerCommands.cpp
  ${CMAKE_CURRENT_LIST_DIR}/app/ViewerLog.cpp
  ${CMAKE_CURRENT_LIST_DIR}/app/ViewerSeams.cpp
  ${CMAKE_CURRENT_LIST_DIR}/app/ViewerState.cpp
  ${CMAKE_CURRENT_LIST_DIR}/app/ViewerWindow.cpp
  ${CMAKE_CURRENT_LIST_DIR}/app/WindowKit.cpp
  ${CMAKE_CURRENT_LIST_DIR}/app/WindowPlacement.cpp
  ${CMAKE_CURRENT_LIST_DIR}/cloud/BlockSearcher.cpp
  ${CMAKE_CURRENT_LIST_DIR}/cloud/CloudThinning.cpp
  ${CMAKE_CURRENT_LIST_DIR}/cloud/ComposeFrameDecoder.cpp
  ${CMAKE_CURRENT_LIST_DIR}/cloud/CRavloSearcher.cpp
  ${CMAKE_CURRENT_LIST_DIR}/cloud/DataPath.cpp
  ${CMAKE_CURRENT_LIST_DIR}/cloud/LivePcManager.cpp
  ${CMAKE_CURRENT_LIST_DIR}/cloud/OocCacheFolder.cpp
  ${CMAKE_CURRENT_LIST_DIR}/cloud/OocFileSelection.cpp
  ${CMAKE_CURRENT_LIST_DIR}/cloud/OocDisplaySet.cpp
  ${CMAKE_CURRENT_LIST_DIR}/cloud/DracoCloudDecoder.cpp
  ${CMAKE_CURRENT_LIST_DIR}/cloud/ElevationRamp.cpp
  ${CMAKE_CURRENT_LIST_DIR}/cloud/FiniteFloats.cpp
  ${CMAKE_CURRENT_LIST_DIR}/cloud/PcManager.cpp
  ${CMAKE_CURRENT_LIST_DIR}/cloud/PoseDecoder.cpp
  ${CMAKE_CURRENT_LIST_DIR}/cloud/RawCloudDecoder.cpp
  ${CMAKE_CURRENT_LIST_DIR}/cloud/ReceiveQueue.cpp
  ${CMAKE_CURRENT_LIST_DIR}/cloud/SearchBlock.cpp
  ${CMAKE_CURRENT_LIST_DIR}/cloud/SerialWorkQueue.cpp
  ${CMAKE_CURRENT_LIST_DIR}/cloud/WorkerThreads.cpp
  ${CMAKE_CURRENT_LIST_DIR}/las/LasRecorder.cpp
  ${CMAKE_CURRENT_LIST_DIR}/las/LasWriter.cpp
  ${CMAKE_CURRENT_LIST_DIR}/render/CameraOps.cpp
  ${CMAKE_CURRENT_LIST_DIR}/render/FollowCamera.cpp
  ${CMAKE_CURRENT_LIST_DIR}/render/PathSegmentBuilder.cpp
  ${CMAKE_CURRENT_LIST_DIR}/render/SceneRenderer.cpp
  ${CMAKE_CURRENT_LIST_DIR}/render/ShaderPrograms.cpp
  ${CMAKE_CURRENT_LIST_DIR}/render/TDrawState.cpp)
target_include_directories(ravlo_ui_core PUBLIC ${CMAKE_CURRENT_LIST_DIR})
target_link_libraries(ravlo_ui_core PUBLIC
  pcl_common draco::draco glfw X11::X11 PkgConfig::EPOXY tl::expected Threads::Threads)
target_link_libraries(ravlo_ui_core PUBLIC pcl_filters pcl_octree ravlo_pcd)
target_link_libraries(ravlo_ui_core PUBLIC ravlo_ovoutofcore)
veyrun_hidden_cxx(ravlo_ui_core)

# The shared library is the core's objects with only the api* names exported.
add_library(ravlo-ui SHARED $<TARGET_OBJECTS:ravlo_ui_core>
  ${CMAKE_CURRENT_LIST_DIR}/app/DataPathRegistration.cpp)
target_link_libraries(ravlo-ui PRIVATE ravlo_ui_core)
target_link_options(ravlo-ui PRIVATE
  "-Wl,--version-script=${CMAKE_CURRENT_LIST_DIR}/ravlo_ui.map" "-Wl,--no-undefined")
set_target_properties(ravlo-ui PROPERTIES LINK_DEPENDS "${CMAKE_CURRENT_LIST_DIR}/ravlo_ui.map")
veyrun_hidden_cxx(ravlo-ui)

add_subdirectory(${CMAKE_CURRENT_LIST_DIR}/tests/cloud ${CMAKE_CURRENT_BINARY_DIR}/tests/cloud)
add_subdirectory(${CMAKE_CURRENT_LIST_DIR}/tests/app ${CMAKE_CURRENT_BINARY_DIR}/tests/app)
add_subdirectory(${CMAKE_CURRENT_LIST_DIR}/tests/render ${CMAKE_CURRENT_BINARY_DIR}/tests/render)
add_subdirectory(${CMAKE_CURRENT_LIST_DIR}/tests/window ${CMAKE_CURRENT_BINARY_DIR}/tests/window)
add_subdirectory(${CMAKE_CURRENT_LIST_DIR}/tests/abi ${CMAKE_CURRENT_BINARY_DIR}/tests/abi)
add_subdirectory(${CMAKE_CURRENT_LIST_DIR}/tests/las ${CMAKE_CURRENT_BINARY_DIR}/tests/las)
add_subdirectory(${CMAKE_CURRENT_LIST_DIR}/fuzz ${CMAKE_CURRENT_BINARY_DIR}/fuzz)
# Xlib's macros (None, Status, Success, ...) stay out of the other files of a unity batch.
set_source_files_properties(${CMAKE_CURRENT_LIST_DIR}/app/WindowPlacement.cpp
  PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
