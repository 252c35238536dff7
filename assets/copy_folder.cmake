# Copies folder SOURCE to DEST when SOURCE exists; nothing otherwise.
if(EXISTS "${SOURCE}")
  file(COPY "${SOURCE}/" DESTINATION "${DEST}")
endif()
