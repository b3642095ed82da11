qvx_fuzz(router_labels_fuzz SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/router_labels_fuzz.cpp
         DEPS router_labels CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/corpus/router_labels)
