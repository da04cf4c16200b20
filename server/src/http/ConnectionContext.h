#pragma once

#include "http/ErrorLog.h"
#include "http/HttpSettings.h"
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
    WorkerPool& workers;
    RequestsUnderWay& underWay;
};

} // namespace prismara
