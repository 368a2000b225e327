#pragma once

#include <QString>
#include <QStringList>

class QWidget;

namespace vorda::test {

// Walks the visible widgets under root and lists the texts the design's atoms draw cut with
// an ellipsis (text lines, wrapped texts, action and tinted buttons, chips, status pills, a
// search field's hint), each as "objectName: text". With names given, only widgets of those
// object names count.
QStringList elidedTexts(QWidget *root, const QStringList &names = {});

} // namespace vorda::test
