#include "app/data/images/image_repository.h"

namespace vorda {

namespace {
std::optional<QString> &source()
{
    static std::optional<QString> resolved;
    return resolved;
}
} // namespace

std::optional<QString> ImageRepository::resolvedSource()
{
    return source();
}

void ImageRepository::setResolvedSource(std::optional<QString> value)
{
    source() = std::move(value);
}

void ImageRepository::resetCache()
{
    source().reset();
}

} // namespace vorda
