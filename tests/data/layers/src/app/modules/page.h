#pragma once

#include "app/shared/dialog.h"
#include "app/startup/startup.h"
