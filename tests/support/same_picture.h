#pragma once

#include <QImage>

#include <cstdlib>

namespace vorda::test {

// Whether two pictures of the same window show the same thing: same size and no channel
// of any pixel apart by more than `tolerance` levels. A region copied along instead of
// painted again can round a soft shadow's edge one level differently from a full paint;
// a stale or missing piece differs by far more.
inline bool samePicture(const QImage &a, const QImage &b, int tolerance = 2)
{
    if (a.size() != b.size())
        return false;
    const QImage x = a.convertToFormat(QImage::Format_RGB32);
    const QImage y = b.convertToFormat(QImage::Format_RGB32);
    for (int row = 0; row < x.height(); ++row) {
        const auto *p = reinterpret_cast<const QRgb *>(x.constScanLine(row));
        const auto *q = reinterpret_cast<const QRgb *>(y.constScanLine(row));
        for (int col = 0; col < x.width(); ++col) {
            if (std::abs(qRed(p[col]) - qRed(q[col])) > tolerance
                || std::abs(qGreen(p[col]) - qGreen(q[col])) > tolerance
                || std::abs(qBlue(p[col]) - qBlue(q[col])) > tolerance)
                return false;
        }
    }
    return true;
}

} // namespace vorda::test
