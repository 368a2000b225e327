#pragma once

#include "design/look.h"
#include "app/data/cache.h"
