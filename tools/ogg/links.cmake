# The writer encodes with libvorbisenc and splits pages with libogg.
pkg_check_modules(VORBISENC REQUIRED IMPORTED_TARGET vorbisenc vorbis ogg)
target_link_libraries(${tool} PRIVATE PkgConfig::VORBISENC)
