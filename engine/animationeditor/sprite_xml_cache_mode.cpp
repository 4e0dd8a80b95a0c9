/*
 * Keeps one global int that sprite nodes also read directly.
 */
#include "animationeditor/sprite_xml_cache_mode.h"

int gSpriteXmlCacheMode = 0;

namespace AE {

void setSpriteXmlCacheMode(int mode) { gSpriteXmlCacheMode = mode; }

int getSpriteXmlCacheMode() { return gSpriteXmlCacheMode; }

} // namespace AE
