#pragma once

#include "http/ErrorLog.h"
#include "http/HttpSettings.h"
#include "http/PasswordLane.h"
#include "http/RequestLog.h"
#include "http/RequestsUnderWay.h"
#include "http/Routes.h"
#include "http/WorkerPool.h"

#include <atomic>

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
    PasswordLane& passwordLane;
    RequestsUnderWay& underWay;
    // Set once the operator was warned of a proxy on this machine that is not trusted.
    std::atomic<bool>& untrustedProxyWarned;
};

} // namespace prismara
