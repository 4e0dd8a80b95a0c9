-- Platform settings: the content folders (named in "filelist.lua"), the design
-- resolution every frame is laid out in, and how it is fitted into the window
-- (0: fit inside, keeping the aspect, with bars where the shapes differ).
config = {
    platforms = {
        {
            name = "linux",
            directories = { "common" },
            resolution = { 1024, 768 },
            fullscreenFitType = 0,
            fullscreenMinimalAspect = 1.33,
            workspaceZoom = 1.0,
        },
    },
    currentPlatform = "linux",
    currentLanguage = "en",
}
