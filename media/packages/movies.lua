-- The game's movies in package "default": descriptions, Ogg Theora clips and
-- their sound tracks (made by tools/movie_maker), and the yuv program that
-- shows their pictures.
name = "default"
filelist = {
  { name = "movie_intro_xml", filename = "/movies/movie_intro.xml" },
  { name = "movie_intro_ogv", filename = "/movies/movie_intro.ogv" },
  { name = "movie_intro_track_sound", filename = "/movies/movie_intro_track.ogg" },
  { name = "movie_final_xml", filename = "/movies/movie_final.xml" },
  { name = "movie_final_ogv", filename = "/movies/movie_final.ogv" },
  { name = "movie_final_track_sound", filename = "/movies/movie_final_track.ogg" },
  { name = "yuv2rgb_vs", filename = "/shaders/yuv2rgb_vs.glsl" },
  { name = "yuv2rgb_ps", filename = "/shaders/yuv2rgb_ps.glsl" },
}
