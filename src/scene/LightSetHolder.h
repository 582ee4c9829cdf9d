#pragma once

// Moved below the models, which implement it.
#include "objects/LightSetHolder.h"
