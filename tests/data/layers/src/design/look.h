#pragma once

#include "app/data/cache.h"
#include "app/core/base.h"
