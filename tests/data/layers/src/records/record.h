#pragma once

#include "app/core/base.h"
