/*
 * Checks the order of the source layers by reading the files as text. upwardIncludes() gives each
 * file a layer from its path through layerOf(), does the same for each quoted include and compares
 * the two. Nothing is preprocessed, so an include in an inactive #if branch counts as well.
 */
#include "support/include_layers.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTextStream>

#include <algorithm>
#include <utility>

namespace vorda::test {

QString layerName(Layer layer)
{
    switch (layer) {
    case Layer::records: return QStringLiteral("records");
    case Layer::core: return QStringLiteral("app/core");
    case Layer::data: return QStringLiteral("app/data");
    case Layer::design: return QStringLiteral("design");
    case Layer::shared: return QStringLiteral("app/shared");
    case Layer::modules: return QStringLiteral("app/modules");
    case Layer::compositionRoot: return QStringLiteral("composition root");
    }
    return {};
}

std::optional<Layer> layerOf(const QString &path)
{
    // The whole path must be "main.cpp"; a file of that name in a subfolder does not match here.
    if (path == QLatin1String("main.cpp") || path.startsWith(QLatin1String("app/startup/")))
        return Layer::compositionRoot;
    // The closing slash makes each prefix a whole folder name: "design/" does not take in
    // "designer/a.h".
    static const std::pair<const char *, Layer> prefixes[] = {
        {"records/", Layer::records}, {"app/core/", Layer::core},       {"app/data/", Layer::data},
        {"design/", Layer::design},   {"app/shared/", Layer::shared},   {"app/modules/", Layer::modules},
    };
    for (const auto &[prefix, layer] : prefixes) {
        if (path.startsWith(QLatin1String(prefix)))
            return layer;
    }
    return std::nullopt;
}

QStringList upwardIncludes(const QString &sourceRoot)
{
    // Only quoted includes match, with blanks allowed around the #; those in angle brackets are
    // passed over.
    static const QRegularExpression include(QStringLiteral(R"re(^\s*#\s*include\s*"([^"]+)")re"));
    const QDir root(sourceRoot);
    QStringList paths;
    QDirIterator files(sourceRoot, {QStringLiteral("*.h"), QStringLiteral("*.cpp")}, QDir::Files,
                       QDirIterator::Subdirectories);
    while (files.hasNext())
        paths << root.relativeFilePath(files.next());
    // The iterator promises no order, so sorting keeps the report the same from run to run.
    std::sort(paths.begin(), paths.end());

    QStringList found;
    for (const QString &path : std::as_const(paths)) {
        const std::optional<Layer> own = layerOf(path);
        // Without a layer of its own there is nothing to compare with, so the file's includes are
        // not read.
        if (!own) {
            found << path + QStringLiteral(":1: is in no layer");
            continue;
        }
        QFile file(root.filePath(path));
        if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
            found << path + QStringLiteral(":1: cannot be read");
            continue;
        }
        QTextStream in(&file);
        int lineNumber = 0;
        while (!in.atEnd()) {
            const QString line = in.readLine();
            ++lineNumber;
            const QRegularExpressionMatch match = include.match(line);
            if (!match.hasMatch())
                continue;
            QString target = match.captured(1);
            // Tried first as a path from the source root; only a target without a layer is looked
            // up beside the file.
            std::optional<Layer> layer = layerOf(target);
            if (!layer) {
                // Beside the including file, named relative to it.
                const QString beside = QFileInfo(path).path() + QLatin1Char('/') + target;
                if (!QFileInfo::exists(root.filePath(beside)))
                    continue;
                // The ".." parts must go before the prefix is compared. From
                // app/data/tables/a.cpp, "../../core/b.h" becomes
                // "app/data/tables/../../core/b.h", which would pass for app/data; cleaned it is
                // "app/core/b.h", in app/core.
                target = QDir::cleanPath(beside);
                layer = layerOf(target);
            }
            // The enumerators run from lowest to highest, so a greater one is a higher layer:
            // app/data including design/ is reported, design including app/data/ is not.
            if (!layer) {
                found << QStringLiteral("%1:%2: includes %3, which is in no layer").arg(path).arg(lineNumber).arg(target);
            } else if (*layer > *own) {
                found << QStringLiteral("%1:%2: includes %3 (%4) from %5")
                             .arg(path)
                             .arg(lineNumber)
                             .arg(target, layerName(*layer), layerName(*own));
            }
        }
    }
    return found;
}

} // namespace vorda::test
