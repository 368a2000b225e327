#pragma once

#include "records/record.h"
