#include "app/core/session/session.h"

#include "app/core/base.h"
#include "app/data/cache.h"
#include "session_detail.h"

#include "session.moc"
