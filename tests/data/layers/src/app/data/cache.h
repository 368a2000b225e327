#pragma once

#include "app/core/base.h"
#include "design/look.h"
