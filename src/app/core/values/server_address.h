#pragma once

#include <QString>

#include <optional>

namespace vorda {

// The back office's address as server setup understands it.
struct ServerAddress {
    static inline const QString kDefaultPort = QStringLiteral("5000");

    // Without scheme, path or port ("192.168.0.10", "servidor", "[fe80::1]").
    QString host;
    QString port = kDefaultPort;
    bool https = false;

    // "https" or "http", "://", host, ":" and port.
    QString baseUrl() const;

    // What the operator typed, split up: a leading "http://" or "https://" (any case)
    // decides the scheme over `https`, a path is dropped, and a port written after the
    // host is taken unless the port field holds a port of its own other than "5000".
    // A bracketed IPv6 address keeps its colons; a port after its "]" is taken the same way.
    static ServerAddress parse(const QString &addressText, const QString &portText, bool https);
    // The saved ClientKeys.baseUrl back as an address; absent for an empty or unreadable
    // text or one without a host.
    static std::optional<ServerAddress> fromBaseUrl(const std::optional<QString> &saved);
    // The image folder as it is saved: empty stays empty, a web address or a local path
    // stays as it is, anything else gets the scheme in front.
    static QString normalizeImageRoute(const QString &text, bool https);
    // The image source's test: a drive, a network share or an absolute folder.
    static bool isLocalPath(const QString &text);

    // Field validators: the error text, or absent when valid. A host is a host name, an
    // IPv4 address or a bracketed IPv6 address; a port is 1 to 65535 in digits.
    static std::optional<QString> validateHost(const std::optional<QString> &text);
    static std::optional<QString> validatePort(const std::optional<QString> &text);
    static std::optional<QString> validateAccount(const std::optional<QString> &text);

    bool operator==(const ServerAddress &) const = default;
};

} // namespace vorda
