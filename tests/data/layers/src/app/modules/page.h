#pragma once

#include "app/shared/dialog.h"
#include "app/core/startup/startup.h"
