#pragma once

#include <QString>

#include <optional>

namespace vorda {

// Where product pictures come from: a folder on the local network, or the back office
// (its image service, and for older back offices a static folder of JPEG files).
struct ImageSource {
    // The image folder of a local source, the back office's address of a remote one;
    // never ends in "/" or "\".
    QString root;
    // The back-office account of a remote source.
    std::optional<QString> account;
    bool isLocal = false;
    // The base of the older static image folder (remote sources only).
    std::optional<QString> legacyRoot;

    // A drive ("C:\", "d:/"), a network share ("\\server") or an absolute folder of this
    // machine ("/srv/imagens").
    static bool isLocalPath(const std::optional<QString> &text);
    // 32 hexadecimal digits, bare or grouped 8-4-4-4-12 by hyphens. Picture ids come from
    // the server and go into file paths and addresses: nothing else is used.
    static bool isGuid(const QString &text);

    // The picture's address: "<root>/Imagens/Produto/<guid>.jpg" for a local source,
    // "<root>/v2/imagens/<account>/produto/<guid>" for a remote one with an account; none
    // for an absent GUID or one not shaped like a GUID, and for a remote source without
    // account.
    std::optional<QString> productUrl(const std::optional<QString> &guid) const;
    // "<legacyRoot>/Imagens/Produto/<guid>.jpg"; none without legacyRoot or for an id not
    // shaped like a GUID.
    std::optional<QString> legacyStaticUrl(const QString &guid) const;
    // The GUID at the end of an image-service address, or none.
    static std::optional<QString> guidFromUrl(const QString &url);

    // "ImageSource(root: <root>, account: <account>, isLocal: <isLocal>)"
    QString toString() const;

    friend bool operator==(const ImageSource &, const ImageSource &) = default;
};

// The text without its trailing "/" and "\" characters.
QString trimSlashes(QString text);

} // namespace vorda
