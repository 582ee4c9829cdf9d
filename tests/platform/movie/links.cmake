target_link_libraries(${exe} PRIVATE qm_movie)
target_link_libraries(${exe} PRIVATE qm_movie_ffmpeg)
