#include "app/core/startup/app_binds.h"

#include "app/core/base.h"
#include "app/shared/dialog.h"
