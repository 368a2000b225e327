#pragma once

#include <QString>

namespace vorda {

// A drive ("C:\", "d:/"), a network share ("\\server") or an absolute folder of this
// machine ("/srv/imagens"), after trimming. The one test of a local folder: the image
// source and server setup both use it.
bool isLocalPath(const QString &text);

} // namespace vorda
