#include "app/startup/startup.h"
#include "app/modules/page.h"
