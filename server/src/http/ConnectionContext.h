#pragma once

#include "http/ErrorLog.h"
#include "http/FairLane.h"
#include "http/HttpSettings.h"
#include "http/RequestLog.h"
#include "http/RequestsUnderWay.h"
#include "http/Routes.h"
#include "http/WorkerPool.h"

namespace prismara
{

// What all connections of one server share; it outlives them.
struct ConnectionContext
{
    const Routes& routes;
    const HttpSettings& settings;
    const RequestObserver& observer;
    ErrorLog& errors;
    // Null when requests are not logged.
    RequestLog* requestLog;
    WorkerPool& workers;
    WorkerPool& pageWorker;
    FairLane& passwordLane;
    RequestsUnderWay& underWay;
};

} // namespace prismara
