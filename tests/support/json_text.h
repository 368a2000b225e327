#pragma once

#include "records/json_record.h"

#include <QString>

namespace vorda::test {

// A JSON value as its compact text, for comparisons that print what differs:
//   QCOMPARE(jsonText(body.value("parametros", Json())), QStringLiteral(R"([{"nome":"id","valor":"55"}])"));
inline QString jsonText(const records::Json &value)
{
    return QString::fromStdString(value.dump());
}

} // namespace vorda::test

// Two JSON values compared as their texts: key order and number forms count (1 is not
// 1.0), and a failure prints both texts.
#define QCOMPARE_JSON(actual, expected)                                                            \
    QCOMPARE(::vorda::test::jsonText(::vorda::records::Json(actual)),                             \
             ::vorda::test::jsonText(::vorda::records::Json(expected)))

// Two JSON values compared as values (1 equals 1.0), a failure printing both texts.
#define QVERIFY_SAME_JSON(actual, expected)                                                        \
    do {                                                                                           \
        const ::vorda::records::Json a_ = (actual);                                                \
        const ::vorda::records::Json e_ = (expected);                                              \
        QVERIFY2(a_ == e_, qPrintable(::vorda::test::jsonText(a_) + QStringLiteral(" != ")         \
                                      + ::vorda::test::jsonText(e_)));                             \
    } while (false)
