/*
 * Holds the one presenter shared by the whole program.
 */
#include "app/core/access/failure_presenter.h"

namespace vorda {

namespace {
std::shared_ptr<FailurePresenter> &current()
{
    // Created on first use, so install() works however early it is called.
    static std::shared_ptr<FailurePresenter> presenter;
    return presenter;
}
} // namespace

void FailurePresenter::install(std::shared_ptr<FailurePresenter> presenter)
{
    current() = std::move(presenter);
}

std::shared_ptr<FailurePresenter> FailurePresenter::installed()
{
    return current();
}

} // namespace vorda
