# The movie writer stands on FFmpeg, which the engine libraries leave to a module.
target_link_libraries(${tool} PRIVATE qm_movie_ffmpeg)
