#include "LevelFixtures.h"
