#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace vorda::test {

// The station's layers, lowest first. A file may include its own layer and those below.
enum class Layer { records, core, data, design, shared, modules, compositionRoot };

QString layerName(Layer layer);

// The layer of a path relative to src/: records/, app/core/, app/data/, design/,
// app/shared/, app/modules/; main.cpp and the start-up sequence (app/startup/) are the
// composition root, the top layer. None for anything else.
std::optional<Layer> layerOf(const QString &path);

// Reads every #include "..." of the .h and .cpp files under the source root and gives one
// line per include that points to a higher layer, and per file that is in no layer:
// "<path>:<line>: includes <target> (<layer>) from <layer>". An include that names no
// layer is looked up beside the including file; one found nowhere (a generated .moc) is
// skipped.
QStringList upwardIncludes(const QString &sourceRoot);

} // namespace vorda::test
