/*
 * Checks which JSON texts parseJson accepts and which it refuses with a JsonTextError that gives
 * the reason. Refused texts also go through tryParseJson, which must give an empty result, while
 * accepted ones are dumped and compared with the input.
 */
#include "records/json_text.h"

#include <QTest>

using vorda::records::Json;
using vorda::records::JsonTextError;
using vorda::records::kMaxJsonDepth;
using vorda::records::parseJson;
using vorda::records::tryParseJson;

namespace {
// Wraps inner in depth levels of open and close: nested(2, "[", "]") gives "[[1]]".
QByteArray nested(int depth, const char *open, const char *close, const QByteArray &inner = "1")
{
    QByteArray text;
    for (int i = 0; i < depth; ++i)
        text += open;
    text += inner;
    for (int i = 0; i < depth; ++i)
        text += close;
    return text;
}
} // namespace

class TestJsonText : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // What cannot be read fails with a text that says why.
    void refused_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QString>("why");
        QTest::newRow("key twice") << QByteArray(R"({"id":"x","id":2})") << R"(duplicate key "id")";
        // The repeated keys are not adjacent and sit inside an array, so the check must remember
        // each key of an object at any level.
        QTest::newRow("key twice, deeper")
            << QByteArray(R"({"itens":[{"a":1},{"valor":1,"b":2,"valor":3}]})") << R"(duplicate key "valor")";
        // One level past the limit; read_data uses exactly kMaxJsonDepth, and together they pin
        // the boundary.
        QTest::newRow("arrays past the limit") << nested(kMaxJsonDepth + 1, "[", "]") << "nested deeper than";
        QTest::newRow("objects past the limit") << nested(kMaxJsonDepth + 1, R"({"a":)", "}") << "nested deeper than";
        QTest::newRow("a hundred thousand arrays") << nested(100000, "[", "]") << "nested deeper than";
        QTest::newRow("not JSON") << QByteArray("<html>") << "parse error";
        QTest::newRow("empty") << QByteArray() << "parse error";
        // The largest double is about 1.8e308.
        QTest::newRow("number past a double") << QByteArray("1e400") << "number overflow";
    }
    void refused()
    {
        QFETCH(QByteArray, text);
        QFETCH(QString, why);
        try {
            parseJson(text);
            QFAIL("read");
        } catch (const JsonTextError &error) {
            QVERIFY2(QString::fromUtf8(error.what()).contains(why), error.what());
        }
        QVERIFY(!tryParseJson(text));
    }

    void read_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::newRow("arrays at the limit") << nested(kMaxJsonDepth, "[", "]");
        QTest::newRow("objects at the limit") << nested(kMaxJsonDepth, R"({"a":)", "}");
        // The same key in sibling and nested objects is no repetition.
        QTest::newRow("same key in other objects") << QByteArray(R"({"id":1,"itens":[{"id":2},{"id":3,"x":{"id":4}}]})");
        QTest::newRow("key order kept") << QByteArray(R"({"z":1,"a":[true,null,"ç"],"m":2.5})");
    }
    void read()
    {
        QFETCH(QByteArray, text);
        const Json value = parseJson(text);
        // The comparison is byte for byte, so a new row must be written as dump writes it: no
        // blanks, and letters such as "ç" left unescaped.
        QCOMPARE(QByteArray::fromStdString(value.dump()), text);
    }
};

QTEST_GUILESS_MAIN(TestJsonText)
#include "tst_json_text.moc"
