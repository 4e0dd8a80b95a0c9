#include "game_properties.h"
