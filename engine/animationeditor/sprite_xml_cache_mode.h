#pragma once

// The engine-wide switch of the sprite XML cache: 0 at start, the game sets 1.
// Above 0, sprite scene nodes read their descriptions from the XML twins and
// looped play windows of scene nodes loop.
extern int gSpriteXmlCacheMode;

namespace AE {

void setSpriteXmlCacheMode(int mode);
int getSpriteXmlCacheMode();

} // namespace AE
