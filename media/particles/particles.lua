-- The sprites the particle effects draw with (made by tools/particle_maker).
spark = { Image0 = "particle_spark_image" }
glow = { Image0 = "particle_glow_image" }
