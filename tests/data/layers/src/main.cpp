#include "app/core/startup/startup.h"
#include "app/modules/page.h"
