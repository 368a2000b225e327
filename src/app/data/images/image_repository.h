#pragma once

#include <QString>

#include <optional>

namespace vorda {

// Where product pictures come from. For now it keeps only the resolved source, which
// the end of a session and a new server setup forget.
class ImageRepository {
public:
    // The source resolved so far, if any.
    static std::optional<QString> resolvedSource();
    static void setResolvedSource(std::optional<QString> source);
    // Forgets the resolved source, so the next picture resolves it again.
    static void resetCache();
};

} // namespace vorda
