#pragma once

#include <QCoroTask>
#include <QString>

#include <exception>
#include <functional>

namespace vorda {

// Starts a task that nobody awaits (a refresh started and left, a timer's work).
// A failure that escapes it is caught and logged as "[tag]>> text" instead of being
// dropped silently, and is handed to the handler set with setUnawaitedFailureHandler
// (the crash-report layer), when there is one.
void launchTask(QCoro::Task<void> task, const QString &tag);

using UnawaitedFailureHandler = std::function<void(const QString &tag, std::exception_ptr)>;
void setUnawaitedFailureHandler(UnawaitedFailureHandler handler);

// The text of a caught failure, for logs and failure displays.
QString describeException(std::exception_ptr error);

} // namespace vorda
