#pragma once

// True when `key` (a virtual key: an upper-case letter, a digit, ...) was let
// go in this frame's input sample; false without an input manager or a
// keyboard. The developer keys of the cheats build ask it. Main thread only.
bool isKeyReleasedThisFrame(unsigned char key);
